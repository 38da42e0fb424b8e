#pragma once

#include "widgets/page.h"

namespace veyra {

class IconButton;
class TitleBar;

// How the loaded question bank of the scope selection is made up: the whole bank split by
// subject, then one card per selected scope with its counts by question type. The numbers are
// taken once, when the page is built; the page does not follow later changes of the bank or
// the selection. Opened as an ordinary pushed page; its back button closes it without a result.
class QuestionBankStatsPage : public Page {
    Q_OBJECT

public:
    explicit QuestionBankStatsPage(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildBody();
    void _close();

    TitleBar* _titleBar;
    IconButton* _back;
};

} // namespace veyra
