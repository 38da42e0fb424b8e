#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::win {

// The UTF-8 form of UTF-16 text; nothing when the text is not valid UTF-16 (an unpaired
// surrogate).
std::optional<std::string> utf8FromUtf16(std::wstring_view text);

// The arguments of a command line as the system splits it (CommandLineToArgvW), without the
// first (the program path), each in UTF-8. An argument that is not valid UTF-16 becomes the
// empty text, so that the others keep their positions. No arguments when the line cannot be
// split.
std::vector<std::string> commandLineArguments(const wchar_t* commandLine);

// The arguments of this process's own command line (GetCommandLineW), as above.
std::vector<std::string> processCommandLineArguments();

} // namespace veyra::win
