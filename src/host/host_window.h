#pragma once

#include <QString>
#include <QWidget>

namespace veyra {

// The one window of the application: 390 × 844 logical pixels, not resizable, no maximise,
// centred on the primary screen, its title pinned whatever tries to change it, the
// application's icons, and the application filling it.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int logicalWidth = 390;
    static constexpr int logicalHeight = 844;
    static QString pinnedTitle();

    // The window keeps `content` and lets it fill the client area.
    explicit HostWindow(QWidget* content);

    QWidget* content() const { return _content; }

    // Centres the window on the primary screen.
    void centreOnPrimaryScreen();
    // Shows the window in its normal state, with its title and icons set again.
    void showReady();
    // Restores and activates the window when a later start of the application asks for it. A
    // window not shown yet is left alone: it shows itself after its first frame.
    void bringForward();

protected:
    // Makes the title bar follow the system's light or dark app setting (Windows; elsewhere the
    // window system draws the frame). Called whenever the native window is created, so before it
    // is ever shown, and again when the system's colours change.
    virtual void applyTitleBarTheme();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void _setNativeIcons();

    QWidget* _content;
    bool _pinningTitle = false;
};

} // namespace veyra
