#pragma once

#include <QString>
#include <QWidget>

class QApplication;

namespace veyra {

class AppRootPage;
class MessageBar;
class Navigator;
class TextZoomService;

// The application object: the page stack with the root page at its bottom, and the bottom
// message bar over it. It fills the window the host gives it.
class MockExamApp : public QWidget {
    Q_OBJECT

public:
    // The application's title, as the system lists it.
    static QString title();

    explicit MockExamApp(QWidget* parent = nullptr);

    Navigator* navigator() const { return _navigator; }
    MessageBar* messageBar() const { return _messageBar; }
    AppRootPage* rootPage() const { return _root; }

    // The application-wide settings, before any window exists: the name that places the
    // per-user data, the theme and the fonts.
    static void prepare(QApplication& application);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text size: the user's at once, and Ctrl with +, - and 0 to change it.
    void _watchTextZoom();
    void _zoom(void (TextZoomService::*step)());

    Navigator* _navigator;
    AppRootPage* _root;
    MessageBar* _messageBar;
};

} // namespace veyra
