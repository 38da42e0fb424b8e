#pragma once

#include "services/practice_session_state.h"

#include <QColor>
#include <QWidget>
#include <functional>

namespace veyra {

// The look and number of one cell of the answer sheet.
struct AnswerSheetCellData {
    // The question the cell stands for, 0-based; the cell shows index + 1. A sheet that shows
    // only some questions keeps their numbers in the whole list.
    int index = 0;
    QColor background;
    QColor foreground;
    AnswerCellState state = AnswerCellState::unanswered;
    // What a screen reader says of the cell's state instead of the state's own word ("已答").
    QString stateName{};
    // Marked by the candidate: a small orange corner, and `flagName` for a screen reader.
    bool flagged = false;
    QString flagName = QStringLiteral("已标记");
};

// The cells of the answer sheet, 40 × 40 and 8 apart, flowing left to right and wrapping, each
// filled with its background and numbered in its foreground. Painted in one widget, cell data
// asked for only for the cells in view, so a list of 100,000 questions costs what one screen
// of cells costs.
//
// Each cell is a child of the grid for screen readers ("第3题 错误", with a press action), and
// the keyboard moves a focused cell with the arrows, Home and End and taps it with Enter or
// Space.
class AnswerSheetGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int cellSize = 40;
    static constexpr int gap = 8;

    AnswerSheetGrid(int itemCount, std::function<AnswerSheetCellData(int)> cellDataFor,
                    QWidget* parent = nullptr);

    int itemCount() const { return _itemCount; }
    AnswerSheetCellData cellData(int index) const { return _cellDataFor(index); }
    // "第3题 错误": the number and the state of the cell at that place.
    QString cellName(int index) const;
    int columnCount() const { return _columnsFor(width()); }
    QRect cellRect(int index) const;
    // The cell under `position`, or -1.
    int cellAt(const QPoint& position) const;
    int focusedCell() const { return _focused; }
    void setFocusedCell(int index);
    // Scrolls the sheet's body so that the focused cell is in view.
    void scrollToFocusedCell();
    // What a tap on the cell does.
    void activate(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void cellTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static int _columnsFor(int width);
    void _announceFocus();

    int _itemCount;
    std::function<AnswerSheetCellData(int)> _cellDataFor;
    int _focused = 0;
    int _pressed = -1;
};

} // namespace veyra
