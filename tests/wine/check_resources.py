#!/usr/bin/python3
"""Reads a Windows program's resources back from the file and checks what veyra_app.exe must
carry: the version record (1.1.0.2, shown as "1.1.0+2", with its names), icon group 1 with the
five sizes at 32-bit colour, and the manifest (no elevation, per-monitor DPI awareness v2,
Windows 10 and later).

    check_resources.py PROGRAM.exe

Prints one line per finding and exits with 1 when any check fails.
"""
import struct
import sys

import pefile

RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)


def resources(pe, type_id):
    """{name or id: bytes of the first language} for every entry of the type."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != type_id:
            continue
        for named in entry.directory.entries:
            language = named.directory.entries[0]
            data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
            found[named.id if named.id is not None else str(named.name)] = data
    return found


def main():
    pe = pefile.PE(sys.argv[1])

    # Version record: the fixed numbers and the texts.
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    check(fixed is not None, "the program has a version record")
    if fixed is not None:
        def quad(high, low):
            return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
        check(quad(fixed.FileVersionMS, fixed.FileVersionLS) == (1, 1, 0, 2),
              "file version 1.1.0.2")
        check(quad(fixed.ProductVersionMS, fixed.ProductVersionLS) == (1, 1, 0, 2),
              "product version 1.1.0.2")
    texts = {}
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            for table in getattr(block, "StringTable", []):
                for key, value in table.entries.items():
                    texts[key.decode()] = value.decode()
    expected = {
        "FileVersion": "1.1.0+2",
        "ProductVersion": "1.1.0+2",
        "FileDescription": "Veyra V1.1-windows",
        "ProductName": "Veyra V1.1-windows",
        "InternalName": "veyra_app",
        "OriginalFilename": "veyra_app.exe",
    }
    for key, value in expected.items():
        check(texts.get(key) == value, f'{key} is "{value}" (found {texts.get(key)!r})')

    # Icon group 1: a GRPICONDIR naming its images by id, each image a 32-bit icon.
    groups = resources(pe, RT_GROUP_ICON)
    icons = resources(pe, RT_ICON)
    check(1 in groups, "icon group 1 exists")
    if 1 in groups:
        data = groups[1]
        _, kind, count = struct.unpack_from("<HHH", data, 0)
        check(kind == 1, "icon group 1 holds icons")
        sizes = []
        for index in range(count):
            width, height, _, _, _, bits, _, image = struct.unpack_from(
                "<BBBBHHIH", data, 6 + 14 * index)
            side = width or 256
            sizes.append(side)
            check(width == height or (width == 0 and height == 0), f"{side} px image is square")
            check(bits == 32, f"{side} px image has 32-bit colour (found {bits})")
            check(image in icons, f"{side} px image {image} is in the program")
        check(sorted(sizes) == [16, 32, 48, 64, 128],
              f"sizes are 16, 32, 48, 64 and 128 px (found {sorted(sizes)})")

    # The manifest the loader reads at start.
    manifests = resources(pe, RT_MANIFEST)
    check(1 in manifests, "manifest 1 exists")
    manifest = manifests.get(1, b"").decode("utf-8", "replace")
    check('level="asInvoker"' in manifest, "the manifest asks for no elevation")
    check("PerMonitorV2" in manifest, "the manifest declares per-monitor DPI awareness v2")
    check(WINDOWS_10 in manifest, "the manifest declares Windows 10 and later")

    if failures:
        print(f"{len(failures)} resource checks failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
