#pragma once

#include "widgets/icon_glyph.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace veyra {

class GlyphView;
class MenuHeader;

// An entry of the exam tab that opens into a list of subfields: the card of an ActionButton
// whose header shows the icon, the label and an expand indicator, and, while open, below a
// thin rule one row per subfield with its name, count and a chevron; "暂无分领域" when there is
// no subfield. Rows are reused across updates, so a rebuild keeps the keyboard focus in place.
class ExpandablePracticeMenu : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QString id; // names the row's widget: "<menu name>_row_<id>"
        QString name;
        QString countText;
    };

    ExpandablePracticeMenu(Glyph glyph, const QString& label, const QColor& color,
                           QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return _expanded; }
    // The rows shown while open.
    void setRows(const QList<Row>& rows);
    QAbstractButton* header() const;
    // The visible row buttons, in order.
    QList<QAbstractButton*> rowButtons() const;
    Glyph glyph() const { return _glyph; }
    QColor color() const { return _color; }

Q_SIGNALS:
    void headerClicked();
    void rowClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _refresh();

    Glyph _glyph;
    QColor _color;
    bool _expanded = false;
    QList<Row> _rows;
    MenuHeader* _header;
    QWidget* _rule;
    QWidget* _body;
    QVBoxLayout* _rowLayout;
    QList<QAbstractButton*> _rowButtons;
    QLabel* _empty;
};

} // namespace veyra
