#pragma once

#include "widgets/card.h"

#include <QList>
#include <QStringList>

class QLabel;

namespace veyra {

class FilledButton;
class OptionTile;
class WrappedText;

// The question on the practice page: the type tag beside the numbered stem, one tile per option,
// for multiple-choice questions the confirm button, and once answered the hint that options can
// still be changed. Tiles are reused from one question to the next.
class QuestionCard : public Card {
    Q_OBJECT

public:
    explicit QuestionCard(QWidget* parent = nullptr);

    // `multiSelect`: the options are toggled and confirmed rather than answered by one tap.
    void setQuestion(const QString& typeLabel, const QString& numberedStem,
                     const QStringList& options, bool multiSelect);
    void setSelected(const QList<bool>& selected);
    void setConfirm(bool shown, const QString& text, bool enabled);
    void setHintShown(bool shown);
    // The keys that pick each option, shown as the tile's tooltip.
    void setKeyHints(const QList<QStringList>& keys);
    // Also installed on every tile, now and later (the page's answering keys).
    void setKeyFilter(QObject* filter);

    QList<OptionTile*> visibleTiles() const;
    FilledButton* confirmButton() const { return _confirm; }

Q_SIGNALS:
    void optionTapped(int index);
    void confirmClicked();

private:
    QLabel* _typeTag;
    WrappedText* _stem;
    QList<OptionTile*> _tiles;
    qsizetype _shownTiles = 0;
    class QVBoxLayout* _options;
    FilledButton* _confirm;
    QLabel* _hint;
    QObject* _keyFilter = nullptr;
};

} // namespace veyra
