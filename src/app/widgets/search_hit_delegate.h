#pragma once

#include <QStyledItemDelegate>

namespace veyra {

// Paints a row of SearchHitListModel: a white card with the subject as a chip and the question
// type beside it, and under them the stem in at most two lines, ended by "…" when it is longer,
// every hit of a search word in bold accent blue. All rows are one height, which the fonts of
// the current text scale give, so the view lays out only the rows it shows.
class SearchHitDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of every row at the current text scale.
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace veyra
