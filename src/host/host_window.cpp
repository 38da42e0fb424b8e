#include "host_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace veyra {

namespace {

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        icon.addFile(QStringLiteral(":/icons/veyra_%1.png").arg(size), QSize(size, size));
    }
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void HostWindow::showReady() {
    showNormal();
    setWindowTitle(pinnedTitle());
    setWindowIcon(applicationIcon());
    _applyPlatformLook();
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

void HostWindow::_applyPlatformLook() {}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace veyra
