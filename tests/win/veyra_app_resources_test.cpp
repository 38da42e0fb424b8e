// The executable's resources, read back from this test program, which links the same
// resource script as veyra_app.

#include "host/win/app_icon.h"
#include "win_test_harness.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Returns the whole version resource of the running program, or an empty vector when the size
// query or the read fails. The pointers that VerQueryValueW hands out point into this buffer, so
// the caller must keep it alive and unresized while using them.
std::vector<BYTE> versionRecord() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<BYTE> record(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, record.data())) {
        record.clear();
    }
    return record;
}

// Looks up one string under language 0409 and code page 04b0 and copies it up to its terminator. A
// failed or empty lookup gives a marker text, which differs from every expected value and shows up
// in the printed line.
std::wstring versionString(std::vector<BYTE>& record, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(record.data(), query.c_str(), &value, &length) || length == 0) {
        return L"<missing>";
    }
    return static_cast<const wchar_t*>(value);
}

// Resource types by number (the RT_ names expand to narrow texts in this build).
constexpr WORD kIconType = 3;
constexpr WORD kIconGroupType = 14;
constexpr WORD kManifestType = 24;

// A resource of this program as bytes; empty when there is none.
std::vector<BYTE> resourceBytes(WORD id, WORD type) {
    // The null module means the running executable. MAKEINTRESOURCEW carries a number in the
    // pointer argument, so no name string is involved.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    if (data == nullptr) {
        return {};
    }
    return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

// Low byte first: the bytes 20 00 in hex give 32. There is no bounds check, so the caller must
// first make sure that offset + 1 lies inside the vector.
std::uint16_t wordAt(const std::vector<BYTE>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t dwordAt(const std::vector<BYTE>& bytes, std::size_t offset) {
    // The upper half is widened before the shift; as a promoted signed int, a value of 0x8000 or
    // more would not fit after moving up 16 bits.
    return wordAt(bytes, offset) | (static_cast<std::uint32_t>(wordAt(bytes, offset + 2)) << 16);
}

// One image of the icon group as the group directory describes it.
struct GroupEntry {
    int width;
    int height;
    int bitsPerPixel;
    std::uint32_t bytes;
    // Number of the separate icon resource that holds the image. An .ico file has a four-byte file
    // offset here instead, which is why its entries take 16 bytes and these 14.
    WORD id;
};

// A missing, malformed or truncated group gives an empty list rather than a partial one, and the
// comparison of sizes in the test then fails.
std::vector<GroupEntry> iconGroup(WORD id) {
    const std::vector<BYTE> group = resourceBytes(id, kIconGroupType);
    std::vector<GroupEntry> entries;
    // A 6-byte header (reserved, type 1, count), then 14-byte entries.
    if (group.size() < 6 || wordAt(group, 0) != 0 || wordAt(group, 2) != 1) {
        return entries;
    }
    const std::size_t count = wordAt(group, 4);
    // Keeps the unchecked reads below in range: five entries need 6 + 70 = 76 bytes.
    if (group.size() < 6 + 14 * count) {
        return entries;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 14 * i;
        // A side is stored in one byte, so 256 is written as 0.
        entries.push_back({group[at] == 0 ? 256 : group[at],
                           group[at + 1] == 0 ? 256 : group[at + 1], wordAt(group, at + 6),
                           dwordAt(group, at + 8), wordAt(group, at + 12)});
    }
    return entries;
}

} // namespace

WIN_TEST(versionRecordNamesTheApplication) {
    std::vector<BYTE> record = versionRecord();
    WIN_CHECK(!record.empty());
    // WIN_CHECK records a failure and carries on, so the test has to leave by itself before it
    // queries an empty record.
    if (record.empty()) {
        return;
    }
    void* value = nullptr;
    UINT length = 0;
    WIN_CHECK(VerQueryValueW(record.data(), L"\\", &value, &length));
    WIN_CHECK(length == sizeof(VS_FIXEDFILEINFO));
    if (length != sizeof(VS_FIXEDFILEINFO)) {
        return;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    WIN_CHECK(fixed->dwSignature == VS_FFI_SIGNATURE);
    // 1.1.0.2 for the file and the product.
    WIN_CHECK(HIWORD(fixed->dwFileVersionMS) == 1 && LOWORD(fixed->dwFileVersionMS) == 1);
    WIN_CHECK(HIWORD(fixed->dwFileVersionLS) == 0 && LOWORD(fixed->dwFileVersionLS) == 2);
    WIN_CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS);
    WIN_CHECK(fixed->dwProductVersionLS == fixed->dwFileVersionLS);
    WIN_CHECK(fixed->dwFileType == VFT_APP);

    // The one translation, U.S. English in Unicode, which the strings are filed under.
    WIN_CHECK(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length));
    WIN_CHECK(length == 4);
    if (length == 4) {
        const auto* translation = static_cast<const WORD*>(value);
        // 1200 is 0x04b0, so this pair matches the 040904b0 block that versionString searches.
        WIN_CHECK(translation[0] == 0x0409 && translation[1] == 1200);
    }

    struct Field {
        const wchar_t* name;
        const wchar_t* text;
    };
    const Field fields[] = {
        {L"FileVersion", L"1.1.0+2"},
        {L"ProductVersion", L"1.1.0+2"},
        {L"FileDescription", L"Veyra V1.1-windows"},
        {L"ProductName", L"Veyra V1.1-windows"},
        {L"InternalName", L"veyra_app"},
        {L"OriginalFilename", L"veyra_app.exe"},
        {L"CompanyName", L"Veyra"},
    };
    for (const Field& field : fields) {
        const std::wstring text = versionString(record, field.name);
        WIN_CHECK(text == field.text);
        // WIN_CHECK prints just the expression, so the field and the text found are added here.
        if (text != field.text) {
            std::printf("  %ls is \"%ls\"\n", field.name, text.c_str());
        }
    }
}

WIN_TEST(iconGroupHoldsFiveSizesAt32Bits) {
    const std::vector<GroupEntry> entries = iconGroup(veyra::win::kAppIconId);
    std::vector<int> sizes;
    for (const GroupEntry& entry : entries) {
        sizes.push_back(entry.width);
        WIN_CHECK(entry.width == entry.height);
        WIN_CHECK(entry.bitsPerPixel == 32);

        // Each image: a 32-bit DIB of twice its height (colour rows, then the mask's rows),
        // whose 1-bit mask is set exactly where a pixel is more than half transparent.
        const std::vector<BYTE> image = resourceBytes(entry.id, kIconType);
        WIN_CHECK(image.size() == entry.bytes);
        WIN_CHECK(image.size() >= sizeof(BITMAPINFOHEADER));
        if (image.size() < sizeof(BITMAPINFOHEADER)) {
            continue;
        }
        BITMAPINFOHEADER header;
        // Copied out because a byte buffer is not a BITMAPINFOHEADER object to be read through a
        // cast pointer.
        std::memcpy(&header, image.data(), sizeof(header));
        const int size = entry.width;
        WIN_CHECK(header.biSize == sizeof(header));
        WIN_CHECK(header.biWidth == size && header.biHeight == 2 * size);
        WIN_CHECK(header.biBitCount == 32 && header.biCompression == BI_RGB);
        const std::size_t pixels = sizeof(header);
        // Mask rows are padded to whole 32-bit words: 16 pixels take 4 bytes, 48 pixels take 8.
        const std::size_t maskStride = static_cast<std::size_t>((size + 31) / 32 * 4);
        const std::size_t mask = pixels + static_cast<std::size_t>(size * size * 4);
        WIN_CHECK(image.size() == mask + maskStride * static_cast<std::size_t>(size));
        // The exact length keeps every index in the loops below inside the image. At 16 pixels it
        // is 40 + 1024 + 64 = 1128 bytes.
        if (image.size() != mask + maskStride * static_cast<std::size_t>(size)) {
            continue;
        }
        int clear = 0;
        int maskMismatches = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Pixels lie as blue, green, red, alpha, hence the + 3. Colour and mask rows run
                // in the same vertical order, so one y serves both without flipping.
                const BYTE alpha = image[pixels + static_cast<std::size_t>((y * size + x) * 4 + 3)];
                const BYTE maskByte = image[mask + static_cast<std::size_t>(y) * maskStride +
                                            static_cast<std::size_t>(x / 8)];
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x20.
                const bool masked = (maskByte & (0x80 >> (x % 8))) != 0;
                clear += alpha < 128 ? 1 : 0;
                maskMismatches += masked != (alpha < 128) ? 1 : 0;
            }
        }
        WIN_CHECK(maskMismatches == 0);
        // The rounded corners are clear; the square covers most of the image.
        WIN_CHECK(clear > 0 && clear < size * size / 4);
    }
    // Sorting makes the order inside the group irrelevant, while a missing, extra or repeated size
    // still fails.
    std::sort(sizes.begin(), sizes.end());
    WIN_CHECK((sizes == std::vector<int>{16, 32, 48, 64, 128}));
}

WIN_TEST(manifestAsksForNoElevationAndPerMonitorDpi) {
    // Resource 1 is where Windows looks for an executable's own manifest. If it is absent the text
    // is empty and each search below fails.
    const std::vector<BYTE> bytes = resourceBytes(1, kManifestType);
    const std::string manifest(bytes.begin(), bytes.end());
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2",
                             ">true/pm<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        // A plain substring search, so a change of quoting or spacing in the manifest fails it
        // even where the XML means the same.
        WIN_CHECK(manifest.find(part) != std::string::npos);
        if (manifest.find(part) == std::string::npos) {
            std::printf("  manifest lacks %s\n", part);
        }
    }
}
