/*
 * Checks the lenient text and JSON helpers in two ways: against tables of expected results, and
 * against a reference that does the same job, QString::fromUtf8 for decoding and the nlohmann
 * parser for reading. Shared helper functions make the reference comparisons, so that table cases,
 * single characters and random bytes go through the same checks. The random tests use fixed seeds,
 * so a failing input comes back on the next run. Two tests nest arrays hundreds of thousands deep
 * to show that parsing and writing do not run out of stack.
 */
#include "data/ecma_text.h"
#include "data/json_value.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

using veyra::Json;

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

} // namespace

TEST(EcmaText, TrimsUnicodeSpaceAndByteOrderMark) {
    EXPECT_EQ(veyra::trimmedText(QString::fromUtf8("\u3000\u00a0\ufeff 甲 乙\t\n\u2028")),
              QString::fromUtf8("甲 乙"));
    EXPECT_EQ(veyra::trimmedText(QString::fromUtf8("\u0085x\u200a")), QStringLiteral("x"));
    EXPECT_EQ(veyra::trimmedText(QStringLiteral("\u200bx")), QStringLiteral("\u200bx"))
        << "a zero-width space is not white space";
    EXPECT_TRUE(veyra::isBlankText(QString::fromUtf8(" \u3000\ufeff")));
    EXPECT_TRUE(veyra::isBlankText(QString()));
    EXPECT_FALSE(veyra::isBlankText(QStringLiteral(" x ")));
}

TEST(JsonValue, AbsentMeansMissingOrNull) {
    const Json object = parse(R"({"a": null, "b": 0, "c": ""})");
    EXPECT_EQ(veyra::jsonMember(object, "a"), nullptr);
    EXPECT_EQ(veyra::jsonMember(object, "zz"), nullptr);
    EXPECT_NE(veyra::jsonMember(object, "c"), nullptr);
    EXPECT_EQ(veyra::jsonMember(parse("[1]"), "a"), nullptr);
    // Compares addresses, because the result points into the object itself. "a" is null and "zz"
    // is missing, so "b" is the first present member; its value 0 still counts as present.
    EXPECT_EQ(veyra::firstPresentMember(object, {"a", "zz", "b", "c"}), &object["b"]);
}

TEST(JsonValue, TextForm) {
    // Strings come out without quotes and with their spaces kept, 2.0 keeps its decimal, and
    // containers become JSON text in which inner strings are quoted again.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("  甲 ")", "  甲 "},
        {"42", "42"},
        {"-7", "-7"},
        {"2.0", "2.0"},
        {"0.1", "0.1"},
        {"1e300", "1e+300"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"18446744073709551615", "18446744073709551615"},
        {R"([1,"a"])", R"([1,"a"])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veyra::jsonTextForm(parse(c.json)), QString::fromUtf8(c.text)) << c.json;
    }
}

TEST(JsonValue, StringsDecodeLikeFromUtf8IntoExactlySizedBuffers) {
    const std::string cases[] = {
        "",
        "ascii only",
        "鉴定意见书应当载明鉴定人的签名",
        "\xEF\xBB\xBF甲",            // fromUtf8 drops a leading byte order mark
        "emoji \xF0\x9F\x98\x80 乙", // a character outside the BMP takes two units
        "bad \xC3\x28 \xFF\xE4\xB8", // invalid and truncated sequences become U+FFFD
        std::string(5000, 'x') + "丙",
    };
    for (const std::string& utf8 : cases) {
        const QString text = veyra::jsonStringToQString(utf8);
        EXPECT_EQ(text, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
            << utf8;
        // At most 8 spare units may remain. The Chinese sentence has 15 characters in 45 bytes, so
        // a buffer sized by the byte count would hold 45 units where 23 are allowed.
        EXPECT_LE(text.capacity(), text.size() + 8) << utf8;
    }
}

namespace {

// Encodes one code point as UTF-8 by hand, so the input does not depend on the decoders under
// test. U+9274 gives E9 89 B4: the top 4 bits, then two groups of 6. Surrogates are not refused
// here; the caller has to skip them.
std::string utf8Of(char32_t codePoint) {
    std::string bytes;
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | codePoint >> 6);
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | codePoint >> 12);
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | codePoint >> 18);
        bytes += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return bytes;
}

// Both decoders against QString::fromUtf8, for one text.
void expectDecodedLikeFromUtf8(const std::string& utf8) {
    const QString expected = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QString whole = veyra::jsonStringToQString(utf8);
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller's loop
    // goes on with its next text.
    ASSERT_EQ(whole, expected) << utf8;
    QString buffer;
    ASSERT_EQ(veyra::jsonTextInto(veyra::Json(utf8), buffer), QStringView(expected)) << utf8;
}

} // namespace

TEST(JsonValue, EveryCharacterDecodesLikeFromUtf8) {
    for (char32_t codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates have no valid UTF-8 form, yet utf8Of would still write three bytes for them.
        // Two such sequences are checked as invalid input after the loop.
        if (codePoint >= 0xD800 && codePoint < 0xE000) {
            continue;
        }
        // Alone, and between text on both sides.
        const std::string character = utf8Of(codePoint);
        expectDecodedLikeFromUtf8(character);
        expectDecodedLikeFromUtf8("鉴" + character + "a");
    }
    // Encoded surrogates and overlong forms are invalid.
    for (const char* invalid : {"\xED\xA0\x80", "\xED\xBF\xBF", "\xC0\xAF", "\xE0\x80\xAF",
                                "\xF0\x80\x80\xAF", "\xF4\x90\x80\x80"}) {
        // The valid characters on both sides show whether decoding resumes at the right byte after
        // a broken sequence. ED A0 80 would be U+D800, C0 AF is an overlong slash and F4 90 80 80
        // would be U+110000.
        expectDecodedLikeFromUtf8(std::string("甲") + invalid + "乙");
    }
}

TEST(JsonValue, ArbitraryBytesDecodeLikeFromUtf8) {
    // Bytes drawn mostly from lead and continuation bytes, so that broken sequences of every
    // kind turn up.
    const unsigned char alphabet[] = {'a',  ' ',  0x80, 0x8F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                      0xE0, 0xE4, 0xED, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xFF};
    // The standard fixes the output of mt19937 for a given seed. Taking remainders instead of
    // using a distribution, whose results may differ between libraries, keeps the inputs the same
    // on every platform.
    std::mt19937 random(20261215);
    for (int round = 0; round < 200000; ++round) {
        std::string bytes(random() % 12, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(alphabet[random() % sizeof alphabet]);
        }
        expectDecodedLikeFromUtf8(bytes);
    }
}

TEST(JsonValue, LenientInteger) {
    // Numbers are cut toward zero, so -2.7 gives -2, but a string must be a whole integer, decimal
    // or hexadecimal, and "2.5" gives nothing. Values outside the signed 64-bit range also give
    // nothing instead of being clamped: 9223372036854775807 is accepted and one more is not.
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {"2", 2},
        {"2.7", 2},
        {"-2.7", -2},
        {R"(" 2 ")", 2},
        {R"("+5")", 5},
        {R"("-5")", -5},
        {R"("0x1F")", 31},
        {R"("-0x10")", -16},
        {R"("hard")", {}},
        {R"("2.5")", {}},
        {R"("")", {}},
        {R"("0x")", {}},
        {"null", {}},
        {"true", {}},
        {"1e300", {}},
        {"18446744073709551615", {}},
        {R"("9223372036854775807")", 9223372036854775807LL},
        {R"("9223372036854775808")", {}},
        {R"("-9223372036854775808")", std::numeric_limits<qint64>::min()},
        {R"("\u3000 12\u00a0")", 12},
    };
    for (const auto& c : cases) {
        const Json value = parse(c.json);
        // JSON null goes in as nullptr, the same form in which jsonMember reports an absent
        // member.
        EXPECT_EQ(veyra::lenientInt(value.is_null() ? nullptr : &value), c.expected) << c.json;
    }
}

TEST(JsonValue, LenientReal) {
    // Real numbers in strings are decimal only, unlike the integers above, which accept 0x. Digits
    // may be missing on one side of the point, but an exponent needs digits both before it and
    // after it.
    const struct {
        const char* json;
        std::optional<double> expected;
    } cases[] = {
        {"0.85", 0.85},   {"3", 3.0},       {R"("0.85")", 0.85}, {R"(" -1.5e2 ")", -150.0},
        {R"(".5")", 0.5}, {R"("5.")", 5.0}, {R"("85%")", {}},    {R"("0x10")", {}},
        {R"("e5")", {}},  {R"("1e")", {}},  {"false", {}},       {R"("")", {}},
    };
    for (const auto& c : cases) {
        const Json value = parse(c.json);
        EXPECT_EQ(veyra::lenientReal(&value), c.expected) << c.json;
    }
    // The huge value has to be a string, since the parser rejects the bare number 1e400. Overflow
    // gives infinity here, where lenientInt gives nothing.
    const Json huge = parse(R"("1e400")");
    EXPECT_TRUE(std::isinf(*veyra::lenientReal(&huge)));
}

TEST(JsonValue, Truthiness) {
    // Among numbers only 1 is true, so 2 is false. Strings are compared without regard to case or
    // surrounding space, and the whole word must match: "Yes" is true, "y" is not.
    for (const char* yes : {"true", "1", "1.0", R"("1")", R"(" TRUE ")", R"("Yes")"}) {
        const Json value = parse(yes);
        EXPECT_TRUE(veyra::isTruthy(&value)) << yes;
    }
    for (const char* no : {"false", "0", "2", R"("y")", R"("no")", R"("")", "[]", "{}"}) {
        const Json value = parse(no);
        EXPECT_FALSE(veyra::isTruthy(&value)) << no;
    }
    EXPECT_FALSE(veyra::isTruthy(nullptr));
}

TEST(JsonValue, TextFormOfContainersIsCompactJsonAtAnyDepth) {
    const Json mixed = parse(R"({"b": [1, 2.5, "x\"y", null, {}, [], {"c": [true, {"d": "甲"}]}],
                                 "a": {"e": -0.0, "f": 1e300}})");
    EXPECT_EQ(veyra::jsonTextForm(mixed), QString::fromStdString(mixed.dump()));
    EXPECT_EQ(veyra::jsonTextForm(parse("[]")), QStringLiteral("[]"));
    EXPECT_EQ(veyra::jsonTextForm(parse("{}")), QStringLiteral("{}"));

    // Deep enough that a writer calling itself once per level would risk running out of stack.
    // Each level adds one opening and one closing bracket, hence 2 * depth characters.
    const int depth = 200000;
    const Json deep = Json::parse(std::string(depth, '[') + std::string(depth, ']'));
    const QString text = veyra::jsonTextForm(deep);
    EXPECT_EQ(text.size(), 2 * depth);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[[[")) && text.endsWith(QStringLiteral("]]]")));
}

// The client's parse gives what Json::parse gives, value for value, and fails where it fails.
TEST(JsonValue, ParsesLikeTheJsonLibrary) {
    // The texts cover repeated keys, an object with many members, a byte order mark, numbers at
    // and past the 64-bit limit and input that must fail. The length 12 keeps the NUL and "tail"
    // in the string: 7 characters of object, 1 NUL and 4 letters.
    const std::vector<std::string> texts{
        R"({"b":1,"a":[true,null,{"c":"甲"}],"b":2,"d":{}})",
        R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,)"
        R"("k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k3":"again","k17":[]})",
        "\xEF\xBB\xBF [1, 2.5, -0, 18446744073709551615, 18446744073709551616, 1e-400]",
        std::string("{\"a\":1}\0tail", 12),
        R"("\ud83e\udde0 \u0000")",
        "",
        "{\"a\":1,}",
        "[1e400]",
        "{\"a\":\"\xff\"}",
        "[01]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // With exceptions turned off, a failed parse returns a discarded value, so both parsers
        // can be compared on bad input too.
        const Json expected = Json::parse(text, nullptr, false);
        const Json actual = veyra::parseJson(text, false);
        ASSERT_EQ(actual.is_discarded(), expected.is_discarded());
        if (!expected.is_discarded()) {
            EXPECT_EQ(actual, expected);
            // The texts also tell 1 from 1.0, which the equality above treats as the same number.
            EXPECT_EQ(actual.dump(), expected.dump()) << "member order";
        }
    }
    // Exceptions are on by default, and their type depends on the failure: broken syntax gives
    // parse_error, a number too large for a double gives out_of_range. A handler for parse_error
    // alone would miss the second.
    EXPECT_THROW(veyra::parseJson("{\"a\":"), Json::parse_error);
    EXPECT_THROW(veyra::parseJson("[1e400]"), Json::out_of_range);
}

// Json::parse copies the members an object already has whenever the object grows, and a copy
// follows the nesting on the stack; a deep value before a later member then ends the process.
TEST(JsonValue, ParsesADeepValueBeforeLaterMembers) {
    const int depth = 300000;
    std::string text = R"({"deep":)" + std::string(depth, '[') + std::string(depth, ']');
    for (int member = 0; member < 40; ++member) {
        text += ",\"m" + std::to_string(member) + "\":" + std::to_string(member);
    }
    text += '}';
    const Json document = veyra::parseJson(text);
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document.size(), 41u);
    EXPECT_EQ(document.begin().key(), "deep");
    // The deep value is measured through jsonTextForm because the library's own dump() recurses
    // once per level.
    EXPECT_EQ(veyra::jsonTextForm(document.at("deep")).size(), 2 * depth);
    EXPECT_EQ(document.at("m39"), 39);
}

namespace {

// The plain-array reader takes a text only when the parser reads it as an array of the very
// same strings; it may leave any text to the parser.
void expectPlainArrayAgreesWithParser(const std::string& text) {
    SCOPED_TRACE(text);
    const auto elements = veyra::plainJsonStringArray(text);
    // Declining a text is allowed, so the check runs one way only: whatever the reader accepts,
    // the parser must accept with equal strings. The table test below pins down which texts have
    // to be accepted.
    if (!elements) {
        return;
    }
    const Json parsed = veyra::parseJson(text, false);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), static_cast<std::size_t>(elements->size()));
    for (qsizetype i = 0; i < elements->size(); ++i) {
        ASSERT_TRUE(parsed[static_cast<std::size_t>(i)].is_string());
        EXPECT_EQ(parsed[static_cast<std::size_t>(i)].get<std::string>(), (*elements)[i]);
    }
}

} // namespace

TEST(JsonValue, ReadsPlainStringArraysLikeTheParser) {
    const struct {
        std::string text;
        std::vector<std::string> elements; // empty with taken false: left to the parser
        bool taken;
    } cases[] = {
        {"[]", {}, true},
        {" \t\r\n[ \"A. 甲\" , \"乙\",\"\"]\n ", {"A. 甲", "乙", ""}, true},
        {"[\"\xF0\x9F\x98\x80\", \"\xEF\xBB\xBF\"]", {"\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}, true},
        {"[\"a\\nb\"]", {}, false},            // an escape
        {"[\"a\tb\"]", {}, false},             // a raw control character: no JSON
        {"[\"a\",]", {}, false},               // no JSON
        {"[\"a\"", {}, false},                 // no JSON
        {"[\"a\"] x", {}, false},              // no JSON
        {"[\"a\", 1]", {}, false},             // not only strings
        {"[[\"a\"]]", {}, false},              // nested
        {"\"[]\"", {}, false},                 // a string
        {"\xEF\xBB\xBF[\"a\"]", {}, false},    // a leading byte order mark, which the parser skips
        {"[\"\xC0\x80\"]", {}, false},         // overlong
        {"[\"\xED\xA0\x80\"]", {}, false},     // a surrogate
        {"[\"\xF4\x90\x80\x80\"]", {}, false}, // beyond U+10FFFF
        {"[\"\xE4\xB8\"]", {}, false},         // cut short
        {"", {}, false},
    };
    for (const auto& [text, elements, taken] : cases) {
        SCOPED_TRACE(text);
        const auto read = veyra::plainJsonStringArray(text);
        // Has to stop the test on a mismatch, because read is dereferenced below when taken is
        // true.
        ASSERT_EQ(read.has_value(), taken);
        if (taken) {
            EXPECT_EQ(std::vector<std::string>(read->begin(), read->end()), elements);
        }
        expectPlainArrayAgreesWithParser(text);
    }
}

TEST(JsonValue, PlainStringArraysOfArbitraryBytesAgreeWithTheParser) {
    const unsigned char alphabet[] = {'[',  ']',  '"',  ',',  ' ',  '\\', 'a',  '\t',
                                      0x80, 0xA0, 0xBF, 0xC2, 0xE0, 0xE4, 0xED, 0xF0};
    std::mt19937 random(20261216);
    for (int round = 0; round < 200000; ++round) {
        // Each text starts as an array with an open string, so the random bytes reach the string
        // scanning instead of failing at the first character. Half of them also get a proper
        // ending; the others stay open unless the bytes happen to close them.
        std::string text = "[\"";
        for (std::size_t length = random() % 10; length > 0; --length) {
            text += static_cast<char>(alphabet[random() % sizeof alphabet]);
        }
        if (random() % 2 == 0) {
            text += "\"]";
        }
        expectPlainArrayAgreesWithParser(text);
    }
}
