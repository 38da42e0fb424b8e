/*
 * Checks that the reported documents folder exists on disk as a directory.
 */
#include "platform/win/known_folders.h"
#include "win_test_harness.h"

#include <windows.h>

WIN_TEST(documentsFolderIsAnExistingFolder) {
    const auto folder = veyra::win::documentsFolderPath();
    WIN_CHECK(folder.has_value());
    if (!folder) {
        return;
    }
    WIN_CHECK(!folder->empty());
    const DWORD attributes = GetFileAttributesW(folder->c_str());
    // This value has every bit set, so the directory check alone would pass.
    WIN_CHECK(attributes != INVALID_FILE_ATTRIBUTES);
    WIN_CHECK((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}
