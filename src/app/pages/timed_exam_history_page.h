#pragma once

#include "widgets/page.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace veyra {

class Card;
class OverlayDialog;
class TimedExamHistoryRow;
class TimedExamTrendChart;

// The handed-in timed papers: the trend of the latest scores against the pass line with the
// best, the latest and the average score, then one row per paper, the latest first. A row opens
// the paper's result; its delete button removes the record after a confirmation.
//
// Built from TimedExamService's history and rebuilt on its changed(). The rows are single
// painted widgets with one delete button each, reused by record id from one rebuild to the
// next, so a full history of a thousand papers stays cheap to show and to rebuild.
class TimedExamHistoryPage : public Page {
    Q_OBJECT

public:
    explicit TimedExamHistoryPage(QWidget* parent = nullptr);

    TimedExamTrendChart* chart() const { return _chart; }
    // "72.5%": the figures as shown; empty while there is no history.
    QString bestText() const;
    QString lastText() const;
    QString averageText() const;
    // The rows in the order shown.
    QList<TimedExamHistoryRow*> rows() const;
    // The confirmation on screen, if any.
    OverlayDialog* openDeleteDialog() const;

private:
    void _rebuild();
    QCoro::Task<> _openRecord(QString id);
    QCoro::Task<> _confirmDelete(QString id);
    void _showMessage(const QString& text);

    Card* _summaryCard;
    TimedExamTrendChart* _chart;
    QLabel* _best;
    QLabel* _last;
    QLabel* _average;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    QLabel* _empty;
    QScrollArea* _scroll;
    QHash<QString, TimedExamHistoryRow*> _rowsById;
    QList<TimedExamHistoryRow*> _order;
    QPointer<OverlayDialog> _deleteDialog;
    bool _rebuildQueued = false;
};

} // namespace veyra
