/*
 * Collects every word's hits in a folded copy of the text, sorts them by start and joins them in
 * one pass.
 */
#include "utils/search_hit_ranges.h"

#include "utils/search_text_folding.h"

#include <algorithm>

namespace veyra {

QList<SearchHitRange> searchHitRanges(QStringView text, const QStringList& words) {
    // Hits are returned as positions in this copy, so they fit `text` only while folding keeps
    // each unit's place.
    const QString folded = foldSearchText(text);
    QList<SearchHitRange> found;
    for (const QString& word : words) {
        if (word.isEmpty()) {
            continue;
        }
        // Advancing by one, not by the word's length, finds overlapping hits: "aa" in "aaa" gives
        // 0 and 1.
        for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) {
            found.append({at, word.size()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const SearchHitRange& a, const SearchHitRange& b) { return a.start < b.start; });
    QList<SearchHitRange> merged;
    for (const SearchHitRange& range : std::as_const(found)) {
        if (!merged.isEmpty() && range.start <= merged.last().start + merged.last().length) {
            SearchHitRange& last = merged.last();
            // A hit inside the last range must not shorten it: {1, 2} after {0, 5} leaves 5.
            last.length = std::max(last.length, range.start + range.length - last.start);
        } else {
            merged.append(range);
        }
    }
    return merged;
}

} // namespace veyra
