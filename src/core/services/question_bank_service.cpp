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

#include <QPointer>
#include <QSet>
#include <nlohmann/json.hpp>

namespace veyra {

namespace {

QString failureDescription(const std::exception& failure) {
    const QString description = QString::fromUtf8(failure.what());
    return description.isEmpty() ? QStringLiteral("题库加载失败") : description;
}

} // namespace

QuestionBankService::QuestionBankService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context) {}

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

    std::optional<QuestionBankReloadResult> result;
    std::optional<QString> failure;
    try {
        QuestionBankReload reload;
        for (const QString& scopeId : scopeIds) {
            const QString title = findExamScopeTitle(scopeId).value_or(scopeId);
            const std::optional<qint64> number = reload.scopeNumber(scopeId, title);
            if (!number) {
                continue;
            }
            std::optional<Json> response;
            std::optional<QString> requestFailure;
            try {
                response = co_await fetchQuestionBankByScope(credentials->username,
                                                             credentials->password, *number, title);
            } catch (const ByScopeApiException& refused) {
                requestFailure = refused.message();
            }
            if (!self) {
                co_return std::nullopt;
            }
            if (response) {
                reload.addScopeResponse(scopeId, title, *response);
            } else {
                reload.addScopeFailure(title, *requestFailure);
            }
        }
        result = reload.finish(scopeIds);
    } catch (const std::exception& unexpected) {
        failure = failureDescription(unexpected);
    }
    if (!self) {
        co_return std::nullopt;
    }
    if (result) {
        _bank = QuestionBank(std::move(result->questions));
        _loadedScopeIds = std::move(result->loadedScopeIds);
        _loadMessage = std::move(result->loadMessage);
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
