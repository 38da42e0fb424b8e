#pragma once

#include "widgets/page.h"

namespace veyra {

class AnswerSheetGrid;
struct AnswerSheetCellData;

// The answer sheet of the timed exam being answered: how many questions are answered,
// unanswered and flagged, and one cell per question showing only that, never a verdict. A tap
// on a cell closes the sheet with the question's index as its result.
class TimedExamSheetPage : public Page {
    Q_OBJECT

public:
    explicit TimedExamSheetPage(int currentIndex, QWidget* parent = nullptr);

    AnswerSheetGrid* grid() const { return _grid; }
    static AnswerSheetCellData cellData(int index, int currentIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AnswerSheetGrid* _grid = nullptr;
    bool _focusPlaced = false;
};

} // namespace veyra
