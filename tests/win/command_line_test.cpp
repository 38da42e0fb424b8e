#include "host/win/command_line.h"
#include "win_test_harness.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

using Arguments = std::vector<std::string>;

WIN_TEST(commandLinesSplitAsTheSystemDoes) {
    struct Case {
        const wchar_t* commandLine;
        Arguments arguments;
    };
    const Case cases[] = {
        {L"veyra_app.exe", {}},
        {L"", {}},
        {nullptr, {}},
        // The program path keeps its backslashes and may be quoted.
        {L"\"C:\\Program Files\\Veyra\\veyra_app.exe\" --server http://127.0.0.1:8750",
         {"--server", "http://127.0.0.1:8750"}},
        {L"app  \"two words\"\tplain\t\t", {"two words", "plain"}},
        {L"app \"\" x", {"", "x"}},
        {L"app half\" quoted\"text", {"half quotedtext"}},
        // Backslashes are literal unless they come before a quote: 2n of them and a quote give
        // n and toggle quoting; 2n + 1 of them and a quote give n and a literal quote.
        {L"app C:\\dir\\ a\\\\\"b c\" d\\\"e \\\\\\\\\"", {"C:\\dir\\", "a\\b c", "d\"e", "\\\\"}},
        {L"app \u53f8\u6cd5\u9274\u5b9a \u8003\u8bd5",
         {"\xe5\x8f\xb8\xe6\xb3\x95\xe9\x89\xb4\xe5\xae\x9a", "\xe8\x80\x83\xe8\xaf\x95"}},
        {L"app \U0001F600", {"\xf0\x9f\x98\x80"}},
        // Unpaired surrogates cannot be converted; the arguments after them keep their places.
        {L"app a\xd800z next", {"", "next"}},
        {L"app \xdc00 \xd83d", {"", ""}},
    };
    for (const Case& c : cases) {
        const Arguments arguments = veyra::win::commandLineArguments(c.commandLine);
        WIN_CHECK(arguments == c.arguments);
        if (arguments != c.arguments) {
            std::printf("  in case: %ls (%zu arguments)\n",
                        c.commandLine != nullptr ? c.commandLine : L"(null)", arguments.size());
        }
    }
}

WIN_TEST(utf16ConvertsToUtf8OrNothing) {
    struct Case {
        std::wstring_view text;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {L"", std::string()},
        {L"plain", std::string("plain")},
        {L"\u00e9\u4e2d", std::string("\xc3\xa9\xe4\xb8\xad")},
        {L"\U0001F600", std::string("\xf0\x9f\x98\x80")},
        {std::wstring_view(L"a\0b", 3), std::string("a\0b", 3)},
        {L"\xd800", std::nullopt},
        {L"x\xdc00", std::nullopt},
        {L"\xde00\xd83d", std::nullopt},
    };
    for (const Case& c : cases) {
        WIN_CHECK(veyra::win::utf8FromUtf16(c.text) == c.utf8);
    }
}

WIN_TEST(processArgumentsComeFromItsOwnCommandLine) {
    // The test program is started without arguments.
    WIN_CHECK(veyra::win::processCommandLineArguments().empty());
    WIN_CHECK(veyra::win::processCommandLineArguments() ==
              veyra::win::commandLineArguments(GetCommandLineW()));
}
