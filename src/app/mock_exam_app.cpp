#include "mock_exam_app.h"

#include "pages/app_root_page.h"
#include "services/text_zoom_service.h"
#include "text_zoom.h"
#include "theme.h"
#include "widgets/keyboard_focus.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QDebug>
#include <QShortcut>

namespace veyra {

QString MockExamApp::title() {
    return QStringLiteral("Veyra V1.1-windows");
}

MockExamApp::MockExamApp(QWidget* parent)
    : QWidget(parent), _navigator(new Navigator(this)), _root(new AppRootPage),
      _messageBar(new MessageBar(this)) {
    setObjectName(QStringLiteral("mockExamApp"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::pageBackground));
    setPalette(palette);
    _navigator->setHome(_root);
    _messageBar->setBottomInsetProvider([this] {
        const Page* top = _navigator->top();
        return top ? top->bottomOverlayInset() : 0;
    });
    // A message stays above the navigation bar of whichever page is on top while it shows.
    connect(_navigator, &Navigator::topChanged, _messageBar, &MessageBar::placeAgain);
    _messageBar->raise();
    _watchTextZoom();
}

void MockExamApp::_watchTextZoom() {
    TextZoomService& zoom = TextZoomService::instance();
    applyTextScale(zoom.scale());
    connect(&zoom, &Observable::changed, this,
            [] { applyTextScale(TextZoomService::instance().scale()); });
    // Ctrl and + (or =, the key it shares on most keyboards), Ctrl and -, Ctrl and 0.
    const auto bind = [this](QKeySequence::StandardKey standard, const QKeySequence& extra,
                             const QString& name, void (TextZoomService::*step)()) {
        QList<QKeySequence> sequences = QKeySequence::keyBindings(standard);
        if (!sequences.contains(extra)) {
            sequences.append(extra);
        }
        for (const QKeySequence& keys : sequences) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setObjectName(name);
            connect(shortcut, &QShortcut::activated, this, [this, step] { _zoom(step); });
        }
    };
    bind(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal),
         QStringLiteral("zoomInShortcut"), &TextZoomService::zoomIn);
    bind(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus),
         QStringLiteral("zoomOutShortcut"), &TextZoomService::zoomOut);
    bind(QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_0),
         QStringLiteral("zoomResetShortcut"), &TextZoomService::reset);
}

void MockExamApp::_zoom(void (TextZoomService::*step)()) {
    try {
        (TextZoomService::instance().*step)();
    } catch (const std::exception& failure) {
        qWarning().noquote() << "The text size could not be stored:" << failure.what();
        _messageBar->showMessage(QStringLiteral("文字大小未能保存"));
    }
}

void MockExamApp::prepare(QApplication& application) {
    // The per-user data folder is named after the application; the command-line tools use
    // the same name so that they see the same store.
    QApplication::setApplicationName(QStringLiteral("Veyra"));
    // The desktop entry the window belongs to, for desktops that match windows by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.veyra.Veyra"));
    theme::applyApplicationTheme(application);
    trackKeyboardFocus(application);
}

void MockExamApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _navigator->setGeometry(rect());
}

} // namespace veyra
