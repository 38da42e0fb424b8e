#include "platform/win/dpapi_protection.h"
#include "win_test_harness.h"

#include <string>

namespace {

std::vector<unsigned char> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

WIN_TEST(sealedBytesOpenToTheSameBytes) {
    const std::vector<unsigned char> clear = bytesOf("p@ss word,\n\xe5\xaf\x86\xe7\xa0\x81");
    const auto sealed = veyra::win::dpapiProtect(clear);
    WIN_CHECK(sealed.has_value());
    if (!sealed) {
        return;
    }
    WIN_CHECK(*sealed != clear);
    WIN_CHECK(sealed->size() > clear.size());
    const auto opened = veyra::win::dpapiUnprotect(*sealed);
    WIN_CHECK(opened.has_value() && *opened == clear);
}

WIN_TEST(emptyValueRoundTrips) {
    const auto sealed = veyra::win::dpapiProtect({});
    WIN_CHECK(sealed.has_value());
    if (sealed) {
        const auto opened = veyra::win::dpapiUnprotect(*sealed);
        WIN_CHECK(opened.has_value() && opened->empty());
    }
}

WIN_TEST(alteredSealedBytesDoNotOpen) {
    const auto sealed = veyra::win::dpapiProtect(bytesOf("veyra2026"));
    WIN_CHECK(sealed.has_value());
    if (!sealed) {
        return;
    }
    // The blob ends with the cipher text and the signature over it; a flipped byte there must be
    // noticed. (Some header fields before them are informational and not checked by the system.)
    for (std::size_t back = 1; back <= 48; ++back) {
        std::vector<unsigned char> altered = *sealed;
        altered[sealed->size() - back] ^= 0x5a;
        WIN_CHECK(!veyra::win::dpapiUnprotect(altered).has_value());
    }
    std::vector<unsigned char> cut(sealed->begin(), sealed->end() - 8);
    WIN_CHECK(!veyra::win::dpapiUnprotect(cut).has_value());
    WIN_CHECK(!veyra::win::dpapiUnprotect({}).has_value());
    WIN_CHECK(!veyra::win::dpapiUnprotect(bytesOf("not a sealed value at all")).has_value());
}
