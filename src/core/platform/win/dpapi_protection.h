#pragma once

#include <optional>
#include <vector>

namespace veyra::win {

// Seals bytes with the Windows data protection of the current user: only the same user on the
// same machine can open them again. Nothing when the system refuses.
std::optional<std::vector<unsigned char>> dpapiProtect(const std::vector<unsigned char>& clear);

// Opens bytes sealed by dpapiProtect. Nothing when they were sealed for someone else, by another
// program, or were altered.
std::optional<std::vector<unsigned char>> dpapiUnprotect(const std::vector<unsigned char>& sealed);

} // namespace veyra::win
