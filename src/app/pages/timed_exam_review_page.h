#pragma once

#include "services/timed_exam_record.h"
#include "services/timed_exam_scoring.h"
#include "widgets/keyed_page.h"

#include <QList>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace veyra {

class AnswerSheetScaffold;
class ExplanationCard;
class FilledButton;
class FlagStarButton;
class NoteCard;
class QuestionCard;
class ResultCard;
class TextButton;
struct AnswerSheetCellData;

// The review of a handed-in timed paper, one question at a time and read-only: the question
// with the candidate's options marked, the verdict with the chosen against the correct letters
// and the paper's score, and the explanation. "上一题" / "下一题" (or ← and →) move, "答题卡"
// (or 0) opens the sheet, where "只看错题" leaves only the wrong and unanswered questions.
//
// It shows the review it was given; beside it, the star in the title bar (or Ctrl+D) flags the
// shown question, and a question with a note shows it under the explanation (Ctrl+E edits it),
// both following their services.
class TimedExamReviewPage : public KeyedPage {
    Q_OBJECT

public:
    explicit TimedExamReviewPage(TimedExamReview review, QWidget* parent = nullptr);

    int currentIndex() const { return _index; }
    int questionCount() const { return static_cast<int>(_review.questions.size()); }
    void showQuestion(int index);
    // The paper positions of the wrong and unanswered questions, in paper order.
    QList<int> wrongIndexes() const;
    // The answer sheet this page has open, if any.
    AnswerSheetScaffold* openSheet() const;
    // The sheet's look of the question at paper position `index`.
    AnswerSheetCellData cellDataAt(int index) const;

    // "本次得分：18/25（72.0%）".
    QString scoreLine() const;

protected:
    bool handlePageKey(QKeyEvent* event) override;

private:
    void _redraw();
    void _redrawAdditions();
    void _toggleFlag();
    void _editNote();
    void _export();
    void _showSheet();
    QCoro::Task<> _showAnswerSheet();

    const TimedExamReview _review;
    const TimedExamScore _score;
    int _index = 0;
    QScrollArea* _scroll = nullptr;
    QWidget* _back = nullptr;
    QuestionCard* _card = nullptr;
    ResultCard* _result = nullptr;
    ExplanationCard* _explanation = nullptr;
    NoteCard* _note = nullptr;
    FlagStarButton* _star = nullptr;
    QWidget* _exportButton = nullptr;
    TextButton* _previous = nullptr;
    FilledButton* _next = nullptr;
    TextButton* _sheetButton = nullptr;
    QLabel* _position = nullptr;
    QPointer<Page> _sheet;
};

} // namespace veyra
