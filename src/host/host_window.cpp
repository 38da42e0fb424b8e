#include "host_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#ifdef Q_OS_WIN
#include "host/win/app_icon.h"
#include "host/win/pinned_title.h"
#include "host/win/title_bar_theme.h"
#include "host/win/window_placement.h"
#endif

namespace veyra {

namespace {

// Built once: adding the five pictures reads each file's header.
const QIcon& applicationIcon() {
    static const QIcon icon = [] {
        QIcon built;
        for (const int size : {16, 32, 48, 64, 128}) {
            built.addFile(QStringLiteral(":/icons/veyra_%1.png").arg(size), QSize(size, size));
        }
        return built;
    }();
    return icon;
}

} // namespace

QString HostWindow::pinnedTitle() {
    return QStringLiteral("VeyraV1.1-windows");
}

HostWindow::HostWindow(QWidget* content) : _content(content) {
    setObjectName(QStringLiteral("hostWindow"));
    // A caption with the system menu, minimise and close; no sizing border, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(logicalWidth, logicalHeight);
    setWindowTitle(pinnedTitle());
    setWindowIcon(applicationIcon());
    content->setParent(this);
    content->setGeometry(rect());
}

void HostWindow::centreOnPrimaryScreen() {
#ifdef Q_OS_WIN
    // The outer size comes from the frame of the window's style at the DPI of the monitor the
    // window starts on; the position centres it on the primary screen.
    win::applyWindowPlacement(reinterpret_cast<HWND>(winId()), win::initialWindowPlacement());
#else
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // The outer size, frame included, once the window system has told it.
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
#endif
}

void HostWindow::bringForward() {
    if (!isVisible()) {
        return;
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void HostWindow::showReady() {
    showNormal();
    setWindowTitle(pinnedTitle());
    setWindowIcon(applicationIcon());
    _setNativeIcons();
}

bool HostWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The native window has just been created (hidden): its frame takes the theme before the
    // user can see it.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0) {
        applyTitleBarTheme();
        _setNativeIcons();
    }
    return handled;
}

void HostWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowTitleChange && !_pinningTitle &&
        windowTitle() != pinnedTitle()) {
        _pinningTitle = true;
        setWindowTitle(pinnedTitle());
        _pinningTitle = false;
    }
    QWidget::changeEvent(event);
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _content->setGeometry(rect());
}

void HostWindow::applyTitleBarTheme() {
#ifdef Q_OS_WIN
    // Only the title bar follows the system's light or dark setting; the pages stay light.
    win::applyTitleBarTheme(reinterpret_cast<HWND>(internalWinId()));
#endif
}

void HostWindow::_setNativeIcons() {
#ifdef Q_OS_WIN
    win::setWindowIconsFromAppIcon(reinterpret_cast<HWND>(internalWinId()));
#endif
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    if (eventType == "windows_generic_MSG") {
        const auto* native = static_cast<const MSG*>(message);
        LRESULT handled = 0;
        if (win::handlePinnedTitle(native->hwnd, native->message, native->wParam, native->lParam,
                                   &handled)) {
            *result = static_cast<qintptr>(handled);
            return true;
        }
        if (win::isColorizationChangedMessage(native->message)) {
            applyTitleBarTheme();
            *result = 0;
            return true;
        }
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace veyra
