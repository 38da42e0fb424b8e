#pragma once

#include "widgets/answer_sheet_grid.h"
#include "widgets/page.h"

#include <QString>
#include <functional>

namespace veyra {

// Everything an answer sheet shows and does, handed over when it is built.
struct AnswerSheetInputs {
    QString title; // the practice mode's label
    int totalCount = 0;
    int answeredCount = 0;
    int correctCount = 0;
    int wrongCount = 0;
    int unansweredCount = 0;
    QString accuracyText; // "3 / 8（37.5%）"
    bool fromCompletion = false;
    int itemCount = 0;
    std::function<AnswerSheetCellData(int)> cellDataFor;
    std::function<void(int)> onCellTap;
    // Only for the completion sheet: "完成".
    std::function<void()> onFinish;
    // The cell the keyboard starts on (the shown question).
    int focusedCell = 0;
    // Shown between the legend and the cells (a filter of the cells); the sheet keeps it.
    QWidget* aboveCells = nullptr;
};

// The overview of one practice list: the counts and the accuracy, a legend, and one numbered
// cell per question coloured by its state; a tap on a cell jumps to the question it stands for
// (its data's index). The cells may be swapped for another set (setCells). The completion variant
// adds "完成", which leaves the practice. It holds no state and listens to no service: what it
// shows is what it was given, and every action calls back into the practice page.
class AnswerSheetScaffold : public Page {
    Q_OBJECT

public:
    explicit AnswerSheetScaffold(AnswerSheetInputs inputs, QWidget* parent = nullptr);

    AnswerSheetGrid* grid() const { return _grid; }
    // Shows another set of cells in place of the current ones (a filtered view); taps still
    // reach onCellTap with the index each cell stands for.
    void setCells(int itemCount, std::function<AnswerSheetCellData(int)> cellDataFor,
                  int focusedCell);
    bool isCompletion() const { return _finish != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildStatistics();
    QWidget* _buildLegend();
    AnswerSheetGrid* _buildGrid(int itemCount, std::function<AnswerSheetCellData(int)> cellDataFor,
                                int focusedCell);

    AnswerSheetInputs _inputs;
    AnswerSheetGrid* _grid = nullptr;
    QWidget* _finish = nullptr;
    bool _focusPlaced = false;
};

} // namespace veyra
