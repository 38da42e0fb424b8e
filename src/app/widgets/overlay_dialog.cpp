/*
 * Turns a QDialog into a plain child widget stretched over its parent, with a barrier painted
 * across it and a card centred between two stretches. present() sizes, shows and focuses it, and
 * an event filter on the parent keeps the two the same size while the dialog is visible. Clicks,
 * keys and close requests are then checked against the dismissible flag.
 */
#include "widgets/overlay_dialog.h"

#include "widgets/card.h"
#include "widgets/focus_chain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int sideMargin = 40;

Card::Style dialogCardStyle() {
    Card::Style style;
    style.cornerRadius = 12;
    style.elevation = 8;
    style.shadowColor = QColor(0, 0, 0, 60);
    style.padding = QMargins(24, 24, 24, 24);
    style.margin = 8;
    return style;
}

} // namespace

OverlayDialog::OverlayDialog(QWidget* window, bool dismissible)
    : QDialog(window), _card(new Card(dialogCardStyle(), this)), _dismissible(dismissible) {
    // A child of the window's root widget, not a window of its own.
    setWindowFlags(Qt::Widget);
    // Closing just hides the dialog, so its owner can present it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->addStretch(1);
    layout->addWidget(_card);
    layout->addStretch(1);
    window->installEventFilter(this);
    hide();
}

QVBoxLayout* OverlayDialog::content() const {
    return _card->content();
}

void OverlayDialog::present() {
    // The filter skips resizes while the dialog is hidden, so the size is taken afresh here.
    setGeometry(parentWidget()->rect());
    show();
    raise();
    if (!focusFirstIn(this)) {
        setFocus(Qt::OtherFocusReason);
    }
}

void OverlayDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void OverlayDialog::mousePressEvent(QMouseEvent* event) {
    const bool onBarrier = !_card->geometry().contains(event->position().toPoint());
    if (onBarrier && _dismissible) {
        reject();
    }
    // Accepted on the card too, or the press would propagate to the parent window.
    event->accept();
}

void OverlayDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !_dismissible) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OverlayDialog::closeEvent(QCloseEvent* event) {
    if (!_dismissible) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
    }
    return QDialog::eventFilter(watched, event);
}

bool OverlayDialog::focusNextPrevChild(bool next) {
    // Keep Tab inside the dialog: the page behind it is not reachable while it is open.
    QWidget* current = focusWidget() ? focusWidget() : this;
    // The focus chain is a ring through the whole window, so widgets outside the dialog are
    // stepped over until one can take Tab or the walk is back at its start.
    QWidget* candidate = current;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate != this && isAncestorOf(candidate) &&
            (candidate->focusPolicy() & Qt::TabFocus) && candidate->isVisible() &&
            candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate && candidate != current);
    // True even when nothing was found: the key counts as handled, and focus does not leave the
    // dialog.
    return true;
}

} // namespace veyra
