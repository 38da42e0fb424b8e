/*
 * Builds a dialog from a list of answers and runs it as an awaitable question over a page. Each
 * button finishes the dialog with its own code, dialogResult turns that into the value of a
 * coroutine, and askChoice wraps the wait with clean-up and focus handling. The page, the dialog
 * and the earlier focus widget can all go away during the wait, so they are held in QPointers and
 * tested again afterwards.
 */
#include "widgets/choice_dialog.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/dialog_answer.h"
#include "widgets/overlay_dialog.h"
#include "widgets/page.h"
#include "widgets/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace veyra {

OverlayDialog* choiceDialog(QWidget* window, const QString& objectName, const QString& title,
                            const QString& text, const QList<DialogChoice>& choices) {
    auto* dialog = new OverlayDialog(window, true);
    dialog->setObjectName(objectName);
    dialog->setAccessibleName(title);
    QVBoxLayout* content = dialog->content();
    content->addWidget(wrappedTextLabel(title, theme::font(18, QFont::DemiBold), theme::black(0.87),
                                        objectName + QStringLiteral("Title")));
    content->addSpacing(16);
    content->addWidget(wrappedTextLabel(text, theme::font(14), theme::black(0.87),
                                        objectName + QStringLiteral("Text")));
    content->addSpacing(24);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    for (const DialogChoice& choice : choices) {
        QAbstractButton* button = nullptr;
        if (choice.filled) {
            auto* filled = new FilledButton(choice.text, theme::rgb(choice.color));
            filled->setLabelFont(theme::font(14, QFont::Medium));
            filled->setCornerRadius(20);
            filled->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // Measured after the label font is set, so the fixed width is taken from the button as
            // it will be drawn.
            filled->setFixedSize(filled->sizeHint().width(), 40);
            button = filled;
        } else {
            auto* plain = new TextButton(choice.text, theme::rgb(choice.color),
                                         theme::font(14, QFont::Medium));
            plain->setFixedHeight(40);
            button = plain;
        }
        button->setObjectName(choice.objectName);
        // The code is captured by value because `choices` belongs to the caller and may be gone
        // when the button is clicked. With the dialog as context object, the connection ends with
        // it.
        QObject::connect(button, &QAbstractButton::clicked, dialog,
                         [dialog, code = choice.code] { dialog->done(code); });
        actions->addWidget(button);
    }
    content->addLayout(actions);
    return dialog;
}

QCoro::Task<std::optional<int>> askChoice(Page* owner, OverlayDialog* dialog) {
    const QPointer<OverlayDialog> guarded(dialog);
    const QPointer<Page> page(owner);
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    // A discarded page finishes the dialog through reject, whereas a destroyed page has the dialog
    // deleted, which ends the wait through the destroyed signal that dialogResult listens to.
    QObject::connect(owner, &Page::discarded, dialog, &QDialog::reject);
    QObject::connect(owner, &QObject::destroyed, dialog, &QObject::deleteLater);
    // Started before the dialog is presented: the task runs up to its first suspension at once, so
    // its connections exist before any answer can arrive.
    QCoro::Task<std::optional<int>> answering = dialogResult(dialog);
    dialog->present();
    const std::optional<int> code = co_await std::move(answering);
    // One read of each guarded pointer: GCC cannot tell that a second read is not null.
    if (OverlayDialog* const answered = guarded.data()) {
        answered->deleteLater();
    }
    // Back where the user was, as when a page above closes.
    Page* const shown = page.data();
    QWidget* const before = focusBefore.data();
    // Focus moves back only when the earlier widget is still alive, visible and inside this page.
    // Otherwise it could be taken from whatever the user has moved on to.
    if (shown && shown->isStillShown() && before && before->isVisible() &&
        shown->isAncestorOf(before)) {
        before->setFocus(Qt::OtherFocusReason);
    }
    co_return code;
}

} // namespace veyra
