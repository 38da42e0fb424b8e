#!/usr/bin/env bash
# The AppStream metadata: valid for appstreamcli without the network, about the desktop entry
# and the icon the package installs, with a screenshot and this release.
# shellcheck source=tests/package/common.sh
source "$(dirname "$0")/common.sh"

metainfo=$unpacked/usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metadata"

query() {
    python3 -c 'import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for node in root.findall(sys.argv[2]):
    print((node.text or "").strip() if len(sys.argv) < 4 else node.get(sys.argv[3]))' "$@"
}
[ "$(query "$metainfo" id)" = "$app_id" ] || fail "the component id is not $app_id"
launchable=$(query "$metainfo" "launchable[@type='desktop-id']")
[ -f "$unpacked/usr/share/applications/$launchable" ] ||
    fail "the launchable $launchable is not in the package"
[ -n "$(find "$unpacked/usr/share/icons/hicolor" -name "$(query "$metainfo" icon).png")" ] ||
    fail "the icon the metadata names is not in the package"
upstream=${version%-*}
query "$metainfo" releases/release version | grep -x "$upstream" >/dev/null ||
    fail "no release $upstream"
screenshot=$(query "$metainfo" "screenshots/screenshot/image")
grep -q '^https://.*\.png$' <<<"$screenshot" || fail "no screenshot picture: '$screenshot'"
query "$metainfo" "provides/binary" | grep -x veyra_app >/dev/null || fail "veyra_app is not provided"
echo "appstream: $app_id, release $upstream, screenshot $screenshot"
