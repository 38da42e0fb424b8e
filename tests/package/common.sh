# shellcheck shell=bash
# Shared by the package tests: where the package is and small checks. Sourced, not run.
set -euo pipefail

version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
deb=$PWD/dist/veyra_${version}_$(dpkg --print-architecture).deb
# shellcheck disable=SC2034 # used by the scripts that source this one
app_id=io.github.veyra.Veyra

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -f "$deb" ] || fail "$deb is missing (package_build makes it)"

# The package's files unpacked into a scratch folder, removed on exit.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unpacked=$scratch/root
dpkg-deb -x "$deb" "$unpacked"
