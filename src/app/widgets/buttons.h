#pragma once

#include "widgets/icon_glyph.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <optional>

namespace veyra {

class BusyIndicator;

// What every tappable control of the screens shares: Tab reaches it, the pointer over it is
// tracked for its hover wash and shows a pointing hand.
void makeTappable(QWidget& widget);

// Enter and Return click a focused, enabled button, as Space does; true when the key was taken.
// Every button of the screens handles its key presses through this first.
bool clickOnEnter(QAbstractButton& button, QKeyEvent* event);

// The panel of a full-width tile that is a button as a whole: white with corners of 12, washed
// darker while pressed or focused from the keyboard and lightly under the pointer.
void paintTilePanel(QPainter& painter, const QAbstractButton& tile);

// The buttons of the screens. Each is a QAbstractButton, so it is reached by Tab, pressed by
// Space or Enter, and offers screen readers its name and a press action. A click does not take
// the keyboard focus from where the user is typing; a focused button shows a ring.

// A round button that shows one glyph (back, close, the eye of the password field).
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(Glyph glyph, const QString& accessibleName, QWidget* parent = nullptr);

    void setGlyph(Glyph glyph);
    Glyph glyph() const { return _glyph; }
    void setGlyphColor(const QColor& color);
    void setGlyphSize(int size);
    void setButtonSize(int size);

    QSize sizeHint() const override { return {_buttonSize, _buttonSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Glyph _glyph;
    QColor _color;
    int _glyphSize = 24;
    int _buttonSize = 48;
};

// A flat button: a text in a colour, with an optional glyph before it.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    TextButton(const QString& text, const QColor& color, const QFont& font,
               QWidget* parent = nullptr);

    void setLeadingGlyph(Glyph glyph, int size);
    void setPadding(const QMargins& padding);
    void setColor(const QColor& color);
    QColor color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _color;
    std::optional<Glyph> _glyph;
    int _glyphSize = 0;
    int _gap = 8;
    QMargins _padding{12, 8, 12, 8};
};

// A button filled with a colour, white label, rounded corners; while busy it shows a white
// spinner instead of its label and is disabled.
class FilledButton : public QAbstractButton {
    Q_OBJECT

public:
    FilledButton(const QString& text, const QColor& fill, QWidget* parent = nullptr);

    void setCornerRadius(qreal radius);
    void setLabelFont(const QFont& font);
    // `diameter` and `stroke` of the spinner shown while busy.
    void setBusyIndicatorSize(int diameter, qreal stroke);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    BusyIndicator* busyIndicator() const { return _indicator; }
    QColor fill() const { return _fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor _fill;
    qreal _radius = 8;
    bool _busy = false;
    BusyIndicator* _indicator = nullptr;
};

} // namespace veyra
