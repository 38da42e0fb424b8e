#pragma once

#include <QDialog>

class QVBoxLayout;

namespace veyra {

class Card;

// A modal dialog drawn inside the window: a barrier darkens the window's content and takes
// every click, a card in the middle holds the dialog, and Tab cycles within it. A dismissible
// dialog closes without a result (rejected) when the barrier is clicked or Escape is pressed;
// a non-dismissible one only when its owner closes it.
//
// It lives inside the window rather than in a window of its own, so that it moves, scales and
// is captured with the window, and needs no compositing window manager for its barrier.
class OverlayDialog : public QDialog {
    Q_OBJECT

public:
    OverlayDialog(QWidget* window, bool dismissible);

    // The card's column.
    QVBoxLayout* content() const;
    Card* card() const { return _card; }
    bool isDismissible() const { return _dismissible; }

    // Shows the dialog over the window, without waiting for it.
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Card* _card;
    bool _dismissible;
};

} // namespace veyra
