/*
 * Draws a card with a clickable header and, below it, a list of wrapping rows that shows while the
 * card is open. Data flows one way: setRows() and setExpanded() store what they are given and call
 * _refresh(), which brings the widgets in line with it. Clicks only come back as signals: the menu
 * does not open or close itself, so the receiver of headerClicked() has to call setExpanded(). The
 * header keeps a reference to the menu and reads its glyph, colour and open state whenever it
 * paints.
 */
#include "widgets/expandable_practice_menu.h"

#include "theme.h"
#include "widgets/accessible_clickable.h"
#include "widgets/action_button.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/wrapped_text.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int paddingX = 20;
constexpr int glyphSize = 28;
constexpr int iconGap = 16;
constexpr int rowIndent = 52;
constexpr int countSlot = 56;
constexpr int chevronSize = 22;
constexpr int rowPaddingY = 12;
constexpr int rowMinHeight = 48;
// Shared by heightForWidth() and paintEvent(), so that the painted name wraps just where it was
// measured to.
constexpr int nameFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

// The wash over a row of the menu: while pressed or focused from the keyboard, and lighter under
// the pointer.
QColor rowWash(const QAbstractButton& row) {
    if (row.isDown() || hasKeyboardFocus(&row)) {
        return theme::black(0.06);
    }
    return row.underMouse() ? theme::black(0.03) : QColor(Qt::transparent);
}

// One subfield of an open menu: the name wraps under itself, the count and the chevron stay
// at the right.
class SubfieldOptionTile : public QAbstractButton {
public:
    explicit SubfieldOptionTile(QWidget* parent) : QAbstractButton(parent) {
        makeTappable(*this);
        setFont(theme::font(15));
        setSizePolicy(heightForWidthPolicy());
    }

    // Does nothing for an unchanged row, which spares a layout pass when the same rows are set
    // again. After a change the geometry is announced as well, since the new name may wrap to
    // another number of lines.
    void setRow(const QString& name, const QString& count) {
        if (name != text() || count != _count) {
            setText(name);
            _count = count;
            setAccessibleName(name);
            setAccessibleDescription(count);
            updateGeometry();
            update();
        }
    }

    QString countText() const { return _count; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The 10000 leaves the name free to grow downwards. At a width of 162 or less nothing is
        // left for the name, and the 1 keeps the rectangle valid.
        const QRect area(0, 0, std::max(1, _nameWidth(width)), 10000);
        const int height = fontMetrics().boundingRect(area, nameFlags, text()).height();
        // Two lines of 20 px give 40 + 24 = 64; a single one gives 44 and is raised to 48.
        return std::max(rowMinHeight, height + 2 * rowPaddingY);
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    QSize minimumSizeHint() const override { return {120, rowMinHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor wash = rowWash(*this);
        if (wash.alpha() > 0) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
            painter.fillPath(shape, wash);
        }
        const qreal centreY = height() / 2.0;
        // Laid out from the right edge: in a row 360 wide the chevron starts at 318, the count
        // fills 258 to 314 and the name 52 to 250.
        const int chevronLeft = width() - paddingX - chevronSize;
        paintGlyph(painter,
                   QRectF(chevronLeft, centreY - chevronSize / 2.0, chevronSize, chevronSize),
                   Glyph::chevronRight, theme::rgb(theme::lightGrey));
        painter.setFont(theme::font(15, QFont::Medium));
        painter.setPen(theme::rgb(theme::grey));
        painter.drawText(QRect(chevronLeft - 4 - countSlot, 0, countSlot, height()),
                         Qt::AlignRight | Qt::AlignVCenter, _count);
        // Back to the widget's own font, the one heightForWidth() measured with; another could
        // wrap the name into more lines than the row has room for.
        painter.setFont(font());
        painter.setPen(theme::rgb(theme::entryText));
        painter.drawText(QRect(rowIndent, 0, _nameWidth(width()), height()), nameFlags, text());
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!clickOnEnter(*this, event)) {
            QAbstractButton::keyPressEvent(event);
        }
    }

private:
    // What the indent, the margin, the chevron, the count and the gaps of 4 and 8 leave: the width
    // less 162. paintEvent() places its parts by the same constants, so a change there has to be
    // made here too.
    static int _nameWidth(int width) {
        return width - rowIndent - paddingX - chevronSize - 4 - countSlot - 8;
    }

    QString _count;
};

} // namespace

// The header of the menu: the whole row opens and closes it.
class MenuHeader : public QAbstractButton {
public:
    MenuHeader(ExpandablePracticeMenu& menu, QWidget* parent)
        : QAbstractButton(parent), _menu(menu) {
        // The role first: a screen reader's view of the header is made once, on first use.
        setAccessibleRole(this, QAccessible::Button);
        setAccessibleExpanded(this, false);
        makeTappable(*this);
        setFixedHeight(ActionButton::cardHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor wash = rowWash(*this);
        if (wash.alpha() > 0) {
            // Inside the card's rounded corners: all four while closed, the upper two when open.
            QPainterPath shape;
            const QRectF area(rect());
            // The open shape reaches 12 px below the header, which puts its lower arcs outside;
            // the clip then cuts it off straight at the header's bottom edge.
            shape.addRoundedRect(area.adjusted(0, 0, 0, _menu.isExpanded() ? 12 : 0), 12, 12);
            QPainterPath clip;
            clip.addRect(area);
            painter.fillPath(shape.intersected(clip), wash);
        }
        const qreal centreY = height() / 2.0;
        qreal x = paddingX;
        paintGlyph(painter, QRectF(x, centreY - glyphSize / 2.0, glyphSize, glyphSize),
                   _menu.glyph(), _menu.color());
        x += glyphSize + iconGap;
        const qreal indicatorLeft = width() - paddingX - 24;
        paintGlyph(painter, QRectF(indicatorLeft, centreY - 12, 24, 24),
                   _menu.isExpanded() ? Glyph::expandLess : Glyph::expandMore,
                   theme::rgb(0xFF9E9E9E));
        painter.setFont(theme::font(17, QFont::DemiBold));
        painter.setPen(theme::rgb(theme::entryText));
        // In a header too narrow for a label the width would turn negative; it stops at 0.
        painter.drawText(QRectF(x, 0, std::max(0.0, indicatorLeft - x - 8), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!clickOnEnter(*this, event)) {
            QAbstractButton::keyPressEvent(event);
        }
    }

private:
    ExpandablePracticeMenu& _menu;
};

// The initialisers run in the order in which the class declares the members, so _body has to stay
// declared before _rowLayout, which is built on it. The header gets a reference to a menu still
// under construction and does no more than store it.
ExpandablePracticeMenu::ExpandablePracticeMenu(Glyph glyph, const QString& label,
                                               const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _color(color), _header(new MenuHeader(*this, this)),
      _rule(new QWidget), _body(new QWidget), _rowLayout(new QVBoxLayout(_body)),
      _empty(new QLabel(QStringLiteral("暂无分领域"))) {
    _header->setText(label);
    _header->setAccessibleName(label);
    connect(_header, &QAbstractButton::clicked, this, &ExpandablePracticeMenu::headerClicked);
    // Its rows wrap: the height follows the width (a Fixed one would stop at sizeHint()).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    _rule->setFixedHeight(1);
    _rule->setAutoFillBackground(true);
    QPalette rulePalette = _rule->palette();
    rulePalette.setColor(QPalette::Window, theme::rgb(0xFFEEEEEE));
    _rule->setPalette(rulePalette);

    _rowLayout->setContentsMargins(0, 4, 0, 4);
    _rowLayout->setSpacing(0);
    _empty->setFont(theme::font(14));
    QPalette emptyPalette = _empty->palette();
    emptyPalette.setColor(QPalette::WindowText, theme::black(0.45));
    _empty->setPalette(emptyPalette);
    _empty->setContentsMargins(rowIndent, 12, paddingX, 12);
    _rowLayout->addWidget(_empty);

    const int margin = ActionButton::shadowMargin;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(_header);
    layout->addWidget(_rule);
    layout->addWidget(_body);
    // Comes last because it touches the header, the rule, the body and the empty label. It leaves
    // the new menu closed, with the rule and the body hidden.
    _refresh();
}

QAbstractButton* ExpandablePracticeMenu::header() const {
    return _header;
}

QList<QAbstractButton*> ExpandablePracticeMenu::rowButtons() const {
    QList<QAbstractButton*> visible;
    for (QAbstractButton* button : _rowButtons) {
        // Asks for the row's own hidden flag, not whether it is on screen, so the rows in use are
        // returned for a closed menu too.
        if (!button->isHidden()) {
            visible.append(button);
        }
    }
    return visible;
}

void ExpandablePracticeMenu::setExpanded(bool expanded) {
    if (expanded != _expanded) {
        _expanded = expanded;
        _refresh();
    }
}

// Replaces the whole list. The names of the row widgets are built from objectName() at this
// moment, so the menu's own name has to be set before.
void ExpandablePracticeMenu::setRows(const QList<Row>& rows) {
    _rows = rows;
    _refresh();
}

void ExpandablePracticeMenu::_refresh() {
    setAccessibleExpanded(_header, _expanded);
    _header->update();
    // Tiles are added when there are too few and never removed. Going from 5 rows to 3 hides the
    // tiles 3 and 4; going back to 5 shows them again with new content.
    while (_rowButtons.size() < _rows.size()) {
        auto* tile = new SubfieldOptionTile(_body);
        // The tile keeps this position, so the index in rowClicked() is that of the row in the
        // latest setRows(). Inserting here also keeps the empty label behind the tiles.
        const int index = static_cast<int>(_rowButtons.size());
        connect(tile, &QAbstractButton::clicked, this, [this, index] { Q_EMIT rowClicked(index); });
        _rowLayout->insertWidget(index, tile);
        _rowButtons.append(tile);
    }
    for (qsizetype index = 0; index < _rowButtons.size(); ++index) {
        // The cast holds because this function alone adds to _rowButtons, and adds nothing but
        // SubfieldOptionTile.
        auto* tile = static_cast<SubfieldOptionTile*>(_rowButtons[index]);
        if (index < _rows.size()) {
            const Row& row = _rows[index];
            tile->setObjectName(objectName() + QStringLiteral("_row_") + row.id);
            tile->setRow(row.name, row.countText);
        }
        tile->setHidden(index >= _rows.size());
    }
    _empty->setObjectName(objectName() + QStringLiteral("_empty"));
    _empty->setHidden(!_rows.isEmpty());
    // A layout gives hidden widgets no room, so the closed card needs no more height than its
    // header and margins.
    _rule->setVisible(_expanded);
    _body->setVisible(_expanded);
}

void ExpandablePracticeMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = ActionButton::shadowMargin;
    // Inset by the same margin as the layout, so the card lies right behind the header and the
    // rows.
    paintEntryCard(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin));
}

} // namespace veyra
