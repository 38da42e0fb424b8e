/*
 * Answers a query in three steps: it makes sure the index matches the loaded bank, splits the
 * query into words, and has the index look them up with the previous hits as a shortcut. The index
 * and those hits are kept between searches and go stale differently: the index with the bank, the
 * hits also with the notes and the scope selection.
 */
#include "services/question_search_service.h"

#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/question_bank_service.h"
#include "services/question_note_service.h"
#include "utils/search_text_folding.h"

namespace veyra {

QuestionSearchService::QuestionSearchService(AppContext& context) : _context(context) {
    // The hits are dropped before the listeners hear of the change, since a listener may search
    // again at once and must not narrow old hits.
    const auto changedUnderneath = [this] {
        _forgetLastSearch();
        notifyListeners();
    };
    QuestionBankService& bank = context.service<QuestionBankService>();
    connect(&bank, &Observable::changed, this, [this, &bank, changedUnderneath] {
        // The old bank's questions and texts go now, not at the next search.
        if (_index && &_index->bank().questions() != &bank.questions()) {
            _index.reset();
        }
        changedUnderneath();
    });
    connect(&context.service<QuestionNoteService>(), &Observable::changed, this, changedUnderneath);
    connect(&context.service<AppSettingsService>(), &Observable::changed, this, changedUnderneath);
}

QuestionSearchService::~QuestionSearchService() = default;

QuestionSearchService& QuestionSearchService::instance() {
    return AppContext::current().service<QuestionSearchService>();
}

void QuestionSearchService::prepare() {
    _currentIndex();
}

const QuestionSearchIndex& QuestionSearchService::_currentIndex() {
    const QuestionBank& bank = _context.service<QuestionBankService>().bank();
    // The index keeps its bank alive, so the same questions() object means the same bank.
    if (!_index || &_index->bank().questions() != &bank.questions()) {
        // Positions are places in one bank, so hits from the previous bank would point at other
        // questions.
        _forgetLastSearch();
        _index = std::make_unique<const QuestionSearchIndex>(bank);
    }
    return *_index;
}

void QuestionSearchService::_forgetLastSearch() {
    _last = {};
    _lastScopeIds.clear();
}

QuestionSearchResult QuestionSearchService::search(const QString& query) {
    const QuestionSearchIndex& index = _currentIndex();
    QuestionSearchResult result;
    result.questions = index.bank().questions();
    result.words = searchQueryWords(query);
    if (result.words.isEmpty()) {
        return result;
    }
    const QStringList scopeIds = _context.service<AppSettingsService>().selectedScopeIds();
    // If "contract" was found at positions 3, 8 and 20, typing on to "contract law" looks at just
    // those three. Hits found under another selection are not offered, because they lack the
    // questions of newly added scopes.
    result.positions =
        index.search(result.words, scopeIds, _context.service<QuestionNoteService>().notes(),
                     scopeIds == _lastScopeIds ? &_last : nullptr);
    _last = {result.words, result.positions};
    _lastScopeIds = scopeIds;
    return result;
}

} // namespace veyra
