#pragma once

#include "models/practice_records.h"
#include "models/question_list.h"
#include "models/question_models.h"
#include "widgets/page.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

class QScrollArea;

namespace veyra {

class AnswerSheetScaffold;
class ExplanationCard;
class FlagStarButton;
class NoteCard;
class PracticeBottomBar;
class PracticeSessionState;
class QuestionCard;
class ResultCard;
class TitleBar;
struct AnswerSheetCellData;
enum class AnswerCellState;

// Where the candidate works through one list: one question at a time, answered by tapping an
// option (or by its key), judged at once with the verdict, the accuracy and the explanation
// below, and moved on automatically half a second after each answer. The answer sheet gives the
// overview and jumps; "重新答题" starts the whole subject over.
//
// The logic is PracticeSessionState's; the page shows it and forwards input. Answering keys:
// 1–9 and A–Z pick an option, Enter or Space confirms or moves on, ← and → go to the previous
// and next question, 0 opens the answer sheet; Ctrl+D flags the question (the star in the title
// bar) and Ctrl+E edits its note (the card under the explanation, once it is answered).
//
// A practice of the flagged questions turns into the empty-list screen once none of its
// questions is flagged any more.
class QuestionPracticePage : public Page {
    Q_OBJECT

public:
    QuestionPracticePage(PracticeMode mode, TrainingSubject subject, QuestionList questions,
                         QWidget* parent = nullptr);
    ~QuestionPracticePage() override;

    PracticeSessionState& state() const;
    // Whether the page shows "暂无题目" instead of a question.
    bool showsEmptyList() const;
    // The answer sheet this page has open, if any.
    AnswerSheetScaffold* openSheet() const;

    // The look of a cell in a given state.
    static AnswerSheetCellData cellData(int index, AnswerCellState state);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _buildQuestionBody();
    void _showEmptyList();
    void _redraw();
    void _redrawAdditions();
    void _onFlagsChanged();
    void _toggleFlag();
    void _editNote();
    void _exportFlagged();
    bool _handleShortcut(QKeyEvent* event);
    void _onQuestionShown();
    void _updateKeyHints();
    void _onOptionTap(int optionIndex);
    void _onConfirm();
    void _onEnterOrSpace();
    bool _handleAnsweringKey(QKeyEvent* event);
    void _watchKeys(QWidget* widget);
    void _showSheet(bool fromCompletion);
    QCoro::Task<> _showAnswerSheet(bool fromCompletion);
    QCoro::Task<> _onRefreshPractice();
    void _showMessage(const QString& text);

    std::unique_ptr<PracticeSessionState> _state;
    TitleBar* _titleBar;
    QScrollArea* _scroll = nullptr;
    QuestionCard* _card = nullptr;
    ResultCard* _result = nullptr;
    ExplanationCard* _explanation = nullptr;
    NoteCard* _note = nullptr;
    FlagStarButton* _star = nullptr;
    QWidget* _emptyText = nullptr;
    PracticeBottomBar* _bottomBar = nullptr;
    // The answer sheet, or what stands in its place when it could not be built.
    QPointer<Page> _sheet;
    bool _newQuestion = false;
};

} // namespace veyra
