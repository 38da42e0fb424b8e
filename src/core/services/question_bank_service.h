#pragma once

#include "models/question_models.h"
#include "services/question_bank.h"
#include "services/question_bank_selection.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

class AppContext;
class ExamScopeNode;

// The question bank of the user's scope selection: loaded scope by scope from the server,
// normalised, de-duplicated and split by subject; and the practice lists, mock papers and
// statistics drawn from it. Follows the selection through the settings service.
class QuestionBankService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    explicit QuestionBankService(AppContext& context);
    ~QuestionBankService() override;

    static QuestionBankService& instance();

    // Loads the bank for the current selection and completes with the load message. Server and
    // data failures end up in the message; the call itself does not fail on them. Every call
    // starts its own reload: of overlapping reloads the one that ends last decides the bank.
    QCoro::Task<std::optional<QString>> reloadForCurrentScopes();

    void clear();
    void attachScopeListener();
    void detachScopeListener();

    bool hasQuestions() const { return !_bank.isEmpty(); }
    const QList<Question>& questions() const { return _bank.questions(); }
    const QuestionBank& bank() const { return _bank; }
    bool isLoading() const { return _isLoading; }
    std::optional<QString> loadMessage() const { return _loadMessage; }
    QStringList loadedScopeIds() const { return _loadedScopeIds; }
    // The serial number of the reload started by reloadForCurrentScopes that is running, if any.
    std::optional<quint64> inFlightReload() const { return _inFlightReload; }
    bool scopeListenerAttached() const { return _scopeListenerAttached; }
    bool scopeCheckScheduled() const { return _scopeCheckScheduled; }

    // Lists, papers, counts and statistics over the questions of the selected scopes. Each call
    // reads the bank and the selection as they are now and returns new lists.
    QuestionList questionsForSubject(TrainingSubject subject) const;
    QuestionList questionsForSubfield(TrainingSubject subject, const ExamScopeNode& subfield) const;
    QuestionList mockExamQuestions(TrainingSubject subject) const;
    QuestionList mockExamQuestionsForSubfield(TrainingSubject subject,
                                              const ExamScopeNode& subfield) const;
    QuestionList wrongQuestions(const QStringList& wrongIds, TrainingSubject subject) const;
    QuestionList wrongQuestionsForSubfield(const QStringList& wrongIds, TrainingSubject subject,
                                           const ExamScopeNode& subfield) const;
    // The flagged questions of the subject in the selected scopes, in flagging order.
    QuestionList flaggedQuestions(const QStringList& flaggedIds, TrainingSubject subject) const;
    int questionCountForSubfield(TrainingSubject subject, const ExamScopeNode& subfield) const;
    int mockCountForSubfield(TrainingSubject subject, const ExamScopeNode& subfield) const;
    int wrongCountForSubfield(const QStringList& wrongIds, TrainingSubject subject,
                              const ExamScopeNode& subfield) const;
    QuestionBankStats statsForSelectedScope() const;

private:
    QCoro::Task<std::optional<QString>> _reloadForCurrentScopesImpl();
    void _onScopeChanged();
    void _checkScopeSelection();
    static bool _setEquals(const QStringList& left, const QStringList& right);
    QStringList _selectedScopeIds() const;
    QStringList _allowedScopeIds(const ExamScopeNode& subfield) const;

    AppContext& _context;
    QuestionBank _bank;
    bool _isLoading = false;
    std::optional<QString> _loadMessage;
    QStringList _loadedScopeIds;
    std::optional<quint64> _inFlightReload;
    quint64 _reloadSerial = 0;
    bool _scopeListenerAttached = false;
    bool _scopeCheckScheduled = false;
    QMetaObject::Connection _scopeConnection;
    // Runs the scopes of reloads one after the other, so that the bank of a reload is built on
    // one thread (and in one allocator arena) while the next answers are fetched and read.
    QThreadPool _bankThread;
    // Decodes and sorts the answers of reloads one after the other, and frees them: in an
    // allocator arena of their own, which they leave empty.
    QThreadPool _responseThread;
};

} // namespace veyra
