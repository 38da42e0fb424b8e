#pragma once

#include "widgets/page.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace veyra {

class ExamScopeTreeSelector;
class FilledButton;
class TitleBar;

// Where the user chooses the practice scopes to study. The choice is a draft until "确定":
// then it is stored and the question bank is fetched for it before the page closes with true.
// The close button (only for a user who already has a selection) closes it with false.
class ExamScopePage : public Page {
    Q_OBJECT

public:
    explicit ExamScopePage(QWidget* parent = nullptr);

    QStringList draftSelection() const { return _draftSelection; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _rebuild();
    void _rebuildTitleBar(bool withCatalog);
    QCoro::Task<> _save();
    void _closeWith(bool result);

    QStringList _draftSelection;
    bool _shownOnce = false;
    TitleBar* _titleBar;
    QVBoxLayout* _body;
    QWidget* _content = nullptr;
    ExamScopeTreeSelector* _selector = nullptr;
    FilledButton* _confirm = nullptr;
};

} // namespace veyra
