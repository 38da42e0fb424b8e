#pragma once

#include "models/question_search_result.h"
#include "services/question_search_index.h"
#include "utils/observable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace veyra {

class AppContext;

// The question search ("搜索题库") over the loaded bank: both subjects, the selected scopes,
// each question's stem, options, explanation and note. Keeps the bank's search index, built on
// the first search of a bank (or by prepare()), and the last search, which the next one only
// narrows down while the candidate types on.
//
// Reports changed() when what a search finds may have changed: the bank, the notes or the scope
// selection changed (each of those has already waited for its frame).
class QuestionSearchService : public Observable {
    Q_OBJECT

public:
    explicit QuestionSearchService(AppContext& context);
    ~QuestionSearchService() override;

    static QuestionSearchService& instance();

    // Builds the index of the bank as it is now, unless it is built already.
    void prepare();
    // The hits of `query`: its words (split at white space) must all occur, each anywhere in a
    // question's texts or note, compared without regard to case or to full and half width.
    // No words, no hits.
    QuestionSearchResult search(const QString& query);

private:
    const QuestionSearchIndex& _currentIndex();
    void _forgetLastSearch();

    AppContext& _context;
    std::unique_ptr<const QuestionSearchIndex> _index;
    // The last search, while the bank, the notes and the selection are as they were.
    QuestionSearchIndex::EarlierHits _last;
    QStringList _lastScopeIds;
};

} // namespace veyra
