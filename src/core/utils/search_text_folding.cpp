/*
 * Folds UTF-16 text for searching by table lookup, so that stored texts and typed queries can be
 * compared unit for unit. The fold rules run once for each possible unit, filling a shared table
 * on first use, and the folding functions read that table. A query is split on its original text,
 * and each word is folded afterwards.
 */
#include "utils/search_text_folding.h"

#include "data/ecma_text.h"

#include <QChar>
#include <array>
#include <memory>

namespace veyra {

namespace {

constexpr char16_t fullWidthFirst = 0xFF01;
constexpr char16_t fullWidthLast = 0xFF5E;
constexpr char16_t fullWidthOffset = 0xFF01 - 0x21;
constexpr char16_t ideographicSpace = 0x3000;

char16_t computeFold(char16_t unit) {
    // U+FF21 becomes 0x41 here and goes on to the ASCII branch, which makes it 0x61, so full-width
    // capitals also end in lower case.
    if (unit >= fullWidthFirst && unit <= fullWidthLast) {
        unit = static_cast<char16_t>(unit - fullWidthOffset);
    } else if (unit == ideographicSpace) {
        return u' ';
    }
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    }
    if (QChar::isSurrogate(unit)) {
        return unit;
    }
    const char32_t lower = QChar::toLower(static_cast<char32_t>(unit));
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

// Every unit's fold, computed once: folding a whole bank then costs one load per unit.
using FoldTable = std::array<char16_t, 0x10000>;

const FoldTable& foldTable() {
    static const std::unique_ptr<const FoldTable> table = [] {
        auto built = std::make_unique<FoldTable>();
        // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
        // loop.
        for (size_t unit = 0; unit < built->size(); ++unit) {
            (*built)[unit] = computeFold(static_cast<char16_t>(unit));
        }
        return built;
    }();
    return *table;
}

} // namespace

char16_t foldSearchUnit(char16_t unit) {
    return foldTable()[unit];
}

void appendFoldedSearchText(QStringView text, QString& folded) {
    const FoldTable& table = foldTable();
    const qsizetype start = folded.size();
    folded.resize(start + text.size());
    // Taken after the resize, which may move the buffer; for the same reason `text` must not view
    // `folded` itself.
    char16_t* out = reinterpret_cast<char16_t*>(folded.data()) + start;
    for (const QChar unit : text) {
        *out++ = table[unit.unicode()];
    }
}

QString foldSearchText(QStringView text) {
    QString folded;
    appendFoldedSearchText(text, folded);
    return folded;
}

QStringList searchQueryWords(QStringView query) {
    QStringList words;
    qsizetype position = 0;
    while (position < query.size()) {
        while (position < query.size() && isTextSpace(query.at(position).unicode())) {
            ++position;
        }
        const qsizetype start = position;
        while (position < query.size() && !isTextSpace(query.at(position).unicode())) {
            ++position;
        }
        if (position > start) {
            const QString word = foldSearchText(query.sliced(start, position - start));
            // Compared after folding, so "Ab ＡB" gives the single word "ab".
            if (!words.contains(word)) {
                words.append(word);
            }
        }
    }
    return words;
}

} // namespace veyra
