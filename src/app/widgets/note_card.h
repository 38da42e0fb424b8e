#pragma once

#include <QAbstractButton>

namespace veyra {

class WrappedText;

// The candidate's note under a question's explanation: the heading "我的笔记" and the note, or
// "添加笔记" while there is none. A press opens the note for editing.
class NoteCard : public QAbstractButton {
    Q_OBJECT

public:
    explicit NoteCard(QWidget* parent = nullptr);

    // The note shown; empty shows the invitation to add one.
    void setNote(const QString& text);
    QString note() const { return _note; }
    // The text on the card: the note, or "添加笔记".
    QString shownText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _note;
    WrappedText* _text;
};

} // namespace veyra
