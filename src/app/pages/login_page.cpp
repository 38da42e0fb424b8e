/*
 * Builds a sign-in form and runs the login as a coroutine, deriving what is shown from a few
 * flags. Handlers change _busy, _passwordHidden or _logoReady and then call _rebuild, which brings
 * the button, the password field and the logo into line; a resize or a change of screen takes the
 * same path. _submit passes both texts to the authentication service, turns exceptions into a
 * message and unlocks the form again. The logo is decoded for the current size and pixel ratio,
 * and a placeholder or a missing-picture sign stands in when it cannot be shown.
 */
#include "pages/login_page.h"

#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/message_bar.h"
#include "widgets/outlined_text_field.h"
#include "widgets/text_label.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace veyra {

namespace {

const QString logoAsset = QStringLiteral(":/assets/images/login_hero.png");
// Size in device pixels; logoSizeFor divides by the pixel ratio to get logical pixels.
constexpr double logoDesignWidth = 1024;
constexpr double logoDesignHeight = 512;
constexpr int columnPadding = 28;
// The login card's nominal height, the gap above it and the smallest spacer.
constexpr double cardNominalHeight = 292;
constexpr double gapAboveCard = 4;
constexpr double smallestSpacer = 8;

// A white area holding one centred child: where the logo goes while it is not shown.
class LogoStandIn : public QWidget {
public:
    // The layout makes this widget the child's parent. _rebuildLogo relies on that: it reaches the
    // stack's page through the child's parentWidget().
    explicit LogoStandIn(QWidget* child) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
};

// The sign that the logo picture is missing.
class MissingImageSign : public QWidget {
public:
    MissingImageSign() {
        setObjectName(QStringLiteral("loginLogoMissing"));
        setFixedSize(48, 48);
        setAccessibleName(QStringLiteral("图片无法显示"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintGlyph(painter, rect(), Glyph::imageNotSupported, theme::black(0.26));
    }
};

Card::Style loginCardStyle() {
    Card::Style style;
    style.cornerRadius = 12;
    style.elevation = 2;
    style.shadowColor = theme::black(0.12);
    style.padding = QMargins(20, 24, 20, 24);
    return style;
}

} // namespace

// Most widgets are created without a parent and get one when they join a layout, the stack or the
// page. _account, _password, _eye and _loginButton are not set here but by _buildCard, which
// therefore has to run before the tab order, the saved credentials and _rebuild use them.
LoginPage::LoginPage(QWidget* parent)
    : Page(parent), _scroll(new QScrollArea(this)), _spacer(new QWidget), _logo(new QStackedWidget),
      _logoImage(new QLabel), _logoPlaceholder(new BusyIndicator(28, 2, theme::rgb(theme::accent))),
      _logoMissing(new MissingImageSign),
      _version(textLabel(QStringLiteral("V1.1"), theme::font(13, QFont::Medium),
                         theme::rgb(theme::grey))),
      _publish(
          new TextButton(QStringLiteral("Corvane发布"), theme::rgb(theme::grey), theme::font(12))) {
    setObjectName(QStringLiteral("loginPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("loginColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(columnPadding, 0, columnPadding, 0);
    layout->setSpacing(0);
    _spacer->setObjectName(QStringLiteral("loginTopSpacer"));
    layout->addWidget(_spacer);
    _logo->setObjectName(QStringLiteral("loginLogo"));
    _logoImage->setObjectName(QStringLiteral("loginLogoImage"));
    _logoImage->setAccessibleName(QStringLiteral("Veyra"));
    _logoPlaceholder->setObjectName(QStringLiteral("loginLogoPlaceholder"));
    _logo->addWidget(_logoImage);
    _logo->addWidget(new LogoStandIn(_logoPlaceholder));
    _logo->addWidget(new LogoStandIn(_logoMissing));
    layout->addWidget(_logo, 0, Qt::AlignHCenter);
    layout->addSpacing(static_cast<int>(gapAboveCard));
    layout->addWidget(_buildCard());
    layout->addStretch(1);

    _scroll->setObjectName(QStringLiteral("loginScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(column);
    _scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns background filling on for the widget it is given. With
    // both fills off, the page's white shows through.
    column->setAutoFillBackground(false);

    _version->setObjectName(QStringLiteral("loginVersion"));
    // A child of the page and not of the scrolled column, so it keeps its corner while the form
    // scrolls. No layout manages it or the publish button; _placeCorners does.
    _version->setParent(this);
    _publish->setObjectName(QStringLiteral("publishButton"));
    _publish->setParent(this);
    _publish->setPadding(QMargins(8, 4, 8, 4));
    connect(_publish, &QAbstractButton::clicked, this, [this] {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("发布功能暂未开放"));
        }
    });

    // Tab goes from the password straight to the login button and reaches the eye after it,
    // although the eye sits inside the password box. Tab order works only between widgets of one
    // window, so this comes after all of them have been put under the page.
    setTabOrder(_account->edit(), _password->edit());
    setTabOrder(_password->edit(), _loginButton);
    setTabOrder(_loginButton, _eye);
    setTabOrder(_eye, _publish);

    _loadSavedCredentials();
    // The logo takes the place of its placeholder once the page has been drawn.
    AppContext::current().frames().addPostFrameCallback([self = QPointer<LoginPage>(this)] {
        if (LoginPage* page = self.data(); page != nullptr && page->isStillShown()) {
            page->_logoReady = true;
            page->_rebuild();
        }
    });
    // _logoReady is still false here, so this first pass shows the placeholder and decodes
    // nothing.
    _rebuild();
}

QWidget* LoginPage::_buildCard() {
    auto* card = new Card(loginCardStyle());
    card->setObjectName(QStringLiteral("loginCard"));
    QVBoxLayout* column = card->content();

    QLabel* title =
        textLabel(QStringLiteral("账号登录"), theme::font(17, QFont::DemiBold), theme::black(0.87));
    title->setObjectName(QStringLiteral("loginTitle"));
    column->addWidget(title);
    column->addSpacing(20);

    _account = new OutlinedTextField(QStringLiteral("账号"), Glyph::personOutline);
    _account->setObjectName(QStringLiteral("accountBox"));
    _account->edit()->setObjectName(QStringLiteral("accountField"));
    // Enter in the account field moves on instead of submitting. With the tab reason the line edit
    // selects its text, so typing replaces a prefilled password.
    connect(_account->edit(), &QLineEdit::returnPressed, this,
            [this] { _password->edit()->setFocus(Qt::TabFocusReason); });
    column->addWidget(_account);
    column->addSpacing(16);

    _password = new OutlinedTextField(QStringLiteral("密码"), Glyph::lockOutline);
    _password->setObjectName(QStringLiteral("passwordBox"));
    _password->edit()->setObjectName(QStringLiteral("passwordField"));
    // Starts without a text because _rebuild sets the accessible name and the tooltip to match the
    // state.
    _eye = new IconButton(Glyph::visibilityOff, QString());
    _eye->setObjectName(QStringLiteral("passwordVisibilityButton"));
    _eye->setGlyphColor(theme::black(0.54));
    connect(_eye, &QAbstractButton::clicked, this, [this] {
        _passwordHidden = !_passwordHidden;
        _rebuild();
    });
    _password->setTrailing(_eye);
    // Enter and the login button start the same coroutine; the _busy test in _submit stops a
    // second one from running beside the first.
    connect(_password->edit(), &QLineEdit::returnPressed, this,
            [this] { startDetached(_submit(), QStringLiteral("login")); });
    column->addWidget(_password);
    column->addSpacing(28);

    _loginButton = new FilledButton(QStringLiteral("登 录"), theme::rgb(theme::accent));
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _loginButton->setAccessibleName(QStringLiteral("登录"));
    _loginButton->setFixedHeight(48);
    _loginButton->setCornerRadius(8);
    _loginButton->setLabelFont(theme::font(16));
    _loginButton->setBusyIndicatorSize(22, 2);
    connect(_loginButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_submit(), QStringLiteral("login")); });
    column->addWidget(_loginButton);
    return card;
}

// Halves both sides at ratio 2, giving 512 × 256. In a window 400 wide the column has 400 − 56 =
// 344, so the logo shrinks to 344 × 172 and keeps its 2:1 shape. The ratio must not be zero.
QSizeF LoginPage::logoSizeFor(double windowWidth, double ratio) {
    double width = logoDesignWidth / ratio;
    double height = logoDesignHeight / ratio;
    const double columnWidth = windowWidth - 2 * columnPadding;
    if (width > columnWidth) {
        width = columnWidth;
        height = width * logoDesignHeight / logoDesignWidth;
    }
    return {width, height};
}

// Puts a quarter of the free height above the logo, on top of the smallest spacer. With 800
// available and a logo 256 high, 800 − (256 + 8 + 4 + 292) leaves 240, and 120 + 8 − 60 gives 68,
// within the bounds 8 and 128.
double LoginPage::_topPaddingFor(double availableHeight, double logoHeight) {
    const double free =
        availableHeight - (logoHeight + smallestSpacer + gapAboveCard + cardNominalHeight);
    // Also keeps the clamp valid: with a negative free height its upper bound would drop below the
    // lower one. Such a window gets the smallest spacer and the column scrolls.
    if (free > 0) {
        return std::clamp(free / 2 + smallestSpacer - free / 4, smallestSpacer,
                          free / 2 + smallestSpacer);
    }
    return smallestSpacer;
}

// Fills each field on its own, so an empty saved value leaves that field as it is.
void LoginPage::_loadSavedCredentials() {
    const Credentials saved = AuthService::instance().loadSavedCredentials();
    if (!saved.username.isEmpty()) {
        _account->edit()->setText(saved.username);
    }
    if (!saved.password.isEmpty()) {
        _password->edit()->setText(saved.password);
    }
}

// Runs at once up to the login call, so the busy state is set before control returns to the event
// loop.
QCoro::Task<> LoginPage::_submit() {
    if (_busy) {
        co_return;
    }
    _busy = true;
    _rebuild();
    const QPointer<Page> self(this);
    // Filled by a catch clause but shown only after the check that the page is still there.
    std::optional<QString> failure;
    try {
        co_await AuthService::instance().login(_account->edit()->text(), _password->edit()->text());
    } catch (const CatalogApiException& error) {
        // The two specific types are tried before std::exception and show their own text; the
        // general clause puts a prefix before what().
        failure = error.text();
    } catch (const NetworkCatalogException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QStringLiteral("登录失败：") + QString::fromUtf8(error.what());
    }
    // Nothing is reset on a page that is gone, since even writing _busy would touch a destroyed
    // object.
    if (!stillShown(self)) {
        co_return;
    }
    if (failure) {
        _showError(*failure);
    }
    // Reached after success as well as failure, so the form can be used again if the page stays.
    _busy = false;
    _rebuild();
}

void LoginPage::_showError(const QString& message) {
    if (!isStillShown()) {
        return;
    }
    if (MessageBar* bar = MessageBar::of(this)) {
        bar->showMessage(message);
    }
}

// Sets everything from the flags and can be called at any time once the card exists; repeating it
// without a change does not decode the logo again after a successful decode.
void LoginPage::_rebuild() {
    _loginButton->setBusy(_busy);
    _password->edit()->setEchoMode(_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    _eye->setGlyph(_passwordHidden ? Glyph::visibilityOff : Glyph::visibility);
    // The name says what a click will do, while the glyph shows the present state: a hidden
    // password has the crossed-out eye and the name for showing it.
    _eye->setAccessibleName(_passwordHidden ? QStringLiteral("显示密码")
                                            : QStringLiteral("隐藏密码"));
    _eye->setToolTip(_eye->accessibleName());
    _rebuildLogo();
}

// Sizes the logo and its spacer on each call, even before the picture is ready, so the card does
// not jump when the placeholder is replaced.
void LoginPage::_rebuildLogo() {
    const double ratio = devicePixelRatioF();
    const QSizeF size = logoSizeFor(window()->width(), ratio);
    const QSize shown(static_cast<int>(std::lround(size.width())),
                      static_cast<int>(std::lround(size.height())));
    _logo->setFixedSize(shown);
    _spacer->setFixedHeight(static_cast<int>(std::lround(_topPaddingFor(height(), size.height()))));
    if (!_logoReady) {
        _logo->setCurrentWidget(_logoPlaceholder->parentWidget());
        return;
    }
    // The stored ratio starts at 0, which no real ratio equals, so the first ready pass decodes.
    // After that, only another size or ratio does.
    if (size != _decodedLogoSize || ratio != _decodedLogoRatio) {
        QImageReader reader(logoAsset);
        // Decodes at device pixels: a logo of 344 × 172 at ratio 2 is read as 688 × 344, so it is
        // not scaled again when drawn.
        reader.setScaledSize(QSize(static_cast<int>(std::lround(size.width() * ratio)),
                                   static_cast<int>(std::lround(size.height() * ratio))));
        QImage image = reader.read();
        if (image.isNull()) {
            // The stored size and ratio stay unchanged on a failed read, so the next rebuild tries
            // again.
            _logo->setCurrentWidget(_logoMissing->parentWidget());
            return;
        }
        // Without this the label would take the device pixels for logical ones and show the logo
        // enlarged by the ratio.
        image.setDevicePixelRatio(ratio);
        _logoImage->setPixmap(QPixmap::fromImage(std::move(image)));
        _decodedLogoSize = size;
        _decodedLogoRatio = ratio;
    }
    _logo->setCurrentWidget(_logoImage);
}

// The scroll area covers the whole page, so both corner widgets are raised above it.
void LoginPage::_placeCorners() {
    _scroll->setGeometry(rect());
    _version->adjustSize();
    _version->move(16, 8);
    _version->raise();
    // Comes before the move, which uses the new size: in a page of 400 × 800 a button of 80 × 28
    // lands at 308, 764.
    _publish->adjustSize();
    _publish->move(width() - 12 - _publish->width(), height() - 8 - _publish->height());
    _publish->raise();
}

void LoginPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Later shows, such as after the window was hidden, leave the focus where the user had it.
    if (!_focusedOnce) {
        _focusedOnce = true;
        _account->edit()->setFocus(Qt::OtherFocusReason);
    }
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    _placeCorners();
    // The logo width depends on the window and the spacer on the page height, so both are worked
    // out again.
    _rebuild();
}

bool LoginPage::event(QEvent* event) {
    // A move to a screen with another pixel ratio decodes the logo for that ratio.
    if (event->type() == QEvent::ScreenChangeInternal) {
        _rebuild();
    }
    return Page::event(event);
}

} // namespace veyra
