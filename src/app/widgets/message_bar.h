#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;

namespace veyra {

enum class MessageStyle {
    // Across the whole width at the bottom, white on dark grey.
    standard,
    // Floating above the bottom with rounded corners, white on translucent green: a success.
    floatingSuccess,
};

struct BarMessage {
    QString text;
    MessageStyle style = MessageStyle::standard;
    std::chrono::milliseconds duration{4000};
};

// The transient messages at the bottom of the window: one at a time, in the order requested,
// each for its duration. It lies over the window's content and lets clicks through around it.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent);

    // The message bar of the window that shows `widget`.
    static MessageBar* of(const QWidget* widget);

    void showMessage(const QString& text, MessageStyle style = MessageStyle::standard,
                     std::chrono::milliseconds duration = std::chrono::seconds(4));

    // The message on screen and those waiting after it.
    std::optional<BarMessage> current() const { return _current; }
    QList<BarMessage> queued() const { return _queue; }
    // Ends the current message now; the next one follows at once.
    void dismissCurrent();

    // Where the bottom of the free area is: the height at the window's bottom to stay above
    // (a navigation bar), asked each time a message appears and at every placeAgain().
    void setBottomInsetProvider(std::function<int()> provider);
    // Places the message on screen again, for when the free area has changed under it (another
    // page came on top).
    void placeAgain();

Q_SIGNALS:
    void messageShown(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showNext();
    void _place();

    QLabel* _label;
    QTimer _timer;
    std::optional<BarMessage> _current;
    QList<BarMessage> _queue;
    std::function<int()> _bottomInset;
};

} // namespace veyra
