#pragma once

#include "widgets/keyed_page.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;

namespace veyra {

class FilledButton;
class IconButton;
class QuestionCard;
class TextButton;
class TitleBar;

// Where the timed exam is answered: one question at a time with no verdict and no automatic
// advance; options change freely until the paper is handed in. The title bar counts down (red
// in the last five minutes) and holds the flag and "交卷"; the bar below moves between
// questions and opens the answer sheet. Leaving offers to hand in, to continue later (the clock
// runs on) or to abandon the paper. At zero the paper is handed in by itself.
//
// Every change goes through TimedExamService, which has stored it when the call returns; the
// page then shows it. Keys: 1–9 and A–Z choose an option, ← and → move, 0 opens the sheet,
// Ctrl+D flags, Ctrl+Enter hands in.
class TimedExamPage : public KeyedPage {
    Q_OBJECT

public:
    explicit TimedExamPage(QWidget* parent = nullptr);

    int currentIndex() const { return _index; }
    void showQuestion(int index);

protected:
    bool handlePageKey(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildBottomBar();
    void _redraw();
    void _updateClock();
    void _onOptionTap(int optionIndex);
    void _toggleFlag();
    void _showMessage(const QString& text);
    QCoro::Task<> _openSheet();
    QCoro::Task<> _confirmHandIn();
    QCoro::Task<> _leave();
    QCoro::Task<> _handIn();
    QCoro::Task<> _showResult(const QString& recordId, bool automatic);

    int _index = 0;
    bool _busy = false;
    TitleBar* _titleBar;
    IconButton* _flagButton = nullptr;
    TextButton* _handInButton = nullptr;
    QScrollArea* _scroll = nullptr;
    QuestionCard* _card = nullptr;
    QLabel* _progress = nullptr;
    TextButton* _previous = nullptr;
    TextButton* _sheetButton = nullptr;
    FilledButton* _next = nullptr;
    QPointer<Page> _sheet;
};

} // namespace veyra
