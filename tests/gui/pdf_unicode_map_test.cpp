// The mending of the PDF's text maps: only the text side of each map changes, to the ideograph
// that shares the radical's glyph, and the file keeps its length.

#include "export/pdf_unicode_map.h"
#include "support/gui_test_main.h"
#include "theme.h"

#include <QTest>

namespace veyra {

// Feeds replaceCodePoints small hand-written maps, whole ones and broken ones, then asks
// ideographsOfRadicals for the table the real font yields. Both deal in the same hash, from
// radical to ideograph, so the last test checks the kind of table that the first two make up by
// hand.
class PdfUnicodeMapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTextCodesInMapsAreReplaced() {
        // Key and value each take four hex digits, so a swap overwrites bytes and moves none. A
        // PDF finds its objects by byte offset, which a change of length would put wrong.
        const QHash<char16_t, char16_t> replacements = {{0x2F08, 0x4EBA}, {0x2EDA, 0x9875}};
        // The glyph codes <2F08> and <2EDA> on the left stay: they are no text.
        QByteArray pdf = QByteArrayLiteral("stream <2F08> outside a map\n"
                                           "/CIDInit /ProcSet findresource begin\n"
                                           "3 beginbfrange\n"
                                           "<0000> <0000> <0000>\n"
                                           "<2F08> <2F0A> [<53F8> <2F08> <2eda> ]\n"
                                           "<2EDA> <2EDA> <2EDA>\n"
                                           "endbfrange\n"
                                           "1 beginbfchar\n"
                                           "<2F08> <2F08>\n"
                                           "endbfchar\n"
                                           "endcmap\n"
                                           "<2F08> after\n");
        // A bfchar line has one glyph code before its text, so there the second code changes, not
        // the third.
        const QByteArray expected = QByteArrayLiteral("stream <2F08> outside a map\n"
                                                      "/CIDInit /ProcSet findresource begin\n"
                                                      "3 beginbfrange\n"
                                                      "<0000> <0000> <0000>\n"
                                                      "<2F08> <2F0A> [<53F8> <4EBA> <9875> ]\n"
                                                      "<2EDA> <2EDA> <9875>\n"
                                                      "endbfrange\n"
                                                      "1 beginbfchar\n"
                                                      "<2F08> <4EBA>\n"
                                                      "endbfchar\n"
                                                      "endcmap\n"
                                                      "<2F08> after\n");
        PdfUnicodeMap::replaceCodePoints(pdf, replacements);
        QCOMPARE(pdf, expected);
    }

    void unfinishedOrOddMapsAreLeftAsTheyAre() {
        const QHash<char16_t, char16_t> replacements = {{0x2F08, 0x4EBA}};
        // In order: no endbfrange, a code without its closing bracket, a digit that is not hex, a
        // surrogate pair (one character, U+20000, in eight digits), and no bytes at all.
        const QByteArray cases[] = {
            QByteArrayLiteral("1 beginbfrange\n<0001> <0001> <2F08>\n"),
            QByteArrayLiteral("1 beginbfrange\n<0001> <0001> <2F08\nendbfrange"),
            QByteArrayLiteral("1 beginbfrange\n<0001> <0001> <2F0G>\nendbfrange"),
            QByteArrayLiteral("1 beginbfrange\n<0001> <0001> <D840DC00>\nendbfrange"),
            QByteArray(),
        };
        for (const QByteArray& original : cases) {
            // The call edits its argument in place, so each case works on a copy and keeps the
            // original to compare with.
            QByteArray pdf = original;
            PdfUnicodeMap::replaceCodePoints(pdf, replacements);
            QCOMPARE(pdf, original);
        }
    }

    void theChineseFontSharesRadicalGlyphsWithIdeographs() {
        QFont font(theme::uiFontFamily());
        font.setPointSize(11);
        // QFont only holds the request; QFontInfo tells which font was really matched. Which
        // glyphs are shared depends on the font, so a substitute would prove nothing.
        if (!QFontInfo(font).family().startsWith(theme::uiFontFamily())) {
            QSKIP("the application's Chinese font is not installed");
        }
        const QHash<char16_t, char16_t> replacements = PdfUnicodeMap::ideographsOfRadicals(font);
        // value() gives 0 for a missing key, so a radical that was not found fails the comparison
        // here.
        QCOMPARE(replacements.value(0x2F08), char16_t(0x4EBA)); // ⼈ → 人
        QCOMPARE(replacements.value(0x2EDA), char16_t(0x9875)); // ⻚ → 页
        QCOMPARE(replacements.value(0x2F47), char16_t(0x65E5)); // ⽇ → 日
        // Keys must lie in the two radical blocks, 2E80 to 2FDF, and values in the main ideograph
        // block, 4E00 to 9FFF. All of these fit one UTF-16 unit, the four digits a replacement
        // needs.
        for (auto entry = replacements.cbegin(); entry != replacements.cend(); ++entry) {
            QVERIFY(entry.key() >= 0x2E80 && entry.key() <= 0x2FDF);
            QVERIFY(entry.value() >= 0x4E00 && entry.value() <= 0x9FFF);
        }
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::PdfUnicodeMapTest)
#include "pdf_unicode_map_test.moc"
