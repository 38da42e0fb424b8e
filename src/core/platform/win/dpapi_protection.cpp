#include "platform/win/dpapi_protection.h"

#include <limits>

// windows.h must come before the other system headers.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace veyra::win {

namespace {

// Binds the sealed values to this program, so that another program of the same user cannot open
// them by merely calling the system.
constexpr char entropyText[] = "veyra.preferences.protected-value.v1";

DATA_BLOB blobOf(const std::vector<unsigned char>& bytes) {
    // The system refuses a blob without a buffer even when it is empty.
    static BYTE emptyBuffer = 0;
    DATA_BLOB blob{};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = bytes.empty() ? &emptyBuffer : const_cast<BYTE*>(bytes.data());
    return blob;
}

DATA_BLOB entropyBlob() {
    DATA_BLOB blob{};
    blob.cbData = sizeof(entropyText) - 1;
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(entropyText));
    return blob;
}

// Copies and releases a blob the system allocated; clears it first because it may hold a secret.
std::vector<unsigned char> takeSystemBlob(DATA_BLOB& blob) {
    std::vector<unsigned char> bytes(blob.pbData, blob.pbData + blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    blob.pbData = nullptr;
    return bytes;
}

bool fitsInBlob(const std::vector<unsigned char>& bytes) {
    return bytes.size() <= std::numeric_limits<DWORD>::max();
}

} // namespace

std::optional<std::vector<unsigned char>> dpapiProtect(const std::vector<unsigned char>& clear) {
    if (!fitsInBlob(clear)) {
        return std::nullopt;
    }
    DATA_BLOB input = blobOf(clear);
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB output{};
    if (!CryptProtectData(&input, L"Veyra", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
        return std::nullopt;
    }
    return takeSystemBlob(output);
}

std::optional<std::vector<unsigned char>> dpapiUnprotect(const std::vector<unsigned char>& sealed) {
    if (sealed.empty() || !fitsInBlob(sealed)) {
        return std::nullopt;
    }
    DATA_BLOB input = blobOf(sealed);
    DATA_BLOB entropy = entropyBlob();
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
        return std::nullopt;
    }
    return takeSystemBlob(output);
}

} // namespace veyra::win
