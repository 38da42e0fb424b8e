#include "services/question_bank_service.h"

#include "data/exam_scope_tree.h"
#include "models/credentials.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_loading.h"
#include "utils/background_job.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

namespace veyra {

namespace {

// A scope handed to the bank thread, and the end of its job.
struct QueuedScope {
    QFuture<void> job;
    std::shared_ptr<const SortedScopeResponse> scope;
};

// One scope's step on the bank thread: its questions, or the line of its failure. Every line of
// the summary is added there, so that the lines keep the selection order whichever step a scope
// fails at.
std::function<void()> addScopeStep(std::shared_ptr<QuestionBankReload> reload, QString scopeId,
                                   QString title, std::shared_ptr<const SortedScopeResponse> scope,
                                   std::optional<QString> requestFailure) {
    return [reload = std::move(reload), scopeId = std::move(scopeId), title = std::move(title),
            scope = std::move(scope), requestFailure = std::move(requestFailure)] {
        if (!reload->scopeNumber(scopeId, title)) {
            return;
        }
        if (scope) {
            reload->addSortedScope(scopeId, title, scope->sorted);
        } else {
            reload->addScopeFailure(title, requestFailure.value_or(QString()));
        }
    };
}

QString failureDescription(const std::exception& failure) {
    const QString description = QString::fromUtf8(failure.what());
    return description.isEmpty() ? QStringLiteral("题库加载失败") : description;
}

} // namespace

QuestionBankService::QuestionBankService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {
    _bankThread.setMaxThreadCount(1);
}

QuestionBankService::~QuestionBankService() = default;

QuestionBankService& QuestionBankService::instance() {
    return AppContext::current().service<QuestionBankService>();
}

QCoro::Task<std::optional<QString>> QuestionBankService::reloadForCurrentScopes() {
    _loadedScopeIds.clear();
    _inFlightReload.reset();
    _inFlightReload = ++_reloadSerial;
    // A test context may destroy the service while a reload waits for the server.
    const QPointer<QuestionBankService> self(this);
    std::optional<QString> message = co_await _reloadForCurrentScopesImpl();
    if (self) {
        _inFlightReload.reset();
    }
    co_return message;
}

QCoro::Task<std::optional<QString>> QuestionBankService::_reloadForCurrentScopesImpl() {
    const QPointer<QuestionBankService> self(this);
    const QStringList scopeIds = _selectedScopeIds();
    if (scopeIds.isEmpty()) {
        _bank = QuestionBank();
        _loadedScopeIds.clear();
        notifyListenersNextFrame();
        co_return std::nullopt;
    }
    const std::optional<Credentials> credentials =
        _context.service<AuthService>().credentialsForApi();
    if (!credentials) {
        _loadMessage = QStringLiteral("请先登录");
        notifyListenersNextFrame();
        co_return std::optional<QString>(_loadMessage);
    }
    _isLoading = true;
    _loadMessage.reset();
    notifyListenersNextFrame();

    // Filtering and parsing one scope's response runs on the bank thread while the next scope
    // is fetched and sorted, and the bank is indexed there too, so a large bank neither freezes
    // the window nor waits for the network twice. The steps still take effect one scope after
    // the other in selection order; the jobs share the reload state, which outlives the service.
    const auto reload = std::make_shared<QuestionBankReload>();
    // What the last background job of the reload hands back.
    const auto loaded = std::make_shared<std::optional<QuestionBankReloadResult>>();
    std::optional<QString> failure;
    // The request of the scope after the one being sorted goes out before the sorting, so that
    // the server prepares and sends it meanwhile.
    std::optional<QCoro::Task<Json>> request;
    try {
        // The sorted scopes given to the bank thread, oldest first, each with the end of its
        // job. A scope's memory is freed here, on the thread that allocated it (which keeps the
        // bank thread out of the allocator arena that the next response is parsed into), and
        // preferably while the next request is on its way. At most two wait or run at a time:
        // one more would hold one more response without making the reload any faster.
        std::deque<QueuedScope> queued;
        const auto releaseFinished = [&queued] {
            while (!queued.empty() && queued.front().job.isFinished()) {
                queued.pop_front();
            }
        };
        QStringList titles;
        for (const QString& scopeId : scopeIds) {
            titles.append(findExamScopeTitle(scopeId).value_or(scopeId));
        }
        const auto startRequest = [&](qsizetype index) -> std::optional<QCoro::Task<Json>> {
            if (index >= scopeIds.size()) {
                return std::nullopt;
            }
            const std::optional<qint64> number = parseIntText(scopeIds[index]);
            if (!number) {
                return std::nullopt;
            }
            return fetchQuestionBankByScope(credentials->username, credentials->password, *number,
                                            titles[index]);
        };
        request = startRequest(0);
        for (qsizetype index = 0; index < scopeIds.size(); ++index) {
            const QString& scopeId = scopeIds[index];
            const QString& title = titles[index];
            std::optional<Json> fetched;
            std::optional<QString> requestFailure;
            if (request) {
                QCoro::Task<Json> current = std::move(*request);
                request.reset();
                releaseFinished();
                try {
                    fetched = co_await std::move(current);
                } catch (const ByScopeApiException& refused) {
                    requestFailure = refused.message();
                }
            }
            if (self) {
                request = startRequest(index + 1);
            }
            // Sorting needs nothing of the scopes before, and the response is still in the
            // processor's cache here.
            const std::shared_ptr<const SortedScopeResponse> scope =
                fetched ? std::make_shared<const SortedScopeResponse>(
                              std::make_unique<const Json>(std::move(*fetched)))
                        : nullptr;
            fetched.reset();
            if (queued.size() == 2) {
                const QFuture<void> oldest = queued.front().job;
                co_await oldest;
            }
            releaseFinished();
            if (!self) {
                break;
            }
            queued.push_back(
                {runInBackground(_bankThread, addScopeStep(reload, scopeId, title, scope,
                                                           std::move(requestFailure))),
                 scope});
        }
        while (!queued.empty()) {
            const QFuture<void> oldest = queued.front().job;
            co_await oldest;
            queued.pop_front();
        }
        if (self) {
            // Awaited as a named future: GCC 12 may destroy a temporary of a co_await
            // expression twice.
            const QFuture<void> finishing = runInBackground(
                _bankThread, [reload, loaded, scopeIds] { *loaded = reload->finish(scopeIds); });
            co_await finishing;
        }
    } catch (const std::exception& unexpected) {
        failure = failureDescription(unexpected);
    }
    // A request sent ahead for a scope the reload no longer reaches still runs to its end, which
    // its reply needs; what it brings counts for nothing.
    if (request) {
        try {
            co_await std::move(*request);
        } catch (const std::exception&) {
        }
        request.reset();
    }
    if (!self) {
        co_return std::nullopt;
    }
    if (loaded->has_value()) {
        _bank = std::move((*loaded)->bank);
        _loadedScopeIds = std::move((*loaded)->loadedScopeIds);
        _loadMessage = std::move((*loaded)->loadMessage);
    } else {
        _loadMessage = failure;
    }
    _isLoading = false;
    notifyListenersNextFrame();
    // A copy: QCoro's promise moves from any lvalue handed to co_return, which would empty the
    // member.
    co_return std::optional<QString>(_loadMessage);
}

void QuestionBankService::clear() {
    _bank = QuestionBank();
    _loadedScopeIds.clear();
    _loadMessage.reset();
    _inFlightReload.reset();
    _isLoading = false;
    notifyListenersNextFrame();
}

void QuestionBankService::attachScopeListener() {
    if (_scopeListenerAttached) {
        return;
    }
    _scopeListenerAttached = true;
    QObject::disconnect(_scopeConnection);
    _scopeConnection = connect(&_context.service<AppSettingsService>(), &Observable::changed, this,
                               &QuestionBankService::_onScopeChanged);
}

void QuestionBankService::detachScopeListener() {
    if (!_scopeListenerAttached) {
        return;
    }
    _scopeListenerAttached = false;
    QObject::disconnect(_scopeConnection);
}

void QuestionBankService::_onScopeChanged() {
    if (_scopeCheckScheduled) {
        return;
    }
    _scopeCheckScheduled = true;
    _context.frames().addPostFrameCallback([self = QPointer<QuestionBankService>(this)] {
        if (self) {
            self->_checkScopeSelection();
        }
    });
}

void QuestionBankService::_checkScopeSelection() {
    _scopeCheckScheduled = false;
    const QStringList selected = _selectedScopeIds();
    if (selected.isEmpty()) {
        _bank = QuestionBank();
        _loadedScopeIds.clear();
        _loadMessage.reset();
        notifyListenersNextFrame();
        return;
    }
    if (!_setEquals(selected, _loadedScopeIds)) {
        // Not awaited: the reload reports through the service's state and notifications.
        QCoro::Task<std::optional<QString>> reload = reloadForCurrentScopes();
    }
}

bool QuestionBankService::_setEquals(const QStringList& left, const QStringList& right) {
    if (left.size() != right.size()) {
        return false;
    }
    const QSet<QString> rightSet(right.cbegin(), right.cend());
    for (const QString& id : left) {
        if (!rightSet.contains(id)) {
            return false;
        }
    }
    return true;
}

QStringList QuestionBankService::_selectedScopeIds() const {
    return _context.service<AppSettingsService>().selectedScopeIds();
}

QStringList QuestionBankService::_allowedScopeIds(const ExamScopeNode& subfield) const {
    return selectedLeafIdsUnderSubfield(subfield, _selectedScopeIds());
}

QuestionList QuestionBankService::questionsForSubject(TrainingSubject subject) const {
    return sequentialQuestions(_bank, subject, _selectedScopeIds());
}

QuestionList QuestionBankService::questionsForSubfield(TrainingSubject subject,
                                                       const ExamScopeNode& subfield) const {
    return sequentialQuestions(_bank, subject, _allowedScopeIds(subfield));
}

QuestionList QuestionBankService::mockExamQuestions(TrainingSubject subject) const {
    return mockExamPaper(_bank, subject, _selectedScopeIds());
}

QuestionList
QuestionBankService::mockExamQuestionsForSubfield(TrainingSubject subject,
                                                  const ExamScopeNode& subfield) const {
    return mockExamPaper(_bank, subject, _allowedScopeIds(subfield));
}

QuestionList QuestionBankService::wrongQuestions(const QStringList& wrongIds,
                                                 TrainingSubject subject) const {
    return wrongQuestionList(_bank, wrongIds, subject, _selectedScopeIds());
}

QuestionList QuestionBankService::wrongQuestionsForSubfield(const QStringList& wrongIds,
                                                            TrainingSubject subject,
                                                            const ExamScopeNode& subfield) const {
    return wrongQuestionList(_bank, wrongIds, subject, _allowedScopeIds(subfield));
}

int QuestionBankService::questionCountForSubfield(TrainingSubject subject,
                                                  const ExamScopeNode& subfield) const {
    return sequentialCount(_bank, subject, _allowedScopeIds(subfield));
}

int QuestionBankService::mockCountForSubfield(TrainingSubject subject,
                                              const ExamScopeNode& subfield) const {
    return mockExamCount(_bank, subject, _allowedScopeIds(subfield));
}

int QuestionBankService::wrongCountForSubfield(const QStringList& wrongIds, TrainingSubject subject,
                                               const ExamScopeNode& subfield) const {
    return wrongQuestionCount(_bank, wrongIds, subject, _allowedScopeIds(subfield));
}

QuestionBankStats QuestionBankService::statsForSelectedScope() const {
    return selectedScopeStats(_bank, _selectedScopeIds(),
                              [](const QString& id) { return findExamScopeTitle(id); });
}

} // namespace veyra
