/*
 * Carries the editing of a question's note from opening to storing. editQuestionNote fills the
 * dialog with the stored note, waits for it, and hands the text to the note service only when the
 * dialog finished with saveCode. The text travels through a shared string that the finished
 * handler fills, so the dialog is not read after the wait. While it is open, _onTextChanged holds
 * the field to the limit and refreshes the counter.
 */
#include "widgets/note_dialog.h"

#include "services/question_note_service.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/choice_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/page.h"
#include "widgets/text_label.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace veyra {

namespace {

constexpr int limit = QuestionNoteService::maximumLength;

// Lengths are counted in QChar units, so an emoji stored as a surrogate pair adds 2 to the
// counter.
QString counterText(qsizetype length) {
    return QStringLiteral("%1/%2").arg(length).arg(limit);
}

} // namespace

NoteDialog::NoteDialog(QWidget* window, const QString& note)
    : OverlayDialog(window, true), _editor(new QPlainTextEdit), _counter(new QLabel) {
    setObjectName(QStringLiteral("noteDialog"));
    setAccessibleName(QStringLiteral("我的笔记"));
    QVBoxLayout* column = content();
    column->addWidget(wrappedTextLabel(QStringLiteral("我的笔记"), theme::font(18, QFont::DemiBold),
                                       theme::black(0.87), QStringLiteral("noteDialogTitle")));
    column->addSpacing(12);

    _editor->setObjectName(QStringLiteral("noteEditor"));
    _editor->setAccessibleName(QStringLiteral("笔记内容"));
    _editor->setPlaceholderText(QStringLiteral("记下做错的原因、易混的知识点……"));
    _editor->setFont(theme::font(14));
    // Tab moves on to the buttons instead of entering a tab character, so the keyboard can leave
    // the field.
    _editor->setTabChangesFocus(true);
    _editor->setMinimumHeight(180);
    _editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #E0E0E0; "
                                          "border-radius: 8px; padding: 6px; background: white; }"
                                          "QPlainTextEdit:focus { border: 1.5px solid #4A9FE8; }"));
    _editor->setPlainText(note.left(limit));
    _editor->moveCursor(QTextCursor::End);
    // The editor has the focus and receives the keys first; the filter lets the dialog see
    // Ctrl+Enter before the editor handles it.
    _editor->installEventFilter(this);
    column->addWidget(_editor);

    _counter->setObjectName(QStringLiteral("noteCounter"));
    _counter->setFont(theme::font(12));
    _counter->setAlignment(Qt::AlignRight);
    QPalette palette = _counter->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(theme::grey));
    _counter->setPalette(palette);
    column->addSpacing(4);
    column->addWidget(_counter);
    column->addSpacing(12);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new TextButton(QStringLiteral("取消"), theme::rgb(theme::grey),
                                  theme::font(14, QFont::Medium));
    cancel->setObjectName(QStringLiteral("noteCancelButton"));
    cancel->setFixedHeight(40);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* save = new FilledButton(QStringLiteral("保存"), theme::rgb(theme::accent));
    save->setObjectName(QStringLiteral("noteSaveButton"));
    save->setToolTip(QStringLiteral("保存（Ctrl+Enter）"));
    save->setLabelFont(theme::font(14, QFont::Medium));
    save->setCornerRadius(20);
    save->setFixedSize(save->sizeHint().width(), 40);
    connect(save, &QAbstractButton::clicked, this, [this] { done(saveCode); });
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);

    connect(_editor, &QPlainTextEdit::textChanged, this, &NoteDialog::_onTextChanged);
    // The text was set before the signal was connected, so this first call is what fills the
    // counter.
    _onTextChanged();
    _editor->setFocus(Qt::OtherFocusReason);
}

QString NoteDialog::text() const {
    return _editor->toPlainText();
}

void NoteDialog::_onTextChanged() {
    QString text = _editor->toPlainText();
    if (text.size() > limit) {
        // Typed or pasted past the limit: what does not fit is not taken, and the cursor stays
        // where the typing was.
        const int position = std::min(_editor->textCursor().position(), limit);
        text.truncate(limit);
        // The cut can fall inside a surrogate pair. If a pair's first half is the last unit that
        // fits, its second half is gone, so the first is dropped too and the text ends one below
        // the limit.
        if (text.back().isHighSurrogate()) {
            text.chop(1);
        }
        // setPlainText would emit textChanged and enter this method again; the counter is updated
        // below in any case.
        const QSignalBlocker blocker(_editor);
        _editor->setPlainText(text);
        QTextCursor cursor = _editor->textCursor();
        // setPlainText puts the cursor at the start, so it is set back. The second bound matters
        // after a dropped surrogate half, when the text is shorter than the limit.
        cursor.setPosition(std::min(position, static_cast<int>(text.size())));
        _editor->setTextCursor(cursor);
    }
    _counter->setText(counterText(text.size()));
    _counter->setAccessibleName(
        QStringLiteral("已输入 %1 字，最多 %2 字").arg(text.size()).arg(limit));
}

bool NoteDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Without Ctrl both go on
        // to the editor and start a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            done(saveCode);
            return true;
        }
    }
    return OverlayDialog::eventFilter(watched, event);
}

// The id is taken by value because the coroutine still needs it after the wait, when the caller's
// string may be gone.
QCoro::Task<> editQuestionNote(Page* owner, QString questionId) {
    const QPointer<Page> page(owner);
    auto* dialog =
        new NoteDialog(owner->window(), QuestionNoteService::instance().note(questionId));
    // Read when it finishes: the dialog is gone soon after.
    const auto saved = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, saved](int code) {
        if (code == NoteDialog::saveCode) {
            *saved = dialog->text();
        }
    });
    const std::optional<int> code = co_await askChoice(owner, dialog);
    // An empty optional also differs from saveCode, so ending without a code leaves the stored
    // note untouched, just as cancelling does.
    if (code != NoteDialog::saveCode) {
        co_return;
    }
    try {
        QuestionNoteService::instance().setNote(questionId, *saved);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Saving a note failed:" << failure.what();
        // The owner may have been deleted during the wait, which clears the QPointer, or discarded
        // but not yet deleted, which isStillShown tells. In both cases the failure is only logged.
        if (Page* const shown = page.data(); shown && shown->isStillShown()) {
            if (MessageBar* bar = MessageBar::of(shown)) {
                bar->showMessage(QStringLiteral("笔记未能保存，请重试"));
            }
        }
    }
}

} // namespace veyra
