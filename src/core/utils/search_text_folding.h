#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace veyra {

// The form in which the question search compares texts, so that "Ａ" finds "a" and "（" finds
// "(": ASCII and the other letters of the Basic Multilingual Plane in lower case (where the
// lower case is one UTF-16 unit), the full-width forms U+FF01–U+FF5E as their ASCII
// counterparts and the ideographic space U+3000 as a space. Every UTF-16 unit folds to exactly
// one unit, so an offset into a folded text is the same offset into the original: that is what
// lets a hit found in the folded text be highlighted in the text as shown.

// One unit folded.
char16_t foldSearchUnit(char16_t unit);

// The text folded, unit by unit.
QString foldSearchText(QStringView text);

// Appends `text` folded to `folded`.
void appendFoldedSearchText(QStringView text, QString& folded);

// The words of a query, folded: the query split at white space (the client's text spaces,
// U+3000 among them), each word once, in the order first typed. No words for a query of white
// space only. No word contains white space.
QStringList searchQueryWords(QStringView query);

} // namespace veyra
