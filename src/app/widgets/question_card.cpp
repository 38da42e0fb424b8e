/*
 * Builds the question's widgets once and refills them for each question. setQuestion() adds option
 * tiles when there are too few and records how many are in use; setSelected(), setKeyHints() and
 * visibleTiles() work on that many, so it has to be called before them. Clicks leave as signals
 * with the option's index, and what they mean for the answer is left to the receiver.
 */
#include "widgets/question_card.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/option_tile.h"
#include "widgets/wrapped_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

namespace {

Card::Style cardStyle() {
    Card::Style style;
    style.elevation = 1;
    return style;
}

} // namespace

QuestionCard::QuestionCard(QWidget* parent)
    : Card(cardStyle(), parent), _typeTag(new QLabel),
      _stem(new WrappedText(QString(), theme::font(15), theme::black(0.87), 1.45)),
      _options(new QVBoxLayout),
      _confirm(new FilledButton(QStringLiteral("确认答案"), theme::rgb(theme::accent))),
      _hint(new QLabel(QStringLiteral("可点击选项修改答案，修改后将按最新作答重新计分"))) {
    setObjectName(QStringLiteral("questionCard"));
    QVBoxLayout* column = content();
    column->setSpacing(12);

    _typeTag->setObjectName(QStringLiteral("questionTypeTag"));
    _typeTag->setFont(theme::font(12));
    _typeTag->setAlignment(Qt::AlignCenter);
    _typeTag->setStyleSheet(QStringLiteral("QLabel { color: white; background: #4A9FE8; "
                                           "border-radius: 4px; padding: 2px 6px; }"));
    // Holds the tag at the size of its text, so its coloured ground does not stretch with the row.
    _typeTag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _stem->setObjectName(QStringLiteral("questionStem"));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    // The tag sits level with the stem's first line.
    heading->addWidget(_typeTag, 0, Qt::AlignTop);
    heading->addWidget(_stem, 1);
    column->addLayout(heading);

    _options->setSpacing(10);
    // Added while still empty, so that tiles created later land between the stem and the confirm
    // button.
    column->addLayout(_options);

    _confirm->setObjectName(QStringLiteral("confirmAnswerButton"));
    _confirm->setFixedHeight(44);
    _confirm->setCornerRadius(8);
    _confirm->setLabelFont(theme::font(15, QFont::Medium));
    _confirm->setToolTip(QStringLiteral("Enter 或空格：确认"));
    connect(_confirm, &QAbstractButton::clicked, this, &QuestionCard::confirmClicked);
    column->addWidget(_confirm);

    _hint->setObjectName(QStringLiteral("reviseHintText"));
    _hint->setFont(theme::font(12));
    _hint->setWordWrap(true);
    QPalette palette = _hint->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(theme::grey));
    _hint->setPalette(palette);
    column->addWidget(_hint);
}

// Tiles are added but not removed. After a question with 4 options, one with 2 refills tiles 0 and
// 1 and hides 2 and 3, and one with 5 creates tile 4 first. Selection and tooltips are not set
// here; setSelected() and setKeyHints() do that for the new question.
void QuestionCard::setQuestion(const QString& typeLabel, const QString& numberedStem,
                               const QStringList& options, bool multiSelect) {
    _typeTag->setText(typeLabel);
    _typeTag->setAccessibleName(typeLabel);
    _stem->setText(numberedStem);
    while (_tiles.size() < options.size()) {
        auto* tile = new OptionTile;
        // The size before appending is the new tile's position. The handler can capture it by
        // value because tiles keep their place in the list.
        const int index = static_cast<int>(_tiles.size());
        tile->setObjectName(QStringLiteral("optionTile_%1").arg(index));
        connect(tile, &QAbstractButton::clicked, this,
                [this, index] { Q_EMIT optionTapped(index); });
        // setKeyFilter() reaches only the tiles that exist when it is called, so later ones get
        // the filter here.
        if (_keyFilter) {
            tile->installEventFilter(_keyFilter);
        }
        _options->addWidget(tile);
        _tiles.append(tile);
    }
    for (qsizetype index = 0; index < _tiles.size(); ++index) {
        const bool used = index < options.size();
        if (used) {
            _tiles[index]->setOption(options[index], multiSelect);
        }
        _tiles[index]->setVisible(used);
    }
    _shownTiles = options.size();
}

void QuestionCard::setSelected(const QList<bool>& selected) {
    for (qsizetype index = 0; index < _shownTiles; ++index) {
        // Options beyond the end of the list count as not selected: with 3 tiles, a list holding
        // one true selects the first and clears the other two.
        _tiles[index]->setSelected(index < selected.size() && selected[index]);
    }
}

void QuestionCard::setConfirm(bool shown, const QString& text, bool enabled) {
    _confirm->setVisible(shown);
    _confirm->setText(text);
    _confirm->setAccessibleName(text);
    _confirm->setEnabled(enabled);
}

void QuestionCard::setHintShown(bool shown) {
    _hint->setVisible(shown);
}

void QuestionCard::setKeyHints(const QList<QStringList>& keys) {
    for (qsizetype index = 0; index < _shownTiles; ++index) {
        // A tile without keys gets an empty list, which clears the tooltip left by an earlier
        // question. Keys "A" and "1" give "按键：A 或 1".
        const QStringList& tileKeys = index < keys.size() ? keys[index] : QStringList();
        _tiles[index]->setToolTip(tileKeys.isEmpty() ? QString()
                                                     : QStringLiteral("按键：") +
                                                           tileKeys.join(QStringLiteral(" 或 ")));
    }
}

// The card keeps a plain pointer and does not own the filter, which therefore has to live as long
// as setQuestion() may still create tiles.
void QuestionCard::setKeyFilter(QObject* filter) {
    _keyFilter = filter;
    _confirm->installEventFilter(filter);
    for (OptionTile* tile : std::as_const(_tiles)) {
        tile->installEventFilter(filter);
    }
}

QList<OptionTile*> QuestionCard::visibleTiles() const {
    return _tiles.mid(0, _shownTiles);
}

} // namespace veyra
