#pragma once

#include "widgets/page.h"

#include <QList>
#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace veyra {

class NavButton;
class TitleBar;
class TextButton;

// The signed-in window: a title bar, the body of the selected tab and the bottom navigation
// with the four tabs. The exam tab needs a configured scope selection; without one the shell
// opens the scope page instead of switching to it. The tools tab shows the same prompt as its
// body until a selection exists. Ctrl+F opens the search over the bank from any tab.
class MainShellPage : public Page {
    Q_OBJECT

public:
    enum Tab { standardTab = 0, toolsTab = 1, examTab = 2, mineTab = 3 };

    explicit MainShellPage(int initialTab, QWidget* parent = nullptr);

    int selectedTab() const { return _bottomNavIndex; }
    int bottomOverlayInset() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeNavShadow();
    // What fills the body: its tab, and for the exam tab whether it is the setup prompt.
    enum class BodyKind { standard, toolsPrompt, tools, examPrompt, exam, mine };

    QString _appBarTitle() const;
    QWidget* _buildBody(BodyKind kind);
    QWidget* _buildBottomNav();
    void _onBottomNavTap(int index);
    // Opens the scope page; once a selection is saved, shows the tab `tabAfter`.
    QCoro::Task<> _openExamScope(int tabAfter);
    BodyKind _bodyKind() const;
    // Says what became of a timed exam while Veyra was closed, and offers to continue one.
    QCoro::Task<> _offerTimedExam();
    // Ctrl+F: the search, when the shell is the page on top and the bank can be searched.
    QCoro::Task<> _openSearch();
    void _rebuild();

    int _bottomNavIndex;
    TitleBar* _titleBar;
    TextButton* _switchAction = nullptr;
    QStackedLayout* _bodyStack;
    QWidget* _body = nullptr;
    std::optional<BodyKind> _shownBody;
    QList<NavButton*> _navButtons;
    QWidget* _navShadow = nullptr;
};

} // namespace veyra
