/*
 * Runs one pass through a fixed list of practice questions: selecting options, storing answers,
 * moving between questions and starting over. Answers and position live in the progress service,
 * keyed by mode and subject, while this object holds just the question shown, its selection and a
 * pending automatic advance. A tap or confirm goes through submitAnswer to the service; after a
 * stored answer, a timer moves on to the next question, or the last question asks for completion.
 * Moves share _goToQuestion, which reloads the selection from the stored record and saves the
 * position. restoreSession takes up the stored position, and after close the answering and moving
 * operations do nothing.
 */
#include "services/practice_session_state.h"

#include "data/question_from_json.h"
#include "services/answer_judging.h"
#include "services/answer_letters.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "services/question_flag_service.h"
#include "services/review_schedule_service.h"
#include "utils/percent_text.h"

#include <QDebug>
#include <algorithm>

namespace veyra {

namespace {

QStringList idsOf(const QuestionList& questions) {
    QStringList ids;
    ids.reserve(questions.size());
    for (qsizetype index = 0; index < questions.size(); ++index) {
        ids.append(questions.at(index).id());
    }
    return ids;
}

// Repeated ids collapse to one entry, which lets counts() test membership and count a question
// once even when the list holds it twice.
QSet<QString> distinct(const QStringList& ids) {
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// For these types tapOption toggles keys and waits for a confirm; for the others a tap replaces
// the selection and submits at once.
bool isMultiSelect(QuestionType type) {
    return type == QuestionType::multiple || type == QuestionType::indefinite;
}

// The text of an option line after its letter: "A. 正确" gives "正确"; a bare line is its own text.
QStringView optionBody(const QString& line, const QString& key) {
    QStringView view = QStringView(line).trimmed();
    // The letter is cut only when it matches the key and a character that is neither letter nor
    // digit follows. With key "A", "A. 正确" loses two characters, but "Apple" stays whole because
    // "p" is a letter.
    if (key.size() == 1 && key[0].isLetter() && view.size() >= 2 && view[0].toUpper() == key[0] &&
        !view[1].isLetterOrNumber()) {
        view = view.sliced(2).trimmed();
    }
    return view;
}

// Marks and the longer word count anywhere in the text, the short words only as the whole text. So
// "不对" is not taken for "对".
bool saysTrue(QStringView text) {
    return text.contains(u'✓') || text.contains(u'√') || text.contains(u"正确") || text == u"对" ||
           text == u"是" || text.compare(u"true", Qt::CaseInsensitive) == 0 ||
           text.compare(u"yes", Qt::CaseInsensitive) == 0;
}

bool saysFalse(QStringView text) {
    return text.contains(u'✕') || text.contains(u'×') || text.contains(u"错误") || text == u"错" ||
           text == u"否" || text.compare(u"false", Qt::CaseInsensitive) == 0 ||
           text.compare(u"no", Qt::CaseInsensitive) == 0;
}

// The true (`wanted`) or false option of a judge question, by what its text says; else by place,
// since judge options come true first.
int judgeOption(const QStringList& options, bool wanted) {
    for (qsizetype index = 0; index < options.size(); ++index) {
        const QString& line = options[index];
        const QStringView body = optionBody(line, questionOptionKey(line));
        // An option whose text says both true and false settles nothing and is passed over. If no
        // option matches, the result is 0 or 1 without regard to the list's size, so the caller
        // has to check the range.
        if (wanted ? saysTrue(body) && !saysFalse(body) : saysFalse(body) && !saysTrue(body)) {
            return static_cast<int>(index);
        }
    }
    return wanted ? 0 : 1;
}

} // namespace

// The base is the whole list, not the answered part: with 10 questions, 8 answered and 6 right,
// the figure comes from 6 of 10, so unanswered questions lower it.
QString PracticeCounts::accuracyText() const {
    return tenthsText(percentTenths(correct, total));
}

// The ids are built from the member _questions because the parameter has already been moved from.
// This relies on _questions, _paperIds and _distinctIds being declared in that order. The stored
// position and answer are not read here; restoreSession does that.
PracticeSessionState::PracticeSessionState(PracticeMode mode, TrainingSubject subject,
                                           QuestionList questions, QObject* parent)
    : QObject(parent), _progress(PracticeProgressService::instance()), _mode(mode),
      _subject(subject), _questions(std::move(questions)), _paperIds(idsOf(_questions)),
      _distinctIds(distinct(_paperIds)) {}

PracticeSessionState::~PracticeSessionState() {
    close();
}

PracticeSessionData PracticeSessionState::_session() const {
    return _progress.session(_mode, _subject);
}

PracticeCounts PracticeSessionState::counts() const {
    const PracticeSessionData session = _session();
    PracticeCounts counts;
    counts.total = questionCount();
    // Whichever is shorter is walked: the session's records or the list's ids. Both count each
    // question of the list with a record once.
    if (session.records.size() <= _distinctIds.size()) {
        // Records of questions outside this list can be in the same session, so each id is checked
        // against the list before it counts.
        for (const auto& [id, record] : session.records) {
            if (_distinctIds.contains(id)) {
                ++counts.answered;
                counts.correct += record.isCorrect() ? 1 : 0;
            }
        }
    } else {
        for (const QString& id : _distinctIds) {
            if (const auto record = session.records.value(id)) {
                ++counts.answered;
                counts.correct += record->isCorrect() ? 1 : 0;
            }
        }
    }
    counts.wrong = counts.answered - counts.correct;
    counts.unanswered = counts.total - counts.answered;
    return counts;
}

// Empty both for an index outside the list and for a question without a stored answer; callers
// cannot tell the two apart from the result.
std::optional<QuestionAnswerRecord> PracticeSessionState::recordAt(int index) const {
    if (index < 0 || index >= questionCount()) {
        return std::nullopt;
    }
    return _session().records.value(_paperIds.at(index));
}

AnswerCellState PracticeSessionState::cellState(const PracticeSessionData& session,
                                                const QString& questionId, bool isShown) {
    // A stored answer takes precedence over being shown: the current question appears as correct
    // or wrong once answered, and as current only before that.
    if (const auto record = session.records.value(questionId)) {
        return record->isCorrect() ? AnswerCellState::correct : AnswerCellState::wrong;
    }
    return isShown ? AnswerCellState::current : AnswerCellState::unanswered;
}

QStringList PracticeSessionState::optionKeys() const {
    return _questions.isEmpty() ? QStringList() : optionKeysOf(currentQuestion());
}

QStringList PracticeSessionState::correctKeys() const {
    return _questions.isEmpty() ? QStringList() : correctOptionKeys(currentQuestion());
}

bool PracticeSessionState::isOptionSelected(int optionIndex) const {
    const QStringList keys = optionKeys();
    return optionIndex >= 0 && optionIndex < keys.size() &&
           _selectedKeys.contains(keys.at(optionIndex));
}

QString PracticeSessionState::lettersFromKeys(const QStringList& keys) {
    return veyra::lettersFromKeys(keys);
}

bool PracticeSessionState::showsConfirm() const {
    if (_questions.isEmpty() || !isMultiSelect(currentQuestion().type())) {
        return false;
    }
    // Before submission the button shows even with nothing selected; submitAnswer ignores an empty
    // selection.
    return !_submitted || !_selectedKeys.isEmpty();
}

QString PracticeSessionState::confirmText() const {
    return _submitted ? QStringLiteral("确认修改") : QStringLiteral("确认答案");
}

QString PracticeSessionState::nextText() const {
    return isLastQuestion() ? QStringLiteral("完成") : QStringLiteral("下一题");
}

std::optional<int> PracticeSessionState::optionForKey(QChar key) const {
    if (_questions.isEmpty()) {
        return std::nullopt;
    }
    const Question question = currentQuestion();
    return optionForKey(question.options(), question.type(), key);
}

std::optional<int> PracticeSessionState::optionForKey(const QStringList& options, QuestionType type,
                                                      QChar key) {
    const QChar upper = key.toUpper();
    const bool letter = upper >= u'A' && upper <= u'Z';
    const bool digit = key >= u'1' && key <= u'9';
    if (!letter && !digit) {
        return std::nullopt;
    }
    std::optional<int> picked;
    // For judge questions A and 1 mean true, B and 2 mean false, wherever those options stand.
    // With options "A. 错误" and "B. 正确", pressing A picks index 1.
    if (type == QuestionType::judge && (upper == u'A' || key == u'1')) {
        picked = judgeOption(options, true);
    } else if (type == QuestionType::judge && (upper == u'B' || key == u'2')) {
        picked = judgeOption(options, false);
    } else if (letter) {
        for (qsizetype index = 0; index < options.size() && !picked; ++index) {
            if (questionOptionKey(options[index]) == QString(upper)) {
                picked = static_cast<int>(index);
            }
        }
        if (!picked) {
            // No option carries this letter, so it counts by place: C gives 2. The range check
            // below rejects it when the list has fewer than three options.
            picked = upper.unicode() - u'A';
        }
    } else {
        picked = key.unicode() - u'1';
    }
    if (*picked < 0 || *picked >= options.size()) {
        return std::nullopt;
    }
    return picked;
}

void PracticeSessionState::restoreSession() {
    // Works once per object. An empty list returns without setting _restored and emits nothing.
    if (_questions.isEmpty() || _restored) {
        return;
    }
    const int resume = _progress.resumeIndex(_mode, _paperIds, _subject);
    _currentIndex = std::clamp(resume, 0, questionCount() - 1);
    _restored = true;
    _applyQuestionState(_currentIndex);
    Q_EMIT questionShown(_currentIndex);
    Q_EMIT changed();
}

// Everything is cleared first so that nothing of the previous question's selection or result
// stays. A stored record then brings the question back as submitted; without one it is blank.
void PracticeSessionState::_applyQuestionState(int index) {
    _selectedKeys.clear();
    _submitted = false;
    _lastAnswerCorrect.reset();
    if (const auto record = _session().records.value(_paperIds.at(index))) {
        for (const QString& key : record->selectedKeys()) {
            if (!_selectedKeys.contains(key)) {
                _selectedKeys.append(key);
            }
        }
        _submitted = true;
        _lastAnswerCorrect = record->isCorrect();
    }
}

void PracticeSessionState::tapOption(int optionIndex) {
    if (!_open || _questions.isEmpty()) {
        return;
    }
    // This must come before submitAnswer, which refuses while an advance is pending. It is what
    // lets a second tap on a single-choice question replace the answer before the list moves on.
    cancelAutoNext();
    const QStringList keys = optionKeys();
    if (optionIndex < 0 || optionIndex >= keys.size()) {
        // The tap hit no option, but a pending advance may just have been cancelled, so listeners
        // are still told.
        Q_EMIT changed();
        return;
    }
    const QString& key = keys.at(optionIndex);
    if (isMultiSelect(currentQuestion().type())) {
        if (!_selectedKeys.removeOne(key)) {
            _selectedKeys.append(key);
        }
        // Changing a submitted selection reopens the question here only; the stored record keeps
        // the old answer until the new one is confirmed.
        if (_submitted) {
            _submitted = false;
            _lastAnswerCorrect.reset();
        }
        Q_EMIT changed();
        return;
    }
    _selectedKeys = QStringList{key};
    submitAnswer();
    if (!_submitted) {
        // Not stored: the question stays unanswered, showing what was tapped.
        Q_EMIT changed();
    }
}

void PracticeSessionState::submitAnswer() {
    if (!_open || _questions.isEmpty() || _selectedKeys.isEmpty() || _autoNextPending) {
        return;
    }
    const Question question = currentQuestion();
    const bool isCorrect = isAnswerCorrect(_selectedKeys, correctKeys());
    const bool isLast = isLastQuestion();
    try {
        _progress.recordAnswer(_currentIndex, isCorrect, _mode, question.id(), _selectedKeys,
                               _subject);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Recording an answer failed:" << failure.what();
        Q_EMIT storageFailed(QStringLiteral("作答未能保存，请重试"));
        return;
    }
    // recordAnswer emits answerRecorded before it returns, and a listener may close this object
    // meanwhile. The answer is stored by then, but no advance may be scheduled and no completion
    // requested.
    if (!_open) {
        return;
    }
    _submitted = true;
    _lastAnswerCorrect = isCorrect;
    if (isLast) {
        _autoNextPending = false;
        Q_EMIT changed();
        Q_EMIT completionRequested();
        return;
    }
    _scheduleAutoNext();
    Q_EMIT changed();
}

void PracticeSessionState::_scheduleAutoNext() {
    cancelAutoNext();
    _autoNextPending = true;
    // Taken after cancelAutoNext has raised the counter, so it names this schedule alone. If it is
    // 5 here, any later cancel makes the counter 6 and a timeout carrying 5 does nothing.
    const quint64 generation = _autoNextGeneration;
    _autoNextTimer = std::make_unique<QTimer>();
    _autoNextTimer->setSingleShot(true);
    _autoNextTimer->setTimerType(Qt::PreciseTimer);
    connect(_autoNextTimer.get(), &QTimer::timeout, this, [this, generation] {
        if (_open && generation == _autoNextGeneration) {
            _runAutoNext(generation);
        }
    });
    _autoNextTimer->start(AppContext::current().limits().practiceAdvance);
}

void PracticeSessionState::_runAutoNext(quint64 generation) {
    if (!_open || generation != _autoNextGeneration) {
        return;
    }
    _autoNextPending = false;
    // The timer has done its work; it goes once control is back in the event loop.
    if (_autoNextTimer) {
        _autoNextTimer.release()->deleteLater();
    }
    _goToQuestion(_currentIndex + 1);
    Q_EMIT changed();
}

void PracticeSessionState::cancelAutoNext() {
    ++_autoNextGeneration;
    if (_autoNextTimer) {
        _autoNextTimer->stop();
        // It may be the sender of the signal being handled: delete it from the event loop.
        _autoNextTimer.release()->deleteLater();
    }
    _autoNextPending = false;
}

// Callers must pass an index of zero or more: jumpTo checks its own, the others add one to the
// current index. An index past the end requests completion and leaves the shown question and
// stored position as they are.
void PracticeSessionState::_goToQuestion(int index) {
    if (!_open) {
        return;
    }
    if (index >= questionCount()) {
        Q_EMIT completionRequested();
        return;
    }
    _currentIndex = index;
    _applyQuestionState(index);
    try {
        _progress.saveCurrentIndex(index, _mode, _subject);
    } catch (const std::exception& failure) {
        // The question is shown all the same; only the place to resume from is not kept.
        qWarning().noquote() << "Saving the practice position failed:" << failure.what();
        Q_EMIT storageFailed(QStringLiteral("答题进度未能保存"));
    }
    Q_EMIT questionShown(index);
}

void PracticeSessionState::goNext() {
    if (!_open || _questions.isEmpty()) {
        return;
    }
    cancelAutoNext();
    if (isLastQuestion()) {
        Q_EMIT changed();
        Q_EMIT completionRequested();
        return;
    }
    _goToQuestion(_currentIndex + 1);
    Q_EMIT changed();
}

void PracticeSessionState::jumpTo(int index) {
    if (!_open || index < 0 || index >= questionCount()) {
        return;
    }
    cancelAutoNext();
    _goToQuestion(index);
    Q_EMIT changed();
}

void PracticeSessionState::stepBy(int delta) {
    // Computed in 64 bits so that a large delta cannot overflow. A step off either end, such as -1
    // from index 0, is ignored and leaves a pending advance running.
    const qint64 target = static_cast<qint64>(_currentIndex) + delta;
    if (target < 0 || target >= questionCount()) {
        return;
    }
    jumpTo(static_cast<int>(target));
}

// Empties the stored session and returns the list to practise next. This object keeps its own
// questions and index, so the caller has to take up the returned list. No value means the restart
// did not happen, whereas an empty list means there is nothing to practise.
std::optional<QuestionList> PracticeSessionState::redo() {
    if (!_open) {
        return std::nullopt;
    }
    cancelAutoNext();
    try {
        _progress.resetSession(_mode, _subject);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Starting the practice over failed:" << failure.what();
        Q_EMIT changed();
        Q_EMIT storageFailed(QStringLiteral("未能重新开始，请重试"));
        return std::nullopt;
    }
    // Shown as the emptied session has it, for when there is no new list to go to.
    if (!_questions.isEmpty()) {
        _applyQuestionState(_currentIndex);
    }
    Q_EMIT changed();
    const QuestionBankService& bank = QuestionBankService::instance();
    switch (_mode) {
    case PracticeMode::sequential:
        return bank.questionsForSubject(_subject);
    case PracticeMode::mockExam:
        return bank.mockExamQuestions(_subject);
    case PracticeMode::wrongBook:
        // The wrong set is read at this moment, so questions that have left the book since this
        // list was made are not in the new one.
        return bank.wrongQuestions(_progress.wrongIds(), _subject);
    case PracticeMode::flagged:
        return bank.flaggedQuestions(QuestionFlagService::instance().flaggedIds(), _subject);
    case PracticeMode::search:
        // A search's hits are practised again as they were found.
        return _questions;
    case PracticeMode::review:
        // What is due now: the questions answered since were moved on (or back to tomorrow), so
        // answering them again today cannot skip their intervals.
        return ReviewScheduleService::instance().dueQuestions(_subject);
    }
    return {};
}

// Can be called repeatedly, and the destructor calls it too. Nothing needs saving here, since
// answers and positions are written as they occur.
void PracticeSessionState::close() {
    if (!_open) {
        return;
    }
    cancelAutoNext();
    _open = false;
}

} // namespace veyra
