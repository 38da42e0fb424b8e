#include "mock_exam_app.h"

#include "pages/app_root_page.h"
#include "theme.h"
#include "widgets/keyboard_focus.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"

#include <QApplication>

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
}

void MockExamApp::prepare(QApplication& application) {
    // The per-user data folder is named after the application; the command-line tools use
    // the same name so that they see the same store.
    QApplication::setApplicationName(QStringLiteral("Veyra"));
    theme::applyApplicationTheme(application);
    trackKeyboardFocus(application);
}

void MockExamApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _navigator->setGeometry(rect());
}

} // namespace veyra
