#!/usr/bin/env bash
# What the package holds and how: the files a user needs, stripped self-contained binaries,
# dependencies computed from them, and the metadata dpkg checks.
# shellcheck source=tests/package/common.sh
source "$(dirname "$0")/common.sh"

for path in usr/bin/veyra_app usr/bin/veyra_inspect \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/doc/veyra/copyright usr/share/doc/veyra/changelog.Debian.gz \
    usr/share/man/man1/veyra_app.1.gz usr/share/man/man1/veyra_inspect.1.gz; do
    [ -f "$unpacked/$path" ] || fail "the package lacks /$path"
done

# Every hicolor icon is a PNG whose size is the one its folder names.
for size in 16 32 48 64 128 256; do
    icon=$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$icon" ] || fail "no ${size} px icon"
    [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "the ${size} px icon is not a PNG"
    width=$((16#$(od -An -tx1 -j16 -N4 "$icon" | tr -d ' \n')))
    height=$((16#$(od -An -tx1 -j20 -N4 "$icon" | tr -d ' \n')))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "the ${size} px icon is ${width}x${height}"
done

for program in veyra_app veyra_inspect; do
    binary=$unpacked/usr/bin/$program
    [ -x "$binary" ] || fail "$program is not executable"
    sections=$(readelf -S -W "$binary")
    for section in .symtab .debug_info .comment; do
        if grep -qF " $section " <<<"$sections"; then
            fail "$program keeps its $section section"
        fi
    done
    dynamic=$(readelf -d "$binary")
    # The application library is linked in: nothing to find outside the system's paths.
    if grep -q 'libveyra' <<<"$dynamic"; then
        fail "$program needs libveyra: $(grep libveyra <<<"$dynamic")"
    fi
    if grep -qE 'RPATH|RUNPATH' <<<"$dynamic"; then
        fail "$program carries a library search path"
    fi
    # Every library it needs is one that some package's Depends entry brings.
    needed=$(sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic")
    [ -n "$needed" ] || fail "$program needs no shared library, which cannot be"
    depends=$(dpkg-deb -f "$deb" Depends)
    while read -r library; do
        path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ && !found { print $NF; found = 1 }')
        [ -n "$path" ] || fail "$library, needed by $program, is not on this machine"
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path")
        owner=${owner%%:*}
        sed 's/, /\n/g' <<<"$depends" | cut -d' ' -f1 | grep -xF "$owner" >/dev/null ||
            fail "$program needs $library from $owner, which Depends does not name: $depends"
    done <<<"$needed"
done

# The computed dependencies carry the minimum versions of the symbols the binaries use.
depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$depends" || fail "no versioned libc6 in: $depends"
grep -qE '(^|, )libqt6widgets6 \(>= 6' <<<"$depends" || fail "no libqt6widgets6 in: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = veyra ] || fail "the package is not named veyra"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the version is not $version"

# Installed-Size is the files' size in KiB, as dpkg reports it.
files_kib=$(du -sk --apparent-size "$unpacked" | cut -f1)
installed=$(dpkg-deb -f "$deb" Installed-Size)
[ $((installed - files_kib)) -le 64 ] && [ $((files_kib - installed)) -le 64 ] ||
    fail "Installed-Size $installed KiB, but the files take $files_kib KiB"

# Every file is root's, with the modes dpkg expects.
while read -r mode owner _ _ _ name; do
    [ "$owner" = root/root ] || fail "$name is owned by $owner"
    case "$name" in
    */) [ "$mode" = drwxr-xr-x ] || fail "$name has mode $mode" ;;
    ./usr/bin/*) [ "$mode" = -rwxr-xr-x ] || fail "$name has mode $mode" ;;
    *) [ "$mode" = -rw-r--r-- ] || fail "$name has mode $mode" ;;
    esac
done <<<"$(dpkg-deb -c "$deb")"

# md5sums names every file with its sum, and nothing else.
dpkg-deb -e "$deb" "$scratch/DEBIAN"
(cd "$unpacked" && md5sum --quiet -c "$scratch/DEBIAN/md5sums") || fail "md5sums disagree"
listed=$(cut -d' ' -f3 "$scratch/DEBIAN/md5sums" | sort)
present=$(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "md5sums does not list exactly the package's files"

# The changelog is the Debian one, compressed as dpkg expects; copyright is machine-readable.
first=$(zcat "$unpacked/usr/share/doc/veyra/changelog.Debian.gz")
[[ "${first%%$'\n'*}" == "veyra ($version) "* ]] ||
    fail "changelog.Debian.gz does not start with $version"
[ "$(sed -n 1p "$unpacked/usr/share/doc/veyra/copyright")" = \
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "copyright is not in the machine-readable format"
grep -q '^License: MIT$' "$unpacked/usr/share/doc/veyra/copyright" || fail "copyright names no MIT"

entries=$(dpkg-deb -c "$deb")
echo "package contents: $(wc -l <<<"$entries") entries, Depends: $depends"
