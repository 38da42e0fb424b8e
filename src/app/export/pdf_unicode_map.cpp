/*
 * Finds the radicals that a font draws with an ideograph's glyph and puts the ideographs in their
 * place in a finished PDF. ideographsOfRadicals() joins the two code ranges through their glyph
 * numbers, and replaceCodePoints() applies the resulting table to the character and range sections
 * of the text maps. The bytes are overwritten where they stand, four hex digits for four, so
 * nothing in the file moves. The sections must be present as plain text in the bytes passed in.
 */
#include "export/pdf_unicode_map.h"

#include <QByteArrayView>
#include <QRawFont>

namespace veyra {

namespace {

// The CJK Radicals Supplement and the Kangxi Radicals: the code points below the ideographs
// that CJK fonts draw with an ideograph's glyph.
constexpr char16_t firstRadical = 0x2E80;
constexpr char16_t lastRadical = 0x2FDF;
constexpr char16_t firstIdeograph = 0x4E00;
constexpr char16_t lastIdeograph = 0x9FFF;

QString codeRange(char16_t first, char16_t last) {
    QString text;
    text.reserve(last - first + 1);
    // The counter is wider than char16_t, so it can pass any last code without wrapping round.
    for (char32_t code = first; code <= last; ++code) {
        text.append(QChar(static_cast<char16_t>(code)));
    }
    return text;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return -1;
}

// Fills from the last digit back, always four places with leading zeros, and writes no terminator
// because the text goes on after it.
void writeHex(char* at, char16_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int index = 3; index >= 0; --index) {
        at[index] = digits[code & 0xF];
        code = static_cast<char16_t>(code >> 4);
    }
}

// Replaces the four-digit destinations on one line of a map, from its `skip`+1-th <…> on (the
// first ones are glyph codes, not text).
void replaceOnLine(char* line, qsizetype length, int skip,
                   const QHash<char16_t, char16_t>& replacements) {
    int seen = 0;
    for (qsizetype index = 0; index < length; ++index) {
        if (line[index] != '<') {
            continue;
        }
        qsizetype end = index + 1;
        while (end < length && line[end] != '>') {
            ++end;
        }
        // Exactly four digits put the closing bracket five places after the opening one; longer
        // destinations, such as surrogate pairs, are left alone. With `skip` 1 and a table from
        // 2F08 to 4EBA, "<0012> <2F08>" becomes "<0012> <4EBA>": the first group is counted but
        // not touched.
        if (seen++ >= skip && end < length && end - index == 5) {
            int code = 0;
            bool hex = true;
            for (qsizetype digit = index + 1; digit < end && hex; ++digit) {
                const int value = hexValue(line[digit]);
                // A character that is no hex digit ends the loop, and the spoilt `code` is then
                // never looked up.
                hex = value >= 0;
                code = code * 16 + value;
            }
            const auto found =
                hex ? replacements.constFind(static_cast<char16_t>(code)) : replacements.constEnd();
            if (found != replacements.constEnd()) {
                writeHex(line + index + 1, found.value());
            }
        }
        index = end;
    }
}

// Rewrites the lines between each `begin` and `end` keyword of a map.
void replaceInSections(QByteArray& pdf, QByteArrayView begin, QByteArrayView end, int skip,
                       const QHash<char16_t, char16_t>& replacements) {
    qsizetype from = 0;
    while ((from = pdf.indexOf(begin, from)) >= 0) {
        // A section without its end keyword has no known extent, so the rest is left as it is.
        const qsizetype stop = pdf.indexOf(end, from);
        if (stop < 0) {
            return;
        }
        // Starts at the line break after the keyword; each round then handles the text between two
        // breaks, the last one cut off at the end keyword.
        qsizetype line = pdf.indexOf('\n', from);
        while (line >= 0 && line < stop) {
            qsizetype next = pdf.indexOf('\n', line + 1);
            if (next < 0 || next > stop) {
                next = stop;
            }
            replaceOnLine(pdf.data() + line + 1, next - line - 1, skip, replacements);
            line = next;
        }
        from = stop + end.size();
    }
}

} // namespace

QHash<char16_t, char16_t> PdfUnicodeMap::ideographsOfRadicals(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    QHash<char16_t, char16_t> replacements;
    if (!raw.isValid()) {
        return replacements;
    }
    const QList<quint32> radicalGlyphs =
        raw.glyphIndexesForString(codeRange(firstRadical, lastRadical));
    QHash<quint32, char16_t> radicalOfGlyph;
    for (qsizetype index = 0; index < radicalGlyphs.size(); ++index) {
        // Glyph 0 means the font lacks the character. Were it kept, every missing radical would
        // seem to share a glyph with every missing ideograph.
        if (radicalGlyphs.at(index) != 0) {
            radicalOfGlyph.insert(radicalGlyphs.at(index),
                                  static_cast<char16_t>(firstRadical + index));
        }
    }
    const QList<quint32> ideographGlyphs =
        raw.glyphIndexesForString(codeRange(firstIdeograph, lastIdeograph));
    // Neither range holds surrogates, so there is one glyph per character and the position gives
    // the code back: position 0xBA is U+4EBA.
    for (qsizetype index = 0; index < ideographGlyphs.size(); ++index) {
        const auto radical = radicalOfGlyph.constFind(ideographGlyphs.at(index));
        // Ideographs come in ascending order, so the lowest one wins when several share the
        // radical's glyph.
        if (radical != radicalOfGlyph.constEnd() && !replacements.contains(radical.value())) {
            replacements.insert(radical.value(), static_cast<char16_t>(firstIdeograph + index));
        }
    }
    return replacements;
}

void PdfUnicodeMap::replaceCodePoints(QByteArray& pdf,
                                      const QHash<char16_t, char16_t>& replacements) {
    if (replacements.isEmpty()) {
        return;
    }
    // A range line reads "<first> <last> <text>" or "<first> <last> [<text> …]"; a character
    // line "<code> <text>".
    replaceInSections(pdf, "beginbfrange", "endbfrange", 2, replacements);
    replaceInSections(pdf, "beginbfchar", "endbfchar", 1, replacements);
}

} // namespace veyra
