#include "utils/search_text_folding.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

struct FoldCase {
    const char16_t* text;
    const char16_t* folded;
};

} // namespace

TEST(SearchTextFolding, FoldsCaseAndWidthUnitForUnit) {
    const FoldCase cases[] = {
        {u"Ａ", u"a"},
        {u"ａ", u"a"},
        {u"Ｚｚ", u"zz"},
        {u"１２３", u"123"},
        {u"（　）", u"( )"},
        {u"！～", u"!~"},
        {u"ABCxyz", u"abcxyz"},
        // The full-width block ends at U+FF5E: the brackets after it stay what they are.
        {u"\uFF5F\uFF60\uFF00", u"\uFF5F\uFF60\uFF00"},
        {u"第ＤＮＡ鉴定（Ｙ－ＳＴＲ）", u"第dna鉴定(y-str)"},
        {u"ΑΒΓ Ёж", u"αβγ ёж"},
        {u"司法鉴定人执业考试", u"司法鉴定人执业考试"},
        // Other white space is left as it is; only the ideographic space becomes a space.
        {u"a\tb\u00A0c\u3000d", u"a\tb\u00A0c d"},
        // Units of a pair outside the plane stay untouched.
        {u"x\U0001D400y", u"x\U0001D400y"},
    };
    for (const FoldCase& each : cases) {
        const QString text = QString::fromUtf16(each.text);
        const QString folded = foldSearchText(text);
        EXPECT_EQ(folded, QString::fromUtf16(each.folded)) << text.toStdString();
        EXPECT_EQ(folded.size(), text.size()) << text.toStdString();
    }
    // Appending keeps what is there.
    QString buffer = QStringLiteral("前");
    appendFoldedSearchText(u"ＡＢ", buffer);
    EXPECT_EQ(buffer, QStringLiteral("前ab"));
}

TEST(SearchTextFolding, EveryUnitFoldsToOneUnitThatFoldsToItself) {
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const char16_t folded = foldSearchUnit(static_cast<char16_t>(unit));
        ASSERT_EQ(foldSearchUnit(folded), folded) << static_cast<unsigned>(unit);
    }
    EXPECT_EQ(foldSearchUnit(u'Ω'), u'ω');
    // The Kelvin sign is a K by its lower case.
    EXPECT_EQ(foldSearchUnit(u'\u212A'), u'k');
    EXPECT_EQ(foldSearchUnit(u'\u3000'), u' ');
}

TEST(SearchTextFolding, SplitsQueriesIntoFoldedWordsAtAnyWhiteSpace) {
    const std::pair<const char16_t*, QStringList> cases[] = {
        {u"", {}},
        {u"   \u3000\t\n", {}},
        {u"鉴定", {QStringLiteral("鉴定")}},
        {u"  鉴定  意见 ", {QStringLiteral("鉴定"), QStringLiteral("意见")}},
        {u"鉴定\u3000意见", {QStringLiteral("鉴定"), QStringLiteral("意见")}},
        {u"DNA\u00A0ｄｎａ\uFEFFStr\u2003x",
         {QStringLiteral("dna"), QStringLiteral("str"), QStringLiteral("x")}},
        {u"（第　1　题）", {QStringLiteral("(第"), QStringLiteral("1"), QStringLiteral("题)")}},
        {u"a\r\nb\u2028c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const auto& [query, words] : cases) {
        EXPECT_EQ(searchQueryWords(QString::fromUtf16(query)), words)
            << QString::fromUtf16(query).toStdString();
    }
}
