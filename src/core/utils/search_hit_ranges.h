#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

namespace veyra {

// A stretch of a text, in UTF-16 units.
struct SearchHitRange {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const SearchHitRange&, const SearchHitRange&) = default;
};

// Where the search words (folded, as searchQueryWords gives them) occur in `text`, compared as
// the search compares: every occurrence of every word, overlapping ones included, joined where
// they overlap or touch, in text order.
QList<SearchHitRange> searchHitRanges(QStringView text, const QStringList& words);

} // namespace veyra
