#pragma once

#include <optional>
#include <string>

namespace veyra::win {

// The current user's Documents folder as the shell knows it (it may have been moved away from
// the profile folder). Nothing when the shell cannot tell.
std::optional<std::wstring> documentsFolderPath();

} // namespace veyra::win
