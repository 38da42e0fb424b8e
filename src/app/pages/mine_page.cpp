/*
 * Builds a scrolling page with an account card, an exam scope card, a logout tile and an about
 * tile, and fills the cards from AppSettingsService. The constructor wires the signals and then
 * calls _rebuild(), which runs again when the settings announce a change, so the cards hold no
 * state of their own to keep in step. Clicks start detached coroutines that push a page or wait
 * for the logout dialog. Since this page can go away during such a wait, the coroutines that use
 * it afterwards take a QPointer first and test it with stillShown() on resuming.
 */
#include "pages/mine_page.h"

#include "pages/about_page.h"
#include "pages/exam_scope_page.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/cartoon_avatar.h"
#include "widgets/dialog_answer.h"
#include "widgets/divider.h"
#include "widgets/error_page.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_tile.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/soft_shadow.h"
#include "widgets/text_label.h"
#include "widgets/wrapped_text.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace veyra {

namespace {

constexpr int pageMargin = 16;
constexpr int gapBetweenParts = 20;
// Around each card, inside its widget: where its shadow is painted. The column's margins and
// gaps are what is left of the design's distances between the visible panels.
constexpr int shadowRoom = 10;
constexpr qreal avatarRadius = 36;
constexpr QRgb logoutRed = 0xFFE53935;

const QString updatedMessage = QStringLiteral("考试范围已更新，正在同步题库…");

// The line height of a font as it sets a single line by itself, as a factor of its size.
qreal naturalLineHeight(const QFont& font) {
    // The font must be set in pixels: pixelSize() is -1 for a font given in points, which would
    // make the factor negative. A font of 18 pixels whose metrics height is 24 gives 24 / 18,
    // about 1.33.
    return QFontMetricsF(font).height() / font.pixelSize();
}

// The white cards of the page, on a faint shadow (black at 5 %, 2 pixels down, blurred over 8).
class ShadowedCard : public Card {
public:
    explicit ShadowedCard(int padding) : Card(cardStyle(padding)) {}

    static Style cardStyle(int padding) {
        Style style;
        style.cornerRadius = 12;
        style.elevation = 0;
        // The shadow is painted inside this margin, so the margin has to hold its whole reach: 8
        // of blur plus 2 of downward offset make the 10 of shadowRoom. A larger blur or offset
        // needs a larger shadowRoom, or the widget's edge cuts the shadow off.
        style.margin = shadowRoom;
        style.padding = QMargins(padding, padding, padding, padding);
        style.background = Qt::white;
        style.shadowColor = theme::black(0.05);
        return style;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before the base class paints. Qt allows one active
            // painter on a widget at a time, and the shadow has to lie under the panel, so it
            // comes first.
            QPainter painter(this);
            paintSoftShadow(painter, panelRect(), style().cornerRadius, 8, style().shadowColor,
                            QPointF(0, 2));
        }
        Card::paintEvent(event);
    }
};

// "退出登录": the question, "取消" (false) and "退出" (true); a tap beside it dismisses it.
OverlayDialog* logoutDialog(QWidget* window) {
    auto* dialog = new OverlayDialog(window, true);
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->setAccessibleName(QStringLiteral("退出登录"));
    QVBoxLayout* content = dialog->content();
    content->addWidget(wrappedTextLabel(QStringLiteral("退出登录"),
                                        theme::font(18, QFont::DemiBold), theme::black(0.87),
                                        QStringLiteral("logoutDialogTitle")));
    content->addSpacing(16);
    content->addWidget(wrappedTextLabel(QStringLiteral("确定要退出当前账号吗？"), theme::font(14),
                                        theme::black(0.87), QStringLiteral("logoutDialogText")));
    content->addSpacing(24);

    auto* cancel = new TextButton(QStringLiteral("取消"), theme::rgb(theme::accent),
                                  theme::font(14, QFont::Medium));
    cancel->setObjectName(QStringLiteral("logoutCancelButton"));
    cancel->setFixedHeight(40);
    // Finishes with a code of its own instead of reject(), which keeps a pressed "取消" distinct
    // from a dismissed dialog. _confirmLogout() treats the two alike.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->done(dialogDeclined); });
    auto* confirm = new FilledButton(QStringLiteral("退出"), theme::rgb(theme::accent));
    confirm->setObjectName(QStringLiteral("logoutConfirmButton"));
    confirm->setLabelFont(theme::font(14, QFont::Medium));
    confirm->setCornerRadius(20);
    confirm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width comes from the size hint, so the label font must be set before this line. The
    // corner radius of 20 is half the height of 40, which makes the ends round.
    confirm->setFixedSize(confirm->sizeHint().width(), 40);
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, &QDialog::accept);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    content->addLayout(actions);
    return dialog;
}

} // namespace

// The account card: the drawn avatar, and who is logged in.
class ProfileHeader : public ShadowedCard {
public:
    ProfileHeader() : ShadowedCard(20) {
        setObjectName(QStringLiteral("profileHeader"));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        // The avatar's square takes this place; the avatar itself is taller by its hair, which
        // reaches into the card's padding above.
        _avatarSlot = new QWidget;
        _avatarSlot->setObjectName(QStringLiteral("avatarSlot"));
        _avatarSlot->setFixedSize(static_cast<int>(2 * avatarRadius),
                                  static_cast<int>(2 * avatarRadius));
        // eventFilter() uses _avatar without a null test, and _avatar is assigned only at the end
        // of this constructor. The slot gets its fixed size before the filter is installed; keep
        // anything that moves or resizes it out of the lines between.
        _avatarSlot->installEventFilter(this);
        row->addWidget(_avatarSlot, 0, Qt::AlignVCenter);

        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(wrappedTextLabel(QStringLiteral("当前账号"), theme::font(13),
                                           theme::rgb(theme::grey),
                                           QStringLiteral("accountCaption")));
        column->addSpacing(6);
        const QFont accountFont = theme::font(18, QFont::DemiBold);
        _account = new WrappedText(QString(), accountFont, theme::black(0.87),
                                   naturalLineHeight(accountFont));
        _account->setObjectName(QStringLiteral("accountText"));
        column->addWidget(_account);
        column->addStretch(1);
        row->addLayout(column, 1);
        content()->addLayout(row);

        // The avatar is a child of the card but in no layout, because a layout would make room for
        // the hair as well. eventFilter() positions it, and raise() keeps it above the slot.
        _avatar = new CartoonAvatar(avatarRadius, this);
        _avatar->raise();
    }

    void setAccount(const QString& account) {
        _account->setText(account.isEmpty() ? QStringLiteral("未登录") : account);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _avatarSlot &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            // Lines up the face with the slot, not the avatar's own corner. With the slot at (30,
            // 30) and a face that starts at (0, 12) inside the avatar, the avatar moves to (30,
            // 18) and the hair takes the 12 pixels above the slot.
            _avatar->move(_avatarSlot->pos() - _avatar->faceSquare().topLeft().toPoint());
        }
        return ShadowedCard::eventFilter(watched, event);
    }

private:
    QWidget* _avatarSlot;
    CartoonAvatar* _avatar;
    WrappedText* _account;
};

// The scope card: its title with the edit button, then the chosen scopes or what to do.
class ExamScopeSection : public ShadowedCard {
public:
    explicit ExamScopeSection(std::function<void()> openEditor) : ShadowedCard(16) {
        setObjectName(QStringLiteral("examScopeSection"));
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(0);
        header->addWidget(wrappedTextLabel(QStringLiteral("考试范围"),
                                           theme::font(16, QFont::DemiBold), theme::black(0.87),
                                           QStringLiteral("examScopeSectionTitle")),
                          1);
        _edit =
            new TextButton(QString(), theme::rgb(theme::accent), theme::font(14, QFont::Medium));
        _edit->setObjectName(QStringLiteral("examScopeEditButton"));
        _edit->setLeadingGlyph(Glyph::edit, 18);
        // The click calls openEditor without testing it, so the caller must pass a callable
        // function. With this card as the context object the connection ends when the card is
        // destroyed.
        connect(_edit, &QAbstractButton::clicked, this, std::move(openEditor));
        header->addWidget(_edit);
        content()->addLayout(header);
        content()->addWidget(new Divider(20));
        _list = new QVBoxLayout;
        _list->setContentsMargins(0, 0, 0, 0);
        _list->setSpacing(0);
        content()->addLayout(_list);
    }

    // Can be called any number of times, as it replaces the whole list. It tells three states
    // apart: configured with titles, configured without titles, and not configured; in the last
    // one the titles are ignored even if there are some.
    void showSelection(bool configured, const QStringList& titles) {
        const QString label = configured ? QStringLiteral("修改") : QStringLiteral("设置");
        _edit->setText(label);
        _edit->setAccessibleName(label);
        _edit->updateGeometry();
        // takeAt() hands the item over to the caller, so the item and its widget are both deleted
        // here. The gaps between titles are items without a widget, for which widget() is null and
        // the delete does nothing.
        while (QLayoutItem* item = _list->takeAt(0)) {
            delete item->widget();
            delete item->layout();
            delete item;
        }
        if (configured && !titles.isEmpty()) {
            for (const QString& title : titles) {
                _list->addWidget(titleLine(title));
                _list->addSpacing(8);
            }
        } else {
            _list->addWidget(wrappedTextLabel(
                configured ? QStringLiteral("已配置（无叶子项）")
                           : QStringLiteral("尚未设置考试范围，请点击「设置」进行选择"),
                theme::font(14), theme::rgb(theme::grey), QStringLiteral("examScopeStateText")));
        }
    }

private:
    // "• " in the accent colour, then the title wrapping under itself.
    static QWidget* titleLine(const QString& title) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("examScopeTitleLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        const QFont font = theme::font(14);
        auto* bullet = new WrappedText(QStringLiteral("• "), font, theme::rgb(theme::accent), 1.4);
        bullet->setObjectName(QStringLiteral("examScopeBullet"));
        // Decoration: a screen reader reads the title alone.
        bullet->setAccessibleName(QString());
        bullet->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Rounded up, because a width cut down to a whole pixel could be too narrow for the text
        // and wrap it: an advance of 9.3 becomes 10, not 9. The height is asked for afterwards
        // since it depends on this width.
        bullet->setFixedWidth(
            static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(bullet->text()))));
        bullet->setFixedHeight(bullet->heightForWidth(bullet->width()));
        row->addWidget(bullet, 0, Qt::AlignTop);
        auto* text = new WrappedText(title, font, theme::black(0.87), 1.4);
        text->setObjectName(QStringLiteral("examScopeTitle"));
        // The stretch gives the title all the width beside the bullet, so its second line starts
        // under its first and not under the bullet.
        row->addWidget(text, 1);
        return line;
    }

public:
    QAbstractButton* editButton() const { return _edit; }

private:
    TextButton* _edit;
    QVBoxLayout* _list;
};

// "退出登录" on a full-width white tile; the whole tile takes the tap.
class LogoutButton : public QAbstractButton {
public:
    LogoutButton() {
        setObjectName(QStringLiteral("logoutButton"));
        setText(QStringLiteral("退出登录"));
        setAccessibleName(text());
        setFont(theme::font(16, QFont::DemiBold));
        makeTappable(*this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Must follow setFont(), as the height is taken from the font's metrics. A metrics height
        // of 22 gives a tile of 16 + 22 + 16 = 54.
        _fitHeight();
    }

    QSize sizeHint() const override {
        // Leaves 16 on either side of the text. The height is the one _fitHeight() has fixed, so
        // the hint and the real height agree.
        return {fontMetrics().horizontalAdvance(text()) + 32, height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintTilePanel(painter, *this);
        painter.setPen(QColor::fromRgba(logoutRed));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Enter is tried first because QAbstractButton does not click on it by itself; keys that
        // clickOnEnter() does not take, such as Space, go on to the base class.
        if (!clickOnEnter(*this, event)) {
            QAbstractButton::keyPressEvent(event);
        }
    }

    void changeEvent(QEvent* event) override {
        QAbstractButton::changeEvent(event);
        // A font change after construction alters the text height, so the fixed height is worked
        // out again; otherwise larger text would eat into the space above and below it.
        if (event->type() == QEvent::FontChange) {
            _fitHeight();
        }
    }

private:
    // 16 above and below the text, whatever size the text is drawn at.
    void _fitHeight() { setFixedHeight(16 + fontMetrics().height() + 16); }
};

// The lambda given to the scope card captures this while the page is still being built, which
// works because it runs on a click and not during construction.
MinePage::MinePage(QWidget* parent)
    : Page(parent), _profile(new ProfileHeader), _scopes(new ExamScopeSection([this] {
          startDetached(_openExamScopeEditor(), QStringLiteral("exam scope editor"));
      })),
      _logout(new LogoutButton) {
    setObjectName(QStringLiteral("minePage"));
    connect(_logout, &QAbstractButton::clicked, this,
            [this] { startDetached(_confirmLogout(), QStringLiteral("logout")); });

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("mineColumn"));
    auto* layout = new QVBoxLayout(column);
    // A card's panel starts shadowRoom inside its widget, so a layout margin of 16 - 10 = 6 puts
    // the panel 16 from the page's edge.
    const int edge = pageMargin - shadowRoom;
    layout->setContentsMargins(edge, edge, edge, edge);
    // Two neighbouring cards already contribute 10 each, so 20 - 2 * 10 leaves a spacing of 0.
    // Raising shadowRoom above 10 would make this negative, and Qt does not take a negative
    // spacing as an overlap.
    layout->setSpacing(gapBetweenParts - 2 * shadowRoom);
    layout->addWidget(_profile);
    layout->addWidget(_scopes);
    // The tile has no shadow: it keeps the same distances through margins of its own.
    auto* logoutRow = new QVBoxLayout;
    logoutRow->setContentsMargins(shadowRoom, shadowRoom, shadowRoom, shadowRoom);
    logoutRow->addWidget(_logout);
    // Below what the page itself is about: where the program's own information is.
    auto* about = new NavigationTile(QStringLiteral("关于 Veyra"));
    about->setObjectName(QStringLiteral("aboutEntry"));
    connect(about, &QAbstractButton::clicked, this,
            [this] { startDetached(_openAbout(), QStringLiteral("about")); });
    logoutRow->addSpacing(gapBetweenParts);
    logoutRow->addWidget(about);
    layout->addLayout(logoutRow);
    layout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scrollingColumn(column, QStringLiteral("mineScroll")));
    // Tab goes from the edit button straight to the tile.
    setTabOrder(_scopes->editButton(), _logout);
    // Qt orders only widgets that are in the same window, so both calls come after the column has
    // been placed in the page's layout.
    setTabOrder(_logout, about);

    // Connected with this as context, so it ends with the page. A change that arrives when
    // isStillShown() is false is dropped and not kept for later.
    connect(&AppSettingsService::instance(), &Observable::changed, this, [this] {
        if (isStillShown()) {
            _rebuild();
        }
    });
    // The cards are created without account or scopes; this first call fills them without waiting
    // for a notification.
    _rebuild();
}

void MinePage::_rebuild() {
    const AppSettingsService& settings = AppSettingsService::instance();
    _profile->setAccount(settings.loginAccount());
    _scopes->showSelection(settings.isExamScopeConfigured(), settings.selectedScopeTitles());
}

QCoro::Task<> MinePage::_openAbout() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || navigator->topmostOf<AboutPage>()) {
        co_return;
    }
    // The page is built only after the checks above, so a refused request creates nothing. Nothing
    // of this page is used after the wait, which is why no QPointer is taken here.
    co_await navigator->push(buildPageOrShowError([] { return new AboutPage; }), Route::page);
}

QCoro::Task<> MinePage::_openExamScopeEditor() {
    Navigator* navigator = Navigator::of(this);
    // Three cases end here: no navigator, the editor from an earlier click still in the navigator,
    // and a scope page opened from elsewhere. _editor alone is not enough, since a page that has
    // left the navigator may not be destroyed yet.
    if (!navigator || (_editor && navigator->contains(_editor)) ||
        navigator->topmostOf<ExamScopePage>()) {
        co_return;
    }
    // Taken before the wait, because afterwards this may point to a destroyed page and its members
    // must not be read until stillShown() has agreed.
    const QPointer<Page> self(this);
    _editor = buildPageOrShowError([] { return new ExamScopePage; });
    const QVariant result = co_await navigator->push(_editor, Route::page);
    if (!stillShown(self)) {
        co_return;
    }
    // Any message the scope page left is shown first: the bar keeps the order of requests.
    if (result == QVariant(true)) {
        // Reached only when the scope page returned true. Leaving it without a result gives an
        // invalid QVariant, which does not equal true, so no message claims an update.
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(updatedMessage, MessageStyle::floatingSuccess);
        }
    }
}

QCoro::Task<> MinePage::_confirmLogout() {
    // Visibility is tested as well as existence: a closed dialog lives on until its deleteLater()
    // runs, and in that time a new click should open a new dialog.
    if (const QWidget* open = _logoutDialog.data(); open && open->isVisible()) {
        co_return;
    }
    const QPointer<Page> self(this);
    // The dialog can be destroyed during the wait, for example along with its window, so it is
    // held weakly and tested before it is deleted below.
    const QPointer<OverlayDialog> dialog = logoutDialog(window());
    _logoutDialog = dialog.data();
    // The dialog belongs to this page: it goes when the page goes.
    connect(this, &Page::discarded, dialog, &QDialog::reject);
    // The dialog is created for the window, not for this page, so the page's destruction does not
    // delete it by parentage. This connection does so.
    connect(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    // The task starts listening as soon as it is created, since a QCoro task runs up to its first
    // suspension at once. Created before present(), it cannot miss an early answer.
    QCoro::Task<std::optional<bool>> answering = dialogAnswer(dialog);
    // Read before present(), which moves the focus into the dialog; later the widget to return to
    // would no longer be known. It is a QPointer as that widget may be deleted meanwhile.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    dialog->present();
    const std::optional<bool> answer = co_await std::move(answering);
    if (dialog) {
        dialog->deleteLater();
    }
    if (!stillShown(self)) {
        co_return;
    }
    // An empty optional also differs from true, so dismissing the dialog and pressing "取消" both
    // end here without logging out.
    if (answer != true) {
        // Back where the user was, as when a page above closes.
        if (focusBefore && isAncestorOf(focusBefore)) {
            // Only a widget inside this page gets the focus back; if it was elsewhere, or is gone
            // by now, the focus stays where it is.
            focusBefore->setFocus(Qt::OtherFocusReason);
        }
        co_return;
    }
    // logout() is a second wait, so the catch block asks stillShown() again before it touches the
    // page. Success needs no code here.
    try {
        co_await AuthService::instance().logout();
    } catch (const std::exception& failure) {
        // The root gate shows the login page on success; a storage failure is worth saying.
        if (stillShown(self)) {
            if (MessageBar* bar = MessageBar::of(this)) {
                bar->showMessage(QString::fromUtf8(failure.what()));
            }
        }
    }
}

} // namespace veyra
