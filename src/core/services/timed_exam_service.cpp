/*
 * Runs one timed exam at a time as a small state machine over an optional attempt and the paper it
 * belongs to. Changes to answers and flags are made on a copy, stored, and only then put in place
 * of the one in memory. Handing in goes through storing the ended attempt, filing its record and
 * clearing the current exam, so an interrupted sequence can be resumed from what is stored. init()
 * does that resuming and loads the history, and so has to run before the other calls are of use. A
 * timer, running only while an attempt is in progress, drives the automatic hand-in.
 */
#include "services/timed_exam_service.h"

#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <stdexcept>

namespace veyra {

using std::chrono::milliseconds;

namespace {

const QString choicesSubjectKey = QStringLiteral("timed_exam_choice_subject");
const QString choicesSubfieldKey = QStringLiteral("timed_exam_choice_subfield");
const QString choicesDurationKey = QStringLiteral("timed_exam_choice_duration_minutes");
const QString choicesPassKey = QStringLiteral("timed_exam_choice_pass_percent");

constexpr milliseconds tickInterval{500};

std::runtime_error savingFailed() {
    return std::runtime_error(QStringLiteral("作答未能保存，请重试").toStdString());
}

// A missing key reads as an empty text, which toInt() rejects, so a missing and a malformed number
// both give nothing and the caller keeps its default.
std::optional<int> storedNumber(const PreferencesStore& store, const QString& key) {
    bool ok = false;
    const int value = store.getString(key).value_or(QString()).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

const QList<int>& TimedExamChoices::durations() {
    static const QList<int> minutes = {60, 90, 120, 150, 180};
    return minutes;
}

// Only sets the timer up; _updateTicking() starts it once there is an attempt in progress. Nothing
// is read from storage here.
TimedExamService::TimedExamService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context), _store(context.preferences()),
      _files(context.dataDir() + QStringLiteral("/timed_exams")) {
    _ticker.setTimerType(Qt::PreciseTimer);
    _ticker.setInterval(tickInterval);
    connect(&_ticker, &QTimer::timeout, this, &TimedExamService::_onTick);
}

TimedExamService& TimedExamService::instance() {
    return AppContext::current().service<TimedExamService>();
}

ExamClockReading TimedExamService::_now() const {
    return _context.examClockNow();
}

void TimedExamService::init() {
    _attempt.reset();
    _paper = {};
    // Loaded before any hand-in below, because _file() prepends to this list and prunes the files
    // by it.
    _history = _files.summaries();
    std::optional<TimedExamAttempt> stored = _store.current();
    if (stored) {
        std::optional<TimedExamPaperContent> paper = _files.paper(stored->id());
        // Answers are addressed by position in the paper, so a file with a different number of
        // questions is as useless as none.
        if (paper && paper->questions.size() == stored->questionCount()) {
            _attempt = std::move(stored);
            _paper = std::move(*paper);
        } else {
            qWarning().noquote() << "The questions of the stored timed exam are missing;"
                                 << "it cannot be continued";
            _store.clearCurrent();
        }
    }
    if (_attempt && !_attempt->isInProgress()) {
        // Handed in, but the record was not filed before the application ended.
        try {
            // An attempt that was abandoned but not cleared also arrives here; it skips the filing
            // and is only removed.
            if (_attempt->state() == TimedExamState::handedIn) {
                _file(*_attempt);
            }
            _finish();
        } catch (const std::exception& failure) {
            qWarning().noquote() << "Filing the handed-in timed exam failed:" << failure.what();
        }
    } else if (_attempt && _attempt->isTimeUp(_now())) {
        try {
            _handIn(true);
            _notice = QStringLiteral("限时模考的时间已在离开期间用完，试卷已自动交卷，"
                                     "可在“考试记录”中查看成绩");
        } catch (const std::exception& failure) {
            qWarning().noquote() << "Handing in the timed exam at start failed:" << failure.what();
        }
    }
    // Runs after the hand-ins above have settled whether an attempt remains. One whose filing
    // failed is still in _attempt, so its questions are kept for another try; papers left over
    // from interrupted starts or finishes go.
    _files.removePapersExcept(_attempt ? _attempt->id() : QString());
    _resumeOffer = _attempt.has_value();
    _updateTicking();
}

// Each stored choice is checked by itself, so one bad value falls back to its default without
// losing the others. A stored duration of 100, for instance, is not among the offered ones and
// leaves 120, while a stored pass line of 70 is still used.
TimedExamChoices TimedExamService::rememberedChoices(TrainingSubject activeSubject) const {
    const PreferencesStore& store = _context.preferences();
    TimedExamChoices choices;
    const std::optional<QString> subject = store.getString(choicesSubjectKey);
    choices.subject =
        subject ? trainingSubjectFromName(*subject).value_or(activeSubject) : activeSubject;
    choices.subfieldId = store.getString(choicesSubfieldKey).value_or(QString());
    if (const auto duration = storedNumber(store, choicesDurationKey);
        duration && TimedExamChoices::durations().contains(*duration)) {
        choices.durationMinutes = *duration;
    }
    if (const auto pass = storedNumber(store, choicesPassKey); pass && *pass >= 1 && *pass <= 100) {
        choices.passPercent = *pass;
    }
    return choices;
}

// The numbers are written as decimal text because storedNumber() parses them back from text.
void TimedExamService::rememberChoices(const TimedExamChoices& choices) {
    PreferencesStore& store = _context.preferences();
    PreferencesStore::Batch batch(store);
    store.setString(choicesSubjectKey, trainingSubjectName(choices.subject));
    store.setString(choicesSubfieldKey, choices.subfieldId);
    store.setString(choicesDurationKey, QString::number(choices.durationMinutes));
    store.setString(choicesPassKey, QString::number(choices.passPercent));
    batch.commit();
}

milliseconds TimedExamService::remaining() const {
    return _attempt ? _attempt->remaining(_now()) : milliseconds(0);
}

// The stamp is in UTC, so a change of time zone or summer time does not disturb the order of the
// ids. The salt is padded to eight hex digits to keep all ids the same length: beef becomes
// 0000beef.
QString TimedExamService::_newAttemptId() const {
    // Sortable by start and unique enough for one candidate's attempts.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const quint32 salt = QRandomGenerator::global()->generate();
    return stamp + u'-' + QString::number(salt, 16).rightJustified(8, u'0');
}

bool TimedExamService::start(const TimedExamSetup& setup) {
    const QStringList selected = _context.service<AppSettingsService>().selectedScopeIds();
    const DrawnTimedExam drawn =
        drawTimedExam(_context.service<QuestionBankService>().bank(), selected, setup);
    QList<ExamScopeNode> subfields;
    // A one-subfield paper gets a table with that subfield alone, a whole-subject paper one with
    // the selected subfields. For a legal paper the list stays empty, as scoring draws up no such
    // table for it.
    if (setup.subject == TrainingSubject::professional) {
        subfields = setup.subfield ? QList<ExamScopeNode>{*setup.subfield}
                                   : collectSelectedSubfields(selected);
    }
    return startPaper(drawn, subfields);
}

// The members are assigned only after both writes have succeeded, so a failed start leaves no
// attempt in memory. A running attempt is refused before the empty draw is looked at, so false
// means only that there were no questions.
bool TimedExamService::startPaper(const DrawnTimedExam& drawn,
                                  const QList<ExamScopeNode>& subfields) {
    if (_attempt) {
        throw std::logic_error("a timed exam is already running");
    }
    if (drawn.questions.isEmpty()) {
        return false;
    }
    TimedExamPaperContent paper;
    paper.attemptId = _newAttemptId();
    paper.questions = QList<Question>(drawn.questions.begin(), drawn.questions.end());
    paper.subfields = subfields;
    TimedExamAttempt attempt(paper.attemptId, drawn.paper, _now());
    try {
        // The questions before the attempt: a stored attempt always finds its paper.
        _files.savePaper(paper);
        _store.saveCurrent(attempt);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Starting a timed exam failed:" << failure.what();
        // Either write may have failed; if it was the second, the paper file already exists and
        // would belong to no attempt.
        _files.removePaper(paper.attemptId);
        throw std::runtime_error(QStringLiteral("考试未能开始，请重试").toStdString());
    }
    _attempt = std::move(attempt);
    _paper = std::move(paper);
    _updateTicking();
    notifyListenersNextFrame();
    return true;
}

void TimedExamService::_saveAttempt(const TimedExamAttempt& attempt) {
    try {
        _store.saveCurrent(attempt);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Saving the timed exam failed:" << failure.what();
        throw savingFailed();
    }
}

// The one path for answers and flags. `change` works on a copy and returns false when nothing is
// to be kept, which skips both the write and the notification. If the save throws, the copy is
// dropped and the screen keeps showing what is stored. An attempt that has ended is left alone,
// even while it waits for its filing to be tried again.
void TimedExamService::_changeAttempt(
    const std::function<bool(TimedExamAttempt&, ExamClockReading)>& change) {
    if (!_attempt || !_attempt->isInProgress()) {
        return;
    }
    TimedExamAttempt changed = *_attempt;
    if (!change(changed, _now())) {
        return;
    }
    _saveAttempt(changed);
    _attempt = std::move(changed);
    notifyListenersNextFrame();
}

// The index is checked here because the question's type is read before _changeAttempt() is
// reached. The new keys follow from the current answer and the type; capturing them by reference
// is fine, since the lambda runs before this call returns.
void TimedExamService::tapOption(int index, const QString& key) {
    if (!_attempt || index < 0 || index >= _paper.questions.size()) {
        return;
    }
    const QStringList keys = TimedExamAttempt::keysAfterTap(_paper.questions.at(index).type(),
                                                            _attempt->answerAt(index), key);
    _changeAttempt([index, &keys](TimedExamAttempt& attempt, ExamClockReading now) {
        return attempt.setAnswer(index, keys, now);
    });
}

void TimedExamService::setFlagged(int index, bool flagged) {
    _changeAttempt([index, flagged](TimedExamAttempt& attempt, ExamClockReading now) {
        return attempt.setFlagged(index, flagged, now);
    });
}

TimedExamRecord TimedExamService::handIn() {
    return _handIn(false);
}

// Shared by the button, the clock and the start-up check; `automatic` only travels on to the
// signal. It can be called again after a failed filing: the attempt is then already handed in, and
// the sequence goes on to file it.
TimedExamRecord TimedExamService::_handIn(bool automatic) {
    if (!_attempt) {
        throw std::logic_error("no timed exam to hand in");
    }
    TimedExamAttempt ended = *_attempt;
    // Nothing when a hand-in whose filing failed is tried again.
    ended.handIn(_now());
    // The hand-in itself is stored first; filing it is finished at the next start if the
    // application ends before it is.
    _saveAttempt(ended);
    // Memory follows the store before filing starts. If _file() throws, the attempt stays here as
    // handed in, with its paper, ready for the next try.
    _attempt = std::move(ended);
    TimedExamRecord record = _file(*_attempt);
    _finish();
    // Sent after _finish(), so a directly connected slot finds no attempt running and the new
    // record already in the history.
    Q_EMIT handedIn(record.summary.id, automatic);
    return record;
}

// Builds and saves the record, then updates the wrong-question book and the history. It reads
// _paper, so it must run before _finish() empties it. Saving comes first: if that fails, neither
// the book nor the history has been touched.
TimedExamRecord TimedExamService::_file(const TimedExamAttempt& handedIn) {
    TimedExamReview review{handedIn, _paper.questions, {}};
    const TimedExamScore score = scoreTimedExam(handedIn, _paper.questions, _paper.subfields);
    review.bySubfield = score.bySubfield;
    TimedExamRecord record{summarizeTimedExam(handedIn, score), std::move(review)};
    try {
        _files.saveRecord(record);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Filing the timed exam failed:" << failure.what();
        throw std::runtime_error(QStringLiteral("成绩未能保存，请重试").toStdString());
    }
    // Only answered questions are collected, although the score counts blanks as wrong too. With 7
    // right, 1 wrong and 2 blank answers the tally is 7 of 10, but a single id goes to the book.
    QStringList wrongIds;
    for (qsizetype index = 0; index < _paper.questions.size(); ++index) {
        if (handedIn.isAnswered(static_cast<int>(index)) && !score.correctAt.at(index)) {
            wrongIds.append(_paper.questions.at(index).id());
        }
    }
    _context.service<PracticeProgressService>().addWrongIds(wrongIds);
    // A repeated filing of the same attempt replaces its entry instead of listing it twice.
    _history.removeIf(
        [&record](const TimedExamSummary& summary) { return summary.id == record.summary.id; });
    _history.prepend(record.summary);
    // prune() gets the list with the new entry and before it is shortened; the cut to
    // keptSummaries follows.
    _files.prune(_history);
    _history = _history.mid(0, TimedExamFiles::keptSummaries);
    return record;
}

// Clears the stored attempt before its questions, the reverse of startPaper(). If the application
// ends between the two, only a paper without an attempt remains, which init() removes. The id is
// copied first because it is still needed for the file.
void TimedExamService::_finish() {
    const QString id = _attempt ? _attempt->id() : QString();
    _store.clearCurrent();
    _files.removePaper(id);
    _attempt.reset();
    _paper = {};
    _updateTicking();
    notifyListenersNextFrame();
}

void TimedExamService::abandon() {
    if (!_attempt) {
        return;
    }
    // The abandoned state is stored before anything is cleared. If the application ends in
    // between, the next init() sees an attempt that is no longer in progress and clears it without
    // filing a record.
    TimedExamAttempt abandoned = *_attempt;
    abandoned.abandon(_now());
    _saveAttempt(abandoned);
    _attempt = std::move(abandoned);
    _finish();
}

// An attempt still held after its hand-in counts as due as well: its filing failed, and this call
// tries it again. Storage failures pass through to the caller.
bool TimedExamService::checkTime() {
    if (!_attempt || (_attempt->isInProgress() && !_attempt->isTimeUp(_now()))) {
        return false;
    }
    _handIn(true);
    return true;
}

// The history decides whether a record exists; the review is looked up in the files on each call
// and may be absent for an older paper.
std::optional<TimedExamRecord> TimedExamService::record(const QString& id) const {
    for (const TimedExamSummary& summary : _history) {
        if (summary.id == id) {
            return TimedExamRecord{summary, _files.review(id)};
        }
    }
    return std::nullopt;
}

// An unknown id touches no file and sends no notification.
void TimedExamService::deleteRecord(const QString& id) {
    const qsizetype removed =
        _history.removeIf([&id](const TimedExamSummary& summary) { return summary.id == id; });
    if (removed == 0) {
        return;
    }
    _files.removeRecord(id);
    notifyListenersNextFrame();
}

std::optional<QString> TimedExamService::takeNotice() {
    return std::exchange(_notice, std::nullopt);
}

bool TimedExamService::takeResumeOffer() {
    // The flag is cleared before the attempt is looked at, so the offer is used up even when the
    // attempt is already gone and cannot reappear for an exam started later.
    return std::exchange(_resumeOffer, false) && hasAttempt();
}

// To be called after each change that starts or ends an attempt. A running timer is not started
// again, since that would begin its interval anew.
void TimedExamService::_updateTicking() {
    if (_attempt && _attempt->isInProgress()) {
        if (!_ticker.isActive()) {
            _ticker.start();
        }
    } else {
        _ticker.stop();
    }
}

// Called by the timer, so a failure is logged here and not thrown into the event loop. After a
// successful hand-in there is no tick, as handedIn has been sent; after a failed one the tick
// still goes out.
void TimedExamService::_onTick() {
    try {
        if (checkTime()) {
            return;
        }
    } catch (const std::exception& failure) {
        // Tried again at the next tick; the attempt stays as it was.
        qWarning().noquote() << "Handing in at the end of the time failed:" << failure.what();
    }
    Q_EMIT tick();
}

} // namespace veyra
