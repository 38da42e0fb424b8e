#pragma once

#include "models/practice_records.h"
#include "models/question_list.h"
#include "models/question_models.h"

#include <QChar>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

namespace veyra {

class PracticeProgressService;

// How one list stands in its mode's session: questions with a recorded answer, of these the
// correct and the wrong ones, and the rest.
struct PracticeCounts {
    int total = 0;
    int answered = 0;
    int correct = 0;
    int wrong = 0;
    int unanswered = 0;

    // Correct answers as a share of all questions of the list (not of those answered), with
    // one decimal: "37.5".
    QString accuracyText() const;
    bool operator==(const PracticeCounts&) const = default;
};

// What the answer sheet shows for one question.
enum class AnswerCellState { correct, wrong, current, unanswered };

// The practice of one list: which question is shown, the keys selected for it, whether its
// answer is recorded, and the automatic advance after an answer. The practice page shows this
// state and forwards taps and keys to it; everything here works without widgets.
//
// Answers and positions go to the progress service as they happen. The advance is a one-shot
// timer guarded by a generation counter: every cancel raises the generation, so an advance that
// was already due when it was cancelled moves nothing. close() ends the state for good (the page
// is gone): no timer survives it and nothing moves afterwards.
class PracticeSessionState : public QObject {
    Q_OBJECT

public:
    PracticeSessionState(PracticeMode mode, TrainingSubject subject, QuestionList questions,
                         QObject* parent = nullptr);
    ~PracticeSessionState() override;

    PracticeMode mode() const { return _mode; }
    TrainingSubject subject() const { return _subject; }
    const QuestionList& questions() const { return _questions; }
    int questionCount() const { return static_cast<int>(_questions.size()); }
    // The ids of the list in order.
    const QStringList& paperIds() const { return _paperIds; }

    int currentIndex() const { return _currentIndex; }
    // The shown question; the list must not be empty.
    Question currentQuestion() const { return _questions.at(_currentIndex); }
    bool isLastQuestion() const { return _currentIndex >= questionCount() - 1; }
    // The selected keys in the order they were selected.
    const QStringList& selectedKeys() const { return _selectedKeys; }
    bool isSubmitted() const { return _submitted; }
    // The verdict on screen; absent while the shown question is not submitted.
    std::optional<bool> lastAnswerCorrect() const { return _lastAnswerCorrect; }
    bool isRestored() const { return _restored; }
    bool isAutoNextPending() const { return _autoNextPending; }
    bool hasAutoNextTimer() const { return _autoNextTimer != nullptr; }
    quint64 autoNextGeneration() const { return _autoNextGeneration; }
    bool isOpen() const { return _open; }

    // The counts of this list in the mode's session as it is now.
    PracticeCounts counts() const;
    // The session's record of the question at `index`, if it has one.
    std::optional<QuestionAnswerRecord> recordAt(int index) const;
    static AnswerCellState cellState(const PracticeSessionData& session, const QString& questionId,
                                     bool isShown);

    // The keys of the shown question's options, in option order, and of its correct options.
    QStringList optionKeys() const;
    QStringList correctKeys() const;
    bool isOptionSelected(int optionIndex) const;
    // Keys sorted and joined without separator: A and C give "AC".
    static QString lettersFromKeys(const QStringList& keys);
    QString selectedLetters() const { return lettersFromKeys(_selectedKeys); }
    QString correctLetters() const { return lettersFromKeys(correctKeys()); }

    // The confirm button of a multiple or indefinite question: whether it shows, its text and
    // whether it takes a press.
    bool showsConfirm() const;
    QString confirmText() const;
    bool isConfirmEnabled() const { return !_selectedKeys.isEmpty(); }
    // The main button of the bottom bar: "下一题", or "完成" on the last question.
    QString nextText() const;
    bool isNextEnabled() const { return _submitted && !_autoNextPending; }

    // The option a key picks on the shown question: the option whose key is that letter, else
    // the letter's or the digit's place in the list; on a judge question 1 and A pick the true
    // option and 2 and B the false one. `key` is a letter A–Z (either case) or a digit 1–9.
    std::optional<int> optionForKey(QChar key) const;
    static std::optional<int> optionForKey(const QStringList& options, QuestionType type,
                                           QChar key);

    // Applies the session's resume position (the first unanswered question, else the stored
    // position, within the list) and that question's stored answer. Once, before showing.
    void restoreSession();
    // A tap on the option at `optionIndex`: cancels the advance; toggles the key of a multiple
    // or indefinite question (a change to an answered one withdraws its verdict), or answers a
    // single or judge question with that key at once.
    void tapOption(int optionIndex);
    // Records the selected keys as the shown question's answer and shows the verdict; then the
    // advance, or on the last question the completion. Nothing without keys or while an advance
    // is pending. When the answer cannot be stored the question stays unanswered here and
    // storageFailed() says so.
    void submitAnswer();
    // "下一题" / "完成": cancels the advance; the next question, or the completion on the last.
    void goNext();
    // Cancels the advance and shows the question at `index` (as a jump from the answer sheet
    // does); an index outside the list does nothing.
    void jumpTo(int index);
    // The previous or next question by keyboard, as a jump; nothing past either end.
    void stepBy(int delta);
    // "重新答题": cancels the advance, empties this mode's session for the subject and draws a
    // new list of the whole subject for the mode. An empty list means there is nothing to
    // practise; the caller keeps its page then. Nothing when the state is closed or the session
    // could not be emptied (storageFailed() says so).
    std::optional<QuestionList> redo();
    // The page is gone: the advance is cancelled, and nothing moves from now on.
    void close();

    // Raises the generation, stops and forgets the timer, clears the pending flag.
    void cancelAutoNext();

Q_SIGNALS:
    // Another question came on screen (or the first one, at restore).
    void questionShown(int index);
    // Anything shown may have changed: selection, verdict, advance, counts.
    void changed();
    // The list is done: the completion sheet is due.
    void completionRequested();
    // Progress could not be written; `message` is ready to show.
    void storageFailed(const QString& message);

private:
    void _applyQuestionState(int index);
    void _scheduleAutoNext();
    void _runAutoNext(quint64 generation);
    void _goToQuestion(int index);
    PracticeSessionData _session() const;

    PracticeProgressService& _progress;
    const PracticeMode _mode;
    const TrainingSubject _subject;
    const QuestionList _questions;
    const QStringList _paperIds;
    // The list's distinct ids, so that counting walks the session's records, not the list.
    const QSet<QString> _distinctIds;

    int _currentIndex = 0;
    QStringList _selectedKeys;
    bool _submitted = false;
    std::optional<bool> _lastAnswerCorrect;
    bool _restored = false;
    bool _autoNextPending = false;
    std::unique_ptr<QTimer> _autoNextTimer;
    quint64 _autoNextGeneration = 0;
    bool _open = true;
};

} // namespace veyra
