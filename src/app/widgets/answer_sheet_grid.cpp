/*
 * Lays out, paints and operates a grid of numbered cells inside a single widget, so a cell is just
 * an index and its geometry is computed on demand. Painting, hit testing and screen reader
 * rectangles all go through the same pitch and column count, which follow from the current width.
 * Mouse, keyboard and the accessible press action meet in activate(), which emits cellTapped. Two
 * accessible classes present the grid as a list with button children, and they read names,
 * rectangles and focus back from the grid. The first grid built installs the factory that creates
 * them.
 */
#include "widgets/answer_sheet_grid.h"

#include "theme.h"
#include "widgets/keyboard_focus.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace veyra {

namespace {

// Distance from the left edge of one cell to the next, and likewise between rows: 40 + 8 = 48.
constexpr int pitch = AnswerSheetGrid::cellSize + AnswerSheetGrid::gap;

// The spoken word for a state, used by cellName() when the cell data brings no stateName of its
// own.
QString stateWord(AnswerCellState state) {
    switch (state) {
    case AnswerCellState::correct:
        return QStringLiteral("正确");
    case AnswerCellState::wrong:
        return QStringLiteral("错误");
    case AnswerCellState::current:
        return QStringLiteral("当前题");
    case AnswerCellState::unanswered:
        return QStringLiteral("未答");
    }
    // Reached only by a value outside the four cases; the cell's name then has no state word.
    return {};
}

// The mark of a flagged cell: its top right corner in orange, inside the cell's rounding.
void paintFlagCorner(QPainter& painter, const QRectF& cell, const QPainterPath& shape) {
    // Length of both legs. In a cell from (0, 0) to (40, 40) the triangle joins (26, 0), (40, 0)
    // and (40, 14).
    constexpr qreal corner = 14;
    QPainterPath triangle;
    triangle.moveTo(cell.right() - corner, cell.top());
    triangle.lineTo(cell.right(), cell.top());
    triangle.lineTo(cell.right(), cell.top() + corner);
    triangle.closeSubpath();
    painter.fillPath(triangle.intersected(shape), QColor(0xEF, 0x6C, 0x00));
}

// One cell as a screen reader sees it.
class AnswerCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds the grid weakly, because a screen reader can keep asking about a cell after the widget
    // is gone. The index must not be negative: validGrid() checks the upper bound only, and
    // child() passes on no negative one.
    AnswerCellAccessible(AnswerSheetGrid* grid, int index) : _grid(grid), _index(index) {}

    bool isValid() const override { return validGrid() != nullptr; }
    // A cell has no QObject of its own, so Qt can't find its interface through an object; the
    // grid's interface registers it and keeps the id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const AnswerSheetGrid* grid = _grid.data();
        // The handle belongs to the top-level widget and is null until that widget has a native
        // window.
        return grid ? grid->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return _grid ? QAccessible::queryAccessibleInterface(_grid.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        const AnswerSheetGrid* grid = validGrid();
        if (grid && kind == QAccessible::Name) {
            return grid->cellName(_index);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const AnswerSheetGrid* grid = validGrid();
        if (!grid) {
            return {};
        }
        // Accessibility works in screen coordinates, while cellRect() is relative to the grid. The
        // size needs no mapping.
        const QRect local = grid->cellRect(_index);
        return QRect(grid->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        if (const AnswerSheetGrid* grid = validGrid()) {
            // The widget holds the real focus; a cell counts as focused when the grid has it and
            // the index is the grid's focused one.
            state.focused = grid->hasFocus() && grid->focusedCell() == _index;
            state.invisible = !grid->isVisible();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) {
            // The cast must come before the conversion to void*: with two base classes the action
            // part sits at another address than the object itself.
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        AnswerSheetGrid* grid = validGrid();
        if (grid && action == pressAction()) {
            // Takes the same route as a click or Enter, so listeners of cellTapped can't tell them
            // apart.
            grid->activate(_index);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return _index; }

private:
    // The grid while this is one of its cells, else nullptr.
    AnswerSheetGrid* validGrid() const {
        // The QPointer turns null when the grid is destroyed, which makes the cell invalid instead
        // of dangling.
        AnswerSheetGrid* grid = _grid.data();
        return grid && _index < grid->itemCount() ? grid : nullptr;
    }

    QPointer<AnswerSheetGrid> _grid;
    int _index;
};

// The grid as a list whose items are its cells. Cell interfaces are made when first asked for
// and live as long as this one.
class AnswerSheetGridAccessible : public QAccessibleWidget {
public:
    explicit AnswerSheetGridAccessible(AnswerSheetGrid* grid)
        : QAccessibleWidget(grid, QAccessible::List) {}

    ~AnswerSheetGridAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so they are deleted through
        // their ids, not with delete.
        for (const QAccessible::Id id : std::as_const(_cells)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return grid()->itemCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= grid()->itemCount()) {
            return nullptr;
        }
        // Asking again for an index returns the interface made before, so a cell keeps one
        // identity and one id for the screen reader.
        if (const auto found = _cells.constFind(index); found != _cells.cend()) {
            return QAccessible::accessibleInterface(*found);
        }
        auto* cell = new AnswerCellAccessible(grid(), index);
        _cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const AnswerCellAccessible*>(child);
        // The parent check rejects a cell of another grid, whose index would otherwise pass for
        // one of this grid's.
        return cell && cell->parent() == this ? cell->index() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // A point in a gap gives -1 from cellAt(), which child() turns into nullptr.
        return child(grid()->cellAt(grid()->mapFromGlobal(QPoint(x, y))));
    }

    QAccessibleInterface* focusChild() const override {
        // In an empty grid the focused cell is still 0, but child() refuses it because the item
        // count is 0.
        return grid()->hasFocus() ? child(grid()->focusedCell()) : nullptr;
    }

private:
    AnswerSheetGrid* grid() const { return static_cast<AnswerSheetGrid*>(widget()); }

    // Ids by cell index, filled lazily from the const child(), hence mutable.
    mutable QHash<int, QAccessible::Id> _cells;
};

// Chooses by the object's actual type and ignores the class name; nullptr leaves other objects to
// Qt's other factories.
QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (auto* grid = qobject_cast<AnswerSheetGrid*>(object)) {
        return new AnswerSheetGridAccessible(grid);
    }
    return nullptr;
}

} // namespace

// A negative count is treated as 0. cellDataFor must hold a callable, since painting and naming
// call it unchecked.
AnswerSheetGrid::AnswerSheetGrid(int itemCount, std::function<AnswerSheetCellData(int)> cellDataFor,
                                 QWidget* parent)
    : QWidget(parent), _itemCount(std::max(0, itemCount)), _cellDataFor(std::move(cellDataFor)) {
    // The initializer of a local static runs once per process, so later grids don't install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("answerSheetGrid"));
    setAccessibleName(QStringLiteral("题号"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(heightForWidthPolicy());
}

// Numbers the cell by the question in its data, not by its place: in a filtered sheet cell 0 may
// carry index 2 and is read as "第3题". A flagged wrong cell there reads "第3题 错误 已标记".
QString AnswerSheetGrid::cellName(int index) const {
    const AnswerSheetCellData look = cellData(index);
    return QStringLiteral("第%1题 ").arg(look.index + 1) +
           (look.stateName.isEmpty() ? stateWord(look.state) : look.stateName) +
           (look.flagged ? QStringLiteral(" ") + look.flagName : QString());
}

int AnswerSheetGrid::_columnsFor(int width) {
    // The last column needs no gap after it, so one gap is added before dividing: a width of 328
    // gives 336 / 48 = 7, while 327 gives 6. The minimum of 1 keeps the divisions by the column
    // count valid in a very narrow widget.
    return std::max(1, (width + gap) / pitch);
}

int AnswerSheetGrid::heightForWidth(int width) const {
    if (_itemCount == 0) {
        return 0;
    }
    const int columns = _columnsFor(width);
    // Rounds up: 10 cells in 7 columns need (10 + 6) / 7 = 2 rows, which are 2 * 48 - 8 = 88 high.
    const int rows = (_itemCount + columns - 1) / columns;
    return rows * pitch - gap;
}

QSize AnswerSheetGrid::sizeHint() const {
    // Prefers seven columns, 328 wide; the real width decides how many there are.
    const int width = 7 * pitch - gap;
    return {width, heightForWidth(width)};
}

QSize AnswerSheetGrid::minimumSizeHint() const {
    return {cellSize, _itemCount == 0 ? 0 : cellSize};
}

QRect AnswerSheetGrid::cellRect(int index) const {
    const int columns = columnCount();
    return {(index % columns) * pitch, (index / columns) * pitch, cellSize, cellSize};
}

int AnswerSheetGrid::cellAt(const QPoint& position) const {
    // Division truncates towards zero, so without this check a position of -5 would land in column
    // 0 or row 0.
    if (position.x() < 0 || position.y() < 0) {
        return -1;
    }
    const int column = position.x() / pitch;
    const int row = position.y() / pitch;
    // Without the column check, a point to the right of the last column would count as a cell of
    // the next row. The remainders rule out the gaps: x = 45 is past the 40 of its cell.
    if (column >= columnCount() || position.x() % pitch >= cellSize ||
        position.y() % pitch >= cellSize) {
        return -1;
    }
    const int index = row * columnCount() + column;
    return index < _itemCount ? index : -1;
}

// Out of range targets are clamped, so callers can add or subtract freely. An empty grid returns
// first, because std::clamp needs a lower bound no greater than the upper one.
void AnswerSheetGrid::setFocusedCell(int index) {
    if (_itemCount == 0) {
        return;
    }
    index = std::clamp(index, 0, _itemCount - 1);
    if (index == _focused) {
        return;
    }
    // Repaints the old cell before the index changes and the new one after it, so the ring leaves
    // one and appears on the other.
    update(cellRect(_focused));
    _focused = index;
    update(cellRect(_focused));
    scrollToFocusedCell();
    if (hasFocus()) {
        _announceFocus();
    }
}

void AnswerSheetGrid::scrollToFocusedCell() {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            const QPoint centre = mapTo(area->widget(), cellRect(_focused).center());
            // The margins count from the cell's centre, so 40 covers its half of 20 and leaves 20
            // more around it. Only the nearest scroll area is moved.
            area->ensureVisible(centre.x(), centre.y(), cellSize, cellSize);
            return;
        }
    }
}

void AnswerSheetGrid::activate(int index) {
    // The check covers callers that don't make their own, such as Enter in an empty grid, where
    // _focused is 0. The signal carries the cell's place, not the question's number.
    if (index >= 0 && index < _itemCount) {
        Q_EMIT cellTapped(index);
    }
}

void AnswerSheetGrid::_announceFocus() {
    // Without an active screen reader no interfaces are created just to move the focus.
    if (!QAccessible::isActive() || _itemCount == 0) {
        return;
    }
    if (QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this)) {
        if (QAccessibleInterface* cell = grid->child(_focused)) {
            QAccessibleEvent event(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void AnswerSheetGrid::paintEvent(QPaintEvent* event) {
    if (_itemCount == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(theme::font(15, QFont::DemiBold));
    const int columns = columnCount();
    const QRect dirty = event->rect();
    // Limits the work to rows that touch the dirty area: one from y = 100 to 139 gives row 2
    // alone. Cell data is fetched for these rows only.
    const int firstRow = std::max(0, dirty.top() / pitch);
    const int lastRow = std::min((_itemCount - 1) / columns, dirty.bottom() / pitch);
    const bool ring = hasKeyboardFocus(this);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            // The last row may be partly filled; with 10 cells in 7 columns it stops after three.
            if (index >= _itemCount) {
                break;
            }
            const QRectF cell = cellRect(index);
            const AnswerSheetCellData look = _cellDataFor(index);
            QPainterPath shape;
            shape.addRoundedRect(cell, 8, 8);
            painter.fillPath(shape, look.background);
            if (index == _pressed) {
                painter.fillPath(shape, theme::black(0.08));
            }
            if (ring && index == _focused) {
                painter.setPen(QPen(theme::rgb(theme::accent).darker(130), 2));
                painter.setBrush(Qt::NoBrush);
                // The pen is 2 wide and centred on its path, so the inset of 1 keeps the ring
                // inside the cell.
                painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
            }
            if (look.flagged) {
                paintFlagCorner(painter, cell, shape);
            }
            // The number comes last so that the pressed shade, the ring and the flag corner don't
            // cover it.
            painter.setPen(look.foreground);
            painter.drawText(cell, Qt::AlignCenter, QString::number(look.index + 1));
        }
    }
}

void AnswerSheetGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press in a gap stores -1, and the release then does nothing.
    _pressed = cellAt(event->position().toPoint());
    if (_pressed >= 0) {
        update(cellRect(_pressed));
    }
}

void AnswerSheetGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Clears the pressed cell first, so the shade goes away wherever the button is released.
    const int pressed = std::exchange(_pressed, -1);
    if (pressed < 0) {
        return;
    }
    update(cellRect(pressed));
    // A tap counts only when press and release hit the same cell; sliding off cancels it. The
    // focus moves before activate(), so listeners already see the tapped cell as focused.
    if (cellAt(event->position().toPoint()) == pressed) {
        _focused = pressed;
        activate(pressed);
    }
}

void AnswerSheetGrid::keyPressEvent(QKeyEvent* event) {
    const int columns = columnCount();
    switch (event->key()) {
    case Qt::Key_Left:
        setFocusedCell(_focused - 1);
        break;
    case Qt::Key_Right:
        setFocusedCell(_focused + 1);
        break;
    case Qt::Key_Up:
        // Clamping applies to row steps too: with 7 columns, Up from cell 3 asks for -4 and goes
        // to cell 0.
        setFocusedCell(_focused - columns);
        break;
    case Qt::Key_Down:
        setFocusedCell(_focused + columns);
        break;
    case Qt::Key_Home:
        setFocusedCell(0);
        break;
    case Qt::Key_End:
        setFocusedCell(_itemCount - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down taps once; the repeats are still accepted and go no further.
        if (!event->isAutoRepeat()) {
            activate(_focused);
        }
        break;
    default:
        // Other keys go to the base class, which leaves them for the parent widgets.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AnswerSheetGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(cellRect(_focused));
    _announceFocus();
}

void AnswerSheetGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(cellRect(_focused));
}

} // namespace veyra
