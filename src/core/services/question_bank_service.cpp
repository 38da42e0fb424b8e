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
#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>
#include <utility>

namespace veyra {

namespace {

// One scope's answer once the response thread has read it: sorted, refused, or failed
// unexpectedly, and the body it was read from. Freed on the response thread, which allocated it,
// but for the body, whose storage the window's thread takes back for a later answer.
struct ReadScope {
    std::optional<SortedScopeResponse> response;
    std::optional<QString> refusal;
    std::exception_ptr unexpected;
    QByteArray body;
};

// A scope handed on to the bank thread: the end of its job there, and its answer (null when no
// answer arrived) with the end of reading it.
struct QueuedScope {
    QFuture<void> added;
    std::shared_ptr<ReadScope> read;
    QFuture<void> reading;
};

// Storage of answers the reload is done with, for the next answers to be read into: a large
// answer would otherwise fill fresh memory every time.
class AnswerStorage {
public:
    void giveBack(QueuedScope& scope) {
        // Waiting on a finished job also makes what it wrote visible here.
        if (scope.read && scope.reading.isFinished()) {
            scope.reading.waitForFinished();
            _spare.push_back(std::exchange(scope.read->body, QByteArray()));
        }
    }
    // The largest spare storage, or none.
    QByteArray take() {
        if (_spare.empty()) {
            return {};
        }
        const auto largest = std::max_element(
            _spare.begin(), _spare.end(),
            [](const QByteArray& a, const QByteArray& b) { return a.capacity() < b.capacity(); });
        QByteArray storage = std::move(*largest);
        _spare.erase(largest);
        return storage;
    }

private:
    std::vector<QByteArray> _spare;
};

// Hands one scope on: its answer to the response thread, then the scope to the bank thread.
QueuedScope queueScope(QThreadPool& responseThread, QThreadPool& bankThread,
                       const std::shared_ptr<QuestionBankReload>& reload, const QString& scopeId,
                       const QString& title, std::optional<QByteArray> body,
                       std::optional<QString> requestFailure) {
    std::shared_ptr<ReadScope> read;
    QFuture<void> reading;
    if (body) {
        read = std::make_shared<ReadScope>();
        reading = runInBackground(responseThread, [read, body = std::move(*body)]() mutable {
            read->body = std::move(body);
            try {
                Json response = readQuestionBankByScopeBody(read->body);
                read->response.emplace(std::make_unique<const Json>(std::move(response)));
            } catch (const ByScopeApiException& refused) {
                read->refusal = refused.message();
            } catch (...) {
                read->unexpected = std::current_exception();
            }
        });
    }
    // The bank thread waits for the answer it adds: it has nothing else to do meanwhile, and
    // the scopes reach it in selection order.
    QFuture<void> added = runInBackground(
        bankThread, [reload, scopeId, title, read, reading, requestFailure]() mutable {
            if (!reload->scopeNumber(scopeId, title)) {
                return;
            }
            if (!read) {
                reload->addScopeFailure(title, requestFailure.value_or(QString()));
                return;
            }
            reading.waitForFinished();
            if (read->unexpected) {
                std::rethrow_exception(read->unexpected);
            }
            if (read->refusal) {
                reload->addScopeFailure(title, *read->refusal);
            } else {
                reload->addSortedScope(scopeId, title, read->response->sorted);
            }
        });
    return {std::move(added), std::move(read), std::move(reading)};
}

// Frees an answer on the thread that read it, which keeps the bank thread out of the allocator
// arena that the next answers are read into.
QFuture<void> release(QThreadPool& responseThread, std::shared_ptr<ReadScope> read) {
    return runInBackground(responseThread, [read = std::move(read)] {});
}

QString failureDescription(const std::exception& failure) {
    const QString description = QString::fromUtf8(failure.what());
    return description.isEmpty() ? QStringLiteral("题库加载失败") : description;
}

} // namespace

QuestionBankService::QuestionBankService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {
    _bankThread.setMaxThreadCount(1);
    _responseThread.setMaxThreadCount(1);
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

    // Each answer is decoded and sorted by subject on the response thread, then filtered and
    // parsed on the bank thread, where the bank is indexed too, while the next answers arrive:
    // a large bank neither freezes the window nor waits for the network twice. The scopes still
    // take effect one after the other in selection order; the jobs share the reload state, which
    // outlives the service.
    const auto reload = std::make_shared<QuestionBankReload>();
    // What the last background job of the reload hands back.
    const auto loaded = std::make_shared<std::optional<QuestionBankReloadResult>>();
    std::optional<QString> failure;
    // The request of the next scope goes out as soon as an answer has arrived, so that the
    // server prepares and sends it meanwhile.
    std::optional<QCoro::Task<QByteArray>> request;
    // Ends of the jobs that free answers.
    QList<QFuture<void>> releases;
    try {
        // The scopes handed on, oldest first. At most three wait or run at a time: one being
        // read, one being added, one arrived; more would hold more answers without making the
        // reload any faster.
        std::deque<QueuedScope> queued;
        AnswerStorage answerStorage;
        const auto releaseFinished = [&] {
            while (!queued.empty() && queued.front().added.isFinished()) {
                answerStorage.giveBack(queued.front());
                // Without the service its threads are gone, and the answer is freed here.
                if (queued.front().read && self) {
                    releases.append(release(_responseThread, std::move(queued.front().read)));
                }
                queued.pop_front();
            }
        };
        QStringList titles;
        for (const QString& scopeId : scopeIds) {
            titles.append(findExamScopeTitle(scopeId).value_or(scopeId));
        }
        const auto startRequest = [&](qsizetype index) -> std::optional<QCoro::Task<QByteArray>> {
            if (index >= scopeIds.size()) {
                return std::nullopt;
            }
            const std::optional<qint64> number = parseIntText(scopeIds[index]);
            if (!number) {
                return std::nullopt;
            }
            return fetchQuestionBankByScopeBody(credentials->username, credentials->password,
                                                *number, titles[index], answerStorage.take());
        };
        request = startRequest(0);
        for (qsizetype index = 0; index < scopeIds.size(); ++index) {
            std::optional<QByteArray> body;
            std::optional<QString> requestFailure;
            if (request) {
                QCoro::Task<QByteArray> current = std::move(*request);
                request.reset();
                releaseFinished();
                try {
                    body = co_await std::move(current);
                } catch (const ByScopeApiException& refused) {
                    requestFailure = refused.message();
                }
            }
            if (self) {
                request = startRequest(index + 1);
            }
            if (queued.size() == 3) {
                const QFuture<void> oldest = queued.front().added;
                co_await oldest;
            }
            releaseFinished();
            if (!self) {
                break;
            }
            queued.push_back(queueScope(_responseThread, _bankThread, reload, scopeIds[index],
                                        titles[index], std::move(body), std::move(requestFailure)));
        }
        while (!queued.empty()) {
            const QFuture<void> oldest = queued.front().added;
            co_await oldest;
            releaseFinished();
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
    // The reload ends once its answers are freed.
    for (const QFuture<void>& freeing : std::as_const(releases)) {
        co_await freeing;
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

QuestionList QuestionBankService::flaggedQuestions(const QStringList& flaggedIds,
                                                   TrainingSubject subject) const {
    return questionsInIdOrder(_bank, flaggedIds, subject, _selectedScopeIds());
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
