#!/usr/bin/env bash
# lintian finds no error in the package; its warnings and notes are printed for the reader.
# shellcheck source=tests/package/common.sh
source "$(dirname "$0")/common.sh"

report=$scratch/lintian.txt
status=0
lintian --display-info --fail-on error "$deb" >"$report" 2>&1 || status=$?
cat "$report"
if grep -q '^E: ' "$report"; then
    fail "lintian reports errors"
fi
[ "$status" = 0 ] || fail "lintian failed with status $status"
echo "lintian: $(grep -c '^W: ' "$report" || true) warnings, $(grep -c '^I: ' "$report" || true) notes, no errors"
