/*
 * Shows one of four tabs between a title bar and a bottom row of buttons. The selected index is
 * the shell's main state; _rebuild() derives the title, the subject switch, the body and the
 * selected button from it and from the settings and practice services. Tab taps, a saved scope
 * selection and notifications of those services lead to that one method, so it must stand being
 * run at any time, and it replaces the body only when its kind changes. Dialogs and pushed pages
 * are awaited in detached coroutines, which check that the shell is still shown before they touch
 * it again.
 */
#include "pages/main_shell_page.h"

#include "models/question_models.h"
#include "pages/exam_scope_page.h"
#include "pages/mine_page.h"
#include "pages/mock_training_page.h"
#include "pages/question_search_page.h"
#include "pages/timed_exam_page.h"
#include "pages/tools_tab.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/practice_progress_service.h"
#include "services/timed_exam_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "utils/duration_text.h"
#include "widgets/accessible_clickable.h"
#include "widgets/buttons.h"
#include "widgets/choice_dialog.h"
#include "widgets/dialog_answer.h"
#include "widgets/error_display.h"
#include "widgets/error_page.h"
#include "widgets/exam_setup_prompt.h"
#include "widgets/icon_glyph.h"
#include "widgets/keyboard_focus.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/soft_shadow.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace veyra {

namespace {

// One tab button: its glyph when not selected and when selected, and its label.
struct NavItem {
    Glyph glyph;
    // Used for the unselected glyph only; a selected tab is painted filled, whatever stands here.
    GlyphStyle style;
    Glyph selectedGlyph;
    QString label;
};

// The position in this list is the tab's number, so the order must match MainShellPage::Tab:
// examTab is 2 and names the third entry. Buttons and titles index the list without a range check.
const QList<NavItem>& navItems() {
    static const QList<NavItem> items = {
        {Glyph::menuBook, GlyphStyle::outlined, Glyph::menuBook, QStringLiteral("标准")},
        {Glyph::biotech, GlyphStyle::outlined, Glyph::biotech, QStringLiteral("工具")},
        {Glyph::chatBubbleOutline, GlyphStyle::filled, Glyph::chatBubble, QStringLiteral("考试")},
        {Glyph::settings, GlyphStyle::outlined, Glyph::settings, QStringLiteral("我的")},
    };
    return items;
}

constexpr int navGlyphSize = 26;
constexpr int navLabelSize = 12;
constexpr int navGap = 4;
// Both the blur of the shadow and the height of the strip that NavShadow occupies above the bar.
constexpr int navShadowBlur = 8;

// A tab that is not open yet: its text, centred.
class PlaceholderTab : public QWidget {
public:
    explicit PlaceholderTab(const QString& text) {
        setObjectName(QStringLiteral("placeholderTab"));
        QLabel* label = centredText(text, theme::font(16), theme::black(0.54));
        label->setObjectName(QStringLiteral("placeholderText"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
    }
};

// The soft shadow the navigation bar casts upwards over the body.
class NavShadow : public QWidget {
public:
    explicit NavShadow(QWidget* parent) : QWidget(parent) {
        // The strip lies over the lowest part of the body, so clicks there must go through to the
        // body.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The rectangle stands for the bar itself, which starts just below this widget, so only
        // the blur that spills upwards is seen here. It reaches one blur width past both sides, or
        // the shadow would fade at the window's edges: a widget 400 wide uses -8 to 408.
        const QRectF bar(-navShadowBlur, height(), width() + 2 * navShadowBlur,
                         theme::bottomNavHeight);
        paintSoftShadow(painter, bar, 0, navShadowBlur, theme::black(0.06), QPointF(0, -2));
    }
};

} // namespace

// One tab of the bottom navigation: the whole area takes the click.
class NavButton : public QAbstractButton {
public:
    NavButton(int index, QWidget* parent) : QAbstractButton(parent), _item(navItems()[index]) {
        // The role first: a screen reader's view of the button is made once, on first use.
        setAccessibleRole(this, QAccessible::PageTab);
        setObjectName(QStringLiteral("navTab%1").arg(index));
        setText(_item.label);
        setAccessibleName(_item.label);
        makeTappable(*this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // This is separate from QAbstractButton's checked state: a click alone changes nothing here,
    // and the button looks selected only once the shell's _rebuild() has called this.
    void setSelected(bool selected) {
        _selected = selected;
        setAccessibleSelected(this, selected);
        update();
    }
    bool isSelected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasKeyboardFocus(this) || isDown()) {
            painter.fillRect(rect(), theme::black(0.06));
        }
        const QColor color = _selected ? theme::rgb(theme::accent) : theme::rgb(theme::grey);
        const QFont font = theme::font(navLabelSize, _selected ? QFont::DemiBold : QFont::Normal);
        const QFontMetrics metrics(font);
        // Glyph, gap and label are centred as one block. With a label 15 high in a button 61 high,
        // the block is 26 + 4 + 15 = 45, the glyph starts at 8 and the label at 38.
        const int total = navGlyphSize + navGap + metrics.height();
        const int top = (height() - total) / 2;
        const QRectF glyphBox((width() - navGlyphSize) / 2.0, top, navGlyphSize, navGlyphSize);
        paintGlyph(painter, glyphBox, _selected ? _item.selectedGlyph : _item.glyph, color,
                   _selected ? GlyphStyle::filled : _item.style);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(0, top + navGlyphSize + navGap, width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, _item.label);
    }

    // Both Enter keys click at once, on the press; Space and the other keys are left to
    // QAbstractButton.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    NavItem _item;
    bool _selected = false;
};

// The initial tab is not checked against the scope selection: starting on the exam tab without one
// shows the examPrompt body, whereas a tap on that tab would open the scope page.
MainShellPage::MainShellPage(int initialTab, QWidget* parent)
    : Page(parent), _bottomNavIndex(initialTab), _titleBar(new TitleBar(QString())),
      _bodyStack(new QStackedLayout) {
    setObjectName(QStringLiteral("mainShellPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    layout->addLayout(_bodyStack, 1);
    layout->addWidget(_buildBottomNav());
    // A child outside the layout, placed by hand in _placeNavShadow(). It must exist before the
    // first _rebuild(), which places it after adding the body.
    _navShadow = new NavShadow(this);

    const auto rebuildIfShown = [this] {
        if (isStillShown()) {
            _rebuild();
        }
    };
    connect(&AppSettingsService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&PracticeProgressService::instance(), &Observable::changed, this, rebuildIfShown);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // The shortcut fires wherever the focus is in the window, so also while another page covers
    // the shell; _openSearch() sorts those cases out.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this,
            [this] { startDetached(_openSearch(), QStringLiteral("search from the shell")); });
    _rebuild();
    // Once the shell is on screen: what happened to a timed exam while Veyra was closed.
    AppContext::current().frames().addPostFrameCallback([self = QPointer<MainShellPage>(this)] {
        // The page may have been deleted by the time the frame ends, hence the guarded pointer.
        if (MainShellPage* const page = self.data(); page && page->isStillShown()) {
            startDetached(page->_offerTimedExam(), QStringLiteral("timed exam offer"));
        }
    });
}

QCoro::Task<> MainShellPage::_openSearch() {
    Navigator* navigator = Navigator::of(this);
    // The shell also counts as being on top when the top page merely contains it.
    Page* top = navigator ? navigator->top() : nullptr;
    // Only from the shell itself: a page above it has its own keys.
    if (!isStillShown() || !top || (top != this && !top->isAncestorOf(this))) {
        co_return;
    }
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(*reason);
        }
        co_return;
    }
    co_await navigator->push(buildPageOrShowError([] { return new QuestionSearchPage; }),
                             Route::page);
}

QCoro::Task<> MainShellPage::_offerTimedExam() {
    TimedExamService& exams = TimedExamService::instance();
    if (const std::optional<QString> notice = exams.takeNotice()) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(*notice);
        }
    }
    Navigator* navigator = Navigator::of(this);
    // The navigator is tested first, so the resume offer is not taken when there is nowhere to
    // open the exam.
    if (!navigator || !exams.takeResumeOffer()) {
        co_return;
    }
    const QPointer<MainShellPage> self(this);
    OverlayDialog* dialog =
        choiceDialog(window(), QStringLiteral("timedExamResumeDialog"), QStringLiteral("继续考试"),
                     QStringLiteral("有一场限时模考尚未交卷，剩余 %1（离开期间计时未暂停）。")
                         .arg(countdownText(exams.remaining())),
                     {{QStringLiteral("稍后"), QStringLiteral("timedExamResumeLater"),
                       dialogDeclined, false, theme::accent},
                      {QStringLiteral("继续考试"), QStringLiteral("timedExamResumeButton"),
                       QDialog::Accepted, true, theme::accent}});
    const std::optional<int> answer = co_await askChoice(this, dialog);
    // The time left ran on while the dialog was open, so the attempt is looked up again: it may
    // have ended meanwhile. A dialog that gave no answer leaves the optional empty, which differs
    // from Accepted and so counts as declining.
    if (!stillShown(self) || answer != QDialog::Accepted || !exams.hasAttempt()) {
        co_return;
    }
    co_await navigator->push(buildPageOrShowError([] { return new TimedExamPage; }), Route::page);
}

void MainShellPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _placeNavShadow();
}

// No layout moves the strip, so this runs on each resize. A body added later is stacked above its
// older siblings, which is why the strip is raised as well.
void MainShellPage::_placeNavShadow() {
    _navShadow->setGeometry(0, height() - theme::bottomNavHeight - navShadowBlur, width(),
                            navShadowBlur);
    _navShadow->raise();
}

int MainShellPage::bottomOverlayInset() const {
    return theme::bottomNavHeight;
}

// The exam tab is titled with the active subject, even while it shows the setup prompt; the other
// tabs use their button's label.
QString MainShellPage::_appBarTitle() const {
    if (_bottomNavIndex == examTab) {
        return trainingSubjectLabel(PracticeProgressService::instance().trainingSubject());
    }
    return navItems()[_bottomNavIndex].label;
}

// With and without a scope selection, the tools and exam tabs give different kinds. Storing the
// first selection therefore changes the result from toolsPrompt to tools, and that difference
// makes _rebuild() swap the body. An index outside the first three tabs gives the last one.
MainShellPage::BodyKind MainShellPage::_bodyKind() const {
    switch (_bottomNavIndex) {
    case standardTab:
        return BodyKind::standard;
    case toolsTab:
        return AppSettingsService::instance().isExamScopeConfigured() ? BodyKind::tools
                                                                      : BodyKind::toolsPrompt;
    case examTab:
        return AppSettingsService::instance().isExamScopeConfigured() ? BodyKind::exam
                                                                      : BodyKind::examPrompt;
    default:
        return BodyKind::mine;
    }
}

QWidget* MainShellPage::_buildBody(BodyKind kind) {
    switch (kind) {
    case BodyKind::standard:
        return new PlaceholderTab(QStringLiteral("标准模块暂未开放"));
    case BodyKind::tools:
        return new ToolsTab;
    case BodyKind::toolsPrompt:
        // The two prompts differ only in the tab they lead to after a save.
        return new ExamSetupPrompt(
            [this] { startDetached(_openExamScope(toolsTab), QStringLiteral("exam scope")); });
    case BodyKind::examPrompt:
        return new ExamSetupPrompt(
            [this] { startDetached(_openExamScope(examTab), QStringLiteral("exam scope")); });
    case BodyKind::exam:
        return new MockTrainingPage;
    case BodyKind::mine:
        return new MinePage;
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return nullptr;
}

QWidget* MainShellPage::_buildBottomNav() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomNav"));
    bar->setFixedHeight(theme::bottomNavHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < navItems().size(); ++index) {
        auto* button = new NavButton(index, bar);
        connect(button, &QAbstractButton::clicked, this, [this, index] { _onBottomNavTap(index); });
        row->addWidget(button, 1);
        // Appended in tab order, because _rebuild() takes the position in this list for the tab's
        // number.
        _navButtons.append(button);
    }
    return bar;
}

// While the exam tab is refused, the index stays as it is, so the old tab remains selected behind
// the scope page. Tapping the tab already shown keeps its body, as the kind is the same.
void MainShellPage::_onBottomNavTap(int index) {
    if (index != examTab || AppSettingsService::instance().isExamScopeConfigured()) {
        _bottomNavIndex = index;
        _rebuild();
        return;
    }
    startDetached(_openExamScope(examTab), QStringLiteral("exam scope"));
}

QCoro::Task<> MainShellPage::_openExamScope(int tabAfter) {
    Navigator* navigator = Navigator::of(this);
    // One scope page at a time: the start-up may have opened one already.
    if (!navigator || navigator->topmostOf<ExamScopePage>()) {
        co_return;
    }
    const QPointer<Page> self(this);
    const QVariant result = co_await navigator->push(
        buildPageOrShowError([] { return new ExamScopePage; }), Route::fullScreenDialog);
    // Closing without a save gives false or no value, and the tab stays. A settings notification
    // may already have swapped the body during the wait; the second rebuild then finds the same
    // kind and keeps it.
    if (result == QVariant(true) && stillShown(self)) {
        _bottomNavIndex = tabAfter;
        _rebuild();
    }
}

void MainShellPage::_rebuild() {
    _titleBar->setTitle(_appBarTitle());
    const bool withSwitch =
        _bottomNavIndex == examTab && AppSettingsService::instance().isExamScopeConfigured();
    // The button is made on entering the configured exam tab and kept over further rebuilds.
    // Leaving takes it out of the title bar and clears the pointer, so the next visit makes a new
    // one.
    if (withSwitch && !_switchAction) {
        _switchAction = new TextButton(QStringLiteral("切换"), theme::rgb(theme::accent),
                                       theme::font(14, QFont::Medium));
        _switchAction->setObjectName(QStringLiteral("switchSubjectButton"));
        _switchAction->setAccessibleName(QStringLiteral("切换科目"));
        _switchAction->setToolTip(QStringLiteral("在法律法规与专业能力之间切换"));
        _switchAction->setLeadingGlyph(Glyph::swapHoriz, 20);
        _switchAction->setPadding(QMargins(8, 8, 12, 8));
        // The click only tells the service; the new title comes through the shell's connection to
        // that service's notification.
        connect(_switchAction, &QAbstractButton::clicked, this,
                [] { PracticeProgressService::instance().toggleTrainingSubject(); });
        _titleBar->setActions({_switchAction});
    } else if (!withSwitch && _switchAction) {
        _titleBar->setActions({});
        _switchAction = nullptr;
    }

    const BodyKind kind = _bodyKind();
    // An unchanged kind keeps the widget, and with it whatever state the tab holds. On the first
    // call _shownBody is empty, so a body is built in any case.
    if (kind != _shownBody) {
        QWidget* body = buildOrShowError([this, kind] { return _buildBody(kind); });
        _bodyStack->addWidget(body);
        _bodyStack->setCurrentWidget(body);
        // The new body is already current, so the stack never stands empty. The old one is still
        // needed for removeWidget() below; deleteLater() allows that by waiting for the event
        // loop.
        if (_body) {
            if (auto* page = qobject_cast<Page*>(_body)) {
                page->discard();
            } else {
                _body->deleteLater();
            }
            _bodyStack->removeWidget(_body);
        }
        _body = body;
        _shownBody = kind;
        // The new body now covers the shadow strip, which has to be raised again.
        _placeNavShadow();
    }
    for (int index = 0; index < _navButtons.size(); ++index) {
        _navButtons[index]->setSelected(index == _bottomNavIndex);
    }
}

} // namespace veyra
