#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPainter;

namespace veyra {

class TextButton;

enum class MessageStyle {
    // Across the whole width at the bottom, white on dark grey.
    standard,
    // Floating above the bottom with rounded corners, white on translucent green: a success.
    floatingSuccess,
};

// What a message can offer to do about itself ("撤销"): a button in the bar that ends the
// message and then runs `run`.
struct BarAction {
    QString text;
    std::function<void()> run;
};

struct BarMessage {
    QString text;
    MessageStyle style = MessageStyle::standard;
    std::chrono::milliseconds duration{4000};
    std::optional<BarAction> action;
};

// The transient messages at the bottom of the window: one at a time, in the order requested,
// each for its duration. It lies over the window's content and lets clicks through around it;
// only a message with an action takes the clicks on the bar, for its button.
//
// The action's button is the next Tab stop from wherever the keyboard is while the message
// shows, until the user has reached it once: a keyboard user who has just removed something can
// undo it with Tab and Enter, and one who goes on tabbing passes it once. Focus on the button
// goes back where it came from when the message ends.
class MessageBar : public QWidget {
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent);

    // The message bar of the window that shows `widget`.
    static MessageBar* of(const QWidget* widget);

    void showMessage(const QString& text, MessageStyle style = MessageStyle::standard,
                     std::chrono::milliseconds duration = std::chrono::seconds(4));
    void showMessage(const QString& text, BarAction action,
                     MessageStyle style = MessageStyle::standard,
                     std::chrono::milliseconds duration = std::chrono::seconds(4));

    // The message on screen and those waiting after it.
    std::optional<BarMessage> current() const { return _current; }
    QList<BarMessage> queued() const { return _queue; }
    // Ends the current message now; the next one follows at once.
    void dismissCurrent();
    // The button of the current message's action; hidden while the message has none.
    QAbstractButton* actionButton() const;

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
    void _enqueue(BarMessage message);
    void _showNext();
    void _place();
    void _triggerAction();
    void _onFocusChanged(QWidget* old, QWidget* now);
    void _leaveAction();
    void _paintActionFocus(QPainter& painter) const;

    QLabel* _label;
    TextButton* _action;
    // Where the keyboard was before it reached the action, to go back to when the message ends.
    QPointer<QWidget> _focusBeforeAction;
    bool _actionReached = false;
    QTimer _timer;
    std::optional<BarMessage> _current;
    QList<BarMessage> _queue;
    std::function<int()> _bottomInset;
};

} // namespace veyra
