#include "platform/win/known_folders.h"

// windows.h must come before the other system headers.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

namespace veyra::win {

std::optional<std::wstring> documentsFolderPath() {
    PWSTR path = nullptr;
    const HRESULT result =
        SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path != nullptr && *path != L'\0') {
        folder = std::wstring(path);
    }
    // The shell allocates the text even when it reports a failure.
    CoTaskMemFree(path);
    return folder;
}

} // namespace veyra::win
