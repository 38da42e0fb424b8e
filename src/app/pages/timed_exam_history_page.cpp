/*
 * Turns the service's list of finished papers into a score chart, three figures and a column of
 * rows, and keeps them in step with it. The constructor builds the fixed widgets once; _rebuild()
 * then fills them, at the end of construction and again, queued, after the service reports a
 * change. _rowsById and _order describe the rows now in the layout, so _rebuild() can reuse rows
 * and find the place of one that has gone. Row clicks start detached coroutines that carry the
 * record id, and a deletion comes back to the list only through the service's notification.
 */
#include "pages/timed_exam_history_page.h"

#include "pages/timed_exam_result_page.h"
#include "services/timed_exam_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "utils/duration_text.h"
#include "utils/percent_text.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/choice_dialog.h"
#include "widgets/dialog_answer.h"
#include "widgets/error_page.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/timed_exam_history_row.h"
#include "widgets/timed_exam_trend_chart.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace veyra {

namespace {

QString percentOf(const TimedExamTally& tally) {
    return tally.percentText() + QLatin1Char('%');
}

// The confirming button answers QDialog::Accepted, the one value _confirmDelete() acts on; the
// other carries dialogDeclined.
OverlayDialog* deleteDialog(QWidget* window) {
    return choiceDialog(window, QStringLiteral("deleteRecordDialog"), QStringLiteral("删除记录"),
                        QStringLiteral("确定删除这条考试记录吗？删除后无法恢复。"),
                        {{QStringLiteral("取消"), QStringLiteral("deleteRecordCancelButton"),
                          dialogDeclined, false, theme::accent},
                         {QStringLiteral("删除"), QStringLiteral("deleteRecordConfirmButton"),
                          QDialog::Accepted, true, theme::errorRed}});
}

// One of the three figures under the chart: the value big over its caption.
QLabel* figure(QHBoxLayout* row, const QString& caption, const char* name) {
    // Returns only the value label, for the caller to keep and fill later; the caption is fixed.
    // The label starts empty because _rebuild() sets its text.
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    QLabel* value = textLabel(QString(), theme::font(20, QFont::Bold), theme::black(0.87));
    value->setObjectName(QString::fromLatin1(name));
    value->setAlignment(Qt::AlignCenter);
    QLabel* captionText = textLabel(caption, theme::font(12), theme::rgb(theme::grey));
    captionText->setAlignment(Qt::AlignCenter);
    box->addWidget(value);
    box->addWidget(captionText);
    // The same stretch of 1 for each figure makes the three columns share the row evenly, whatever
    // the length of their texts.
    row->addLayout(box, 1);
    return value;
}

} // namespace

// The labels, the list, the scroll area and the empty text must all exist before the closing
// _rebuild(), which writes to them without null checks.
TimedExamHistoryPage::TimedExamHistoryPage(QWidget* parent)
    : Page(parent), _summaryCard(new Card), _chart(new TimedExamTrendChart) {
    setObjectName(QStringLiteral("timedExamHistoryPage"));
    setAutoFillBackground(true);

    auto* titleBar = new TitleBar(QStringLiteral("考试记录"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("timedExamHistoryBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The navigator is looked up at the click, not during construction, and without one the
        // button does nothing.
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);

    _summaryCard->setObjectName(QStringLiteral("timedExamTrendCard"));
    _summaryCard->content()->setSpacing(12);
    _summaryCard->content()->addWidget(_chart);
    auto* figures = new QHBoxLayout;
    _best = figure(figures, QStringLiteral("最高"), "historyBestText");
    _last = figure(figures, QStringLiteral("最近"), "historyLastText");
    _average = figure(figures, QStringLiteral("平均"), "historyAverageText");
    _summaryCard->content()->addLayout(figures);

    _list = new QWidget;
    _list->setObjectName(QStringLiteral("timedExamHistoryList"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(4, 0, 4, 0);
    _listLayout->setSpacing(8);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("timedExamHistoryColumn"));
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(12, 12, 12, 16);
    content->setSpacing(8);
    content->addWidget(_summaryCard);
    content->addWidget(_list);
    // The stretch takes the spare height, so a short history stays at the top instead of spreading
    // over the page.
    content->addStretch(1);
    _scroll = scrollingColumn(column, QStringLiteral("timedExamHistoryScroll"));

    // Shares the place below the title bar with _scroll: both are in the layout with stretch 1,
    // and _rebuild() shows exactly one of them.
    _empty =
        centredText(QStringLiteral("还没有考试记录"), theme::font(15), theme::rgb(theme::grey));
    _empty->setObjectName(QStringLiteral("timedExamHistoryEmptyText"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(_scroll, 1);
    layout->addWidget(_empty, 1);

    // A burst of notifications (several papers filed while this page was covered) makes one
    // rebuild: each walks the whole history.
    connect(&TimedExamService::instance(), &Observable::changed, this, [this] {
        // std::exchange sets the flag and returns its old value, so the first notification of a
        // burst queues the call and the later ones find true and do nothing. With the page as
        // context, Qt drops the queued call if the page is destroyed first.
        if (!std::exchange(_rebuildQueued, true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the rebuild, so a change reported while it runs queues
                    // another one instead of being lost.
                    _rebuildQueued = false;
                    _rebuild();
                },
                Qt::QueuedConnection);
        }
    });
    _rebuild();
}

QString TimedExamHistoryPage::bestText() const {
    return _best->text();
}

QString TimedExamHistoryPage::lastText() const {
    return _last->text();
}

QString TimedExamHistoryPage::averageText() const {
    return _average->text();
}

OverlayDialog* TimedExamHistoryPage::openDeleteDialog() const {
    return _deleteDialog.data();
}

QList<TimedExamHistoryRow*> TimedExamHistoryPage::rows() const {
    return _order;
}

// Brings the chart, the figures and the rows in line with the service's history, whose first entry
// is the latest paper. Rows are matched by record id, so a surviving paper keeps its widget and
// with it the keyboard focus.
void TimedExamHistoryPage::_rebuild() {
    if (!isStillShown()) {
        return;
    }
    const QList<TimedExamSummary>& history = TimedExamService::instance().history();
    const bool empty = history.isEmpty();
    _empty->setVisible(empty);
    _scroll->setVisible(!empty);

    // The chart and the figures: oldest first for the chart, the exact shares for the figures.
    QList<double> percents;
    QList<std::pair<qint64, qint64>> shares;
    percents.reserve(history.size());
    shares.reserve(history.size());
    qint64 bestTenths = 0;
    // Walks the history backwards because the chart wants the oldest paper first, while the rows
    // further down use the history's own order.
    for (auto summary = history.crbegin(); summary != history.crend(); ++summary) {
        const TimedExamTally& tally = summary->overall;
        // A paper without questions counts as 0 instead of dividing by zero. The 100.0 makes this
        // floating-point arithmetic: 29 of 40 gives 72.5.
        percents.append(tally.total == 0 ? 0.0 : 100.0 * tally.correct / tally.total);
        shares.append({tally.correct, tally.total});
        bestTenths = std::max(bestTenths, percentTenths(tally.correct, tally.total));
    }
    // The pass line is that of the latest paper; an empty history has no first entry to ask, hence
    // the fixed 60.
    _chart->setScores(percents, empty ? 60 : history.first().passPercent);
    _best->setText(empty ? QString() : tenthsText(bestTenths) + QLatin1Char('%'));
    _last->setText(empty ? QString() : percentOf(history.first().overall));
    // The mean is taken from the correct/total pairs, not from the doubles made for the chart.
    _average->setText(empty ? QString() : tenthsText(meanPercentTenths(shares)) + QLatin1Char('%'));
    _best->setAccessibleName(QStringLiteral("最高 ") + _best->text());
    _last->setAccessibleName(QStringLiteral("最近 ") + _last->text());
    _average->setAccessibleName(QStringLiteral("平均 ") + _average->text());

    // The rows: reused by id, the gone ones dropped, then laid out again in history order.
    QHash<QString, TimedExamHistoryRow*> kept;
    QList<TimedExamHistoryRow*> order;
    order.reserve(history.size());
    for (const TimedExamSummary& summary : history) {
        // take() also removes the entry, so after this loop _rowsById holds just the rows whose
        // records are gone. It returns null for an id without a row, which is how a new paper is
        // recognised.
        TimedExamHistoryRow* row = _rowsById.take(summary.id);
        if (!row) {
            row = new TimedExamHistoryRow(_list);
            // A copy for the lambdas, which live as long as the row; summary only refers into the
            // service's list. The connections are made once per row, so a reused row doesn't fire
            // twice.
            const QString id = summary.id;
            connect(row, &QAbstractButton::clicked, this,
                    [this, id] { startDetached(_openRecord(id), QStringLiteral("timed exam")); });
            connect(row, &TimedExamHistoryRow::deleteClicked, this, [this, id] {
                startDetached(_confirmDelete(id), QStringLiteral("delete timed exam"));
            });
        }
        // Set on reused rows as well, so their texts follow the record. A paper with 29 of 40
        // right reads "29/40（72.5%）".
        row->setData({summary.id, TimedExamResultPage::handInText(summary.endedAt),
                      summary.scopeTitle(),
                      QStringLiteral("%1/%2（%3）")
                          .arg(summary.overall.correct)
                          .arg(summary.overall.total)
                          .arg(percentOf(summary.overall)),
                      summary.passed, QStringLiteral("用时 ") + durationWords(summary.elapsed)});
        kept.insert(summary.id, row);
        order.append(row);
    }
    // A deleted row that had the keyboard hands it to the row that takes its place.
    int focusedGone = -1;
    for (TimedExamHistoryRow* gone : std::as_const(_rowsById)) {
        // Checked before hide(), since hiding a focused widget moves the focus away. The focus may
        // be on the row itself or on its delete button, and the index refers to _order as it was
        // before this rebuild.
        if (gone->isAncestorOf(QApplication::focusWidget()) || gone->hasFocus()) {
            focusedGone = static_cast<int>(_order.indexOf(gone));
        }
        gone->hide();
        // Deferred deletion, because the row may still be handling an event of its own further up
        // the stack.
        gone->deleteLater();
    }
    _rowsById = std::move(kept);
    // When the same widgets stand in the same order, the layout and the tab chain are left alone.
    if (order != _order) {
        while (_listLayout->count() > 0) {
            // Deletes the layout item only; the row widget still belongs to _list and is added
            // again below if it is in the new order.
            delete _listLayout->takeAt(0);
        }
        for (TimedExamHistoryRow* row : order) {
            _listLayout->addWidget(row);
        }
        // Tab follows the reading order: each row, then its delete button.
        QWidget* previous = nullptr;
        for (TimedExamHistoryRow* row : order) {
            if (previous) {
                setTabOrder(previous, row);
            }
            setTabOrder(row, row->deleteButton());
            previous = row->deleteButton();
        }
        _order = std::move(order);
    }
    if (focusedGone >= 0) {
        if (_order.isEmpty()) {
            setFocus(Qt::OtherFocusReason);
        } else {
            // Clamped to the last row: with five rows and the last one deleted, index 4 becomes 3.
            // After a deletion in the middle, the same index is the row that moved up. With no
            // rows left, the page itself takes the focus.
            _order.at(std::min(focusedGone, static_cast<int>(_order.size()) - 1))
                ->setFocus(Qt::OtherFocusReason);
        }
    }
}

// The id is taken by value because the coroutine can outlive the caller's string. The full record
// is read at the click, and one that can't be read gives a message instead of a page.
QCoro::Task<> TimedExamHistoryPage::_openRecord(QString id) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !isStillShown()) {
        co_return;
    }
    std::optional<TimedExamRecord> record = TimedExamService::instance().record(id);
    if (!record) {
        _showMessage(QStringLiteral("该记录无法读取"));
        co_return;
    }
    co_await navigator->push(
        buildPageOrShowError([&record] { return new TimedExamResultPage(std::move(*record)); }));
}

QCoro::Task<> TimedExamHistoryPage::_confirmDelete(QString id) {
    // One confirmation at a time: a second delete request is ignored while the dialog is visible.
    if (const QWidget* open = _deleteDialog.data(); open && open->isVisible()) {
        co_return;
    }
    // The page can be destroyed while the dialog waits for its answer. The pointer then turns
    // null, so it is checked after the await before any member is used.
    const QPointer<TimedExamHistoryPage> self(this);
    OverlayDialog* dialog = deleteDialog(window());
    _deleteDialog = dialog;
    const std::optional<int> answer = co_await askChoice(this, dialog);
    // An empty answer also differs from Accepted, so a dialog closed without a choice deletes
    // nothing.
    if (!stillShown(self) || answer != QDialog::Accepted) {
        co_return;
    }
    try {
        // The row goes with the service's notification.
        TimedExamService::instance().deleteRecord(id);
    } catch (const std::exception& failure) {
        _showMessage(QString::fromUtf8(failure.what()));
    }
}

void TimedExamHistoryPage::_showMessage(const QString& text) {
    if (MessageBar* bar = MessageBar::of(this)) {
        bar->showMessage(text);
    }
}

} // namespace veyra
