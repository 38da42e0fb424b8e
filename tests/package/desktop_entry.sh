#!/usr/bin/env bash
# The desktop entry: valid for desktop-file-validate, named and described in Chinese and
# English, in the Education category, and pointing at a program and an icon the package holds.
# shellcheck source=tests/package/common.sh
source "$(dirname "$0")/common.sh"

entry=$unpacked/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $app_id.desktop"
if [ -n "$(desktop-file-validate "$entry")" ]; then
    fail "desktop-file-validate has remarks: $(desktop-file-validate "$entry")"
fi

value() {
    sed -n "s/^$1=//p" "$entry" | head -n1
}
for key in Name 'Name\[zh_CN\]' Comment 'Comment\[zh_CN\]'; do
    [ -n "$(value "$key")" ] || fail "no $key"
done
grep -qP '\p{Han}' <<<"$(value 'Name\[zh_CN\]')" || fail "the Chinese name has no Chinese"
grep -qP '\p{Han}' <<<"$(value 'Comment\[zh_CN\]')" || fail "the Chinese comment has no Chinese"
[ "$(value Type)" = Application ] || fail "Type is not Application"
tr ';' '\n' <<<"$(value Categories)" | grep -x Education >/dev/null || fail "not in the Education category"

program=$(value Exec | cut -d' ' -f1)
[ -x "$unpacked/usr/bin/$program" ] || fail "Exec names $program, which is not in /usr/bin"
icon=$(value Icon)
[ -n "$(find "$unpacked/usr/share/icons/hicolor" -name "$icon.png")" ] ||
    fail "Icon names $icon, which the hicolor theme of the package lacks"
echo "desktop entry: $(value Name) / $(value 'Name\[zh_CN\]'), Exec=$program, Icon=$icon"
