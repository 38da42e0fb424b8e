#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>

namespace veyra {

// Mends how a PDF from QPdfWriter copies Chinese text. Its ToUnicode maps give each glyph the
// lowest code point that the font maps to it, and CJK fonts share the glyph of an ideograph
// with its radical: 人 and 页 copy out as the radicals ⼈ (U+2F08) and ⻚ (U+2EDA), which look
// the same but match nothing in a search. The maps are plain text in the file and every code
// point in them takes four hex digits, so putting the ideograph back in place of the radical
// keeps the file's length and its cross-reference table valid.
class PdfUnicodeMap {
public:
    // The radicals of `font` that share their glyph with an ideograph, and that ideograph.
    static QHash<char16_t, char16_t> ideographsOfRadicals(const QFont& font);

    // Rewrites the destination code points of every ToUnicode map in `pdf` with `replacements`.
    static void replaceCodePoints(QByteArray& pdf, const QHash<char16_t, char16_t>& replacements);
};

} // namespace veyra
