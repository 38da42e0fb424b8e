/*
 * Shows one of two question lists, the book or the questions that left it, as a column of reusable
 * row widgets. Every refresh ends in _rebuild: _items joins the progress ledger with the bank,
 * _rowFor finds or creates a row per question, and _arrange lays the rows out and sets the Tab
 * order. A row's button writes to the progress service and leaves the widgets alone; the services'
 * change signals bring the page up to date through _scheduleRebuild. _rowsById and _order describe
 * the same set of rows, so they have to be replaced or cleared together.
 */
#include "pages/wrong_book_page.h"

#include "export/question_export.h"
#include "services/app_settings_service.h"
#include "services/export_questions.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "services/question_note_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/buttons.h"
#include "widgets/choice_chip.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"
#include "widgets/wrong_book_row.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace veyra {

namespace {

// Also serves as a marker: _remove compares the text of the message on display with it to find an
// earlier removal message.
const QString removedMessage = QStringLiteral("已移出错题本");
const QString saveFailedMessage = QStringLiteral("操作未能保存，请重试");

// The date is taken after the conversion to local time, so 2027-01-03 23:30 UTC reads 2027-01-04
// on a machine at UTC+8.
QString dateOf(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// Undoing a removal from the bottom message, which may outlive the page.
void putBackFromMessage(const QPointer<MessageBar>& bar, const QString& questionId) {
    try {
        PracticeProgressService::instance().putBackIntoWrongBook(questionId);
    } catch (const std::runtime_error&) {
        // The guarded pointer is null once the bar is destroyed. The question has been tried by
        // then; what is dropped is the report of the failure.
        if (MessageBar* shown = bar.data()) {
            shown->showMessage(saveFailedMessage);
        }
    }
}

} // namespace

// A common shape for the ledger's two kinds of records, so that the joining, the date line and the
// rows need one code path for both views.
struct WrongBookPage::Entry {
    QString questionId;
    // When it entered the book (none when unknown), or when it left.
    std::optional<QDateTime> at;
    // How it left; none while in the book.
    std::optional<WrongBookRemoval> removal;
    // At 0 the row gets an empty text instead of a count.
    int wrongCount = 0;
};

struct WrongBookPage::Item {
    Question question;
    Entry entry;
};

WrongBookPage::WrongBookPage(QWidget* parent)
    : Page(parent), _tabs(new QButtonGroup(this)),
      _inBookTab(new ChoiceChip(QStringLiteral("错题本"))),
      _removedTab(new ChoiceChip(QStringLiteral("已移出"))) {
    setObjectName(QStringLiteral("wrongBookPage"));
    setAutoFillBackground(true);

    auto* titleBar = new TitleBar(QStringLiteral("错题管理"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("wrongBookBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);
    auto* exportButton = new IconButton(Glyph::fileDownload, QStringLiteral("导出题目"));
    exportButton->setObjectName(QStringLiteral("wrongBookExportButton"));
    exportButton->setToolTip(QStringLiteral("导出为 PDF 或 CSV"));
    connect(exportButton, &QAbstractButton::clicked, this, &WrongBookPage::_export);
    titleBar->setActions({exportButton});

    QLabel* rule = wrappedTextLabel(
        QStringLiteral("答错的题自动加入；在“我的错题”中答对一次即移出"), theme::font(13),
        theme::rgb(theme::grey), QStringLiteral("wrongBookRuleText"));

    _inBookTab->setObjectName(QStringLiteral("wrongBookInBookTab"));
    _removedTab->setObjectName(QStringLiteral("wrongBookRemovedTab"));
    // Checked before the group's signal is connected, so no _showView runs while the list widgets
    // are still unset. The choice has to match the initial value of _view.
    _inBookTab->setChecked(true);
    _tabs->setExclusive(true);
    // The button ids are the View values themselves; the toggle handler casts them straight back.
    _tabs->addButton(_inBookTab, static_cast<int>(View::inBook));
    _tabs->addButton(_removedTab, static_cast<int>(View::removed));
    // Clicks, Space, Enter and a screen reader's toggle all end in a toggle of the group.
    connect(_tabs, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A switch toggles two buttons, the old one off and the new one on. Acting on the checked
        // one gives one view change per switch.
        if (checked) {
            _showView(static_cast<View>(id));
        }
    });
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(8);
    tabRow->addWidget(_inBookTab);
    tabRow->addWidget(_removedTab);
    tabRow->addStretch(1);

    _count = textLabel(QString(), theme::font(13), theme::rgb(theme::grey));
    _count->setObjectName(QStringLiteral("wrongBookCountText"));

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 12, 16, 4);
    header->setSpacing(10);
    header->addWidget(rule);
    header->addLayout(tabRow);
    header->addWidget(_count);

    _list = new QWidget;
    _list->setObjectName(QStringLiteral("wrongBookList"));
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(8);

    _loadMoreButton =
        new TextButton(QStringLiteral("加载更多"), theme::rgb(theme::accent), theme::font(14));
    _loadMoreButton->setObjectName(QStringLiteral("wrongBookLoadMoreButton"));
    connect(_loadMoreButton, &QAbstractButton::clicked, this, &WrongBookPage::_loadMore);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("wrongBookColumn"));
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(16, 4, 16, 16);
    content->setSpacing(8);
    content->addWidget(_list);
    content->addWidget(_loadMoreButton, 0, Qt::AlignHCenter);
    content->addStretch(1);
    _scroll = scrollingColumn(column, QStringLiteral("wrongBookScroll"));
    // Not a Tab stop of its own: it scrolls to whichever row's button the keyboard is on.
    _scroll->setFocusPolicy(Qt::NoFocus);

    _empty = centredText(QString(), theme::font(15), theme::rgb(theme::grey));
    _empty->setObjectName(QStringLiteral("wrongBookEmptyText"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addLayout(header);
    // The list and the empty text have the same stretch because they take turns in the same space:
    // _rebuild shows one and hides the other.
    layout->addWidget(_scroll, 1);
    layout->addWidget(_empty, 1);

    // With the page as receiver, Qt drops these connections when the page is destroyed, although
    // the services live on.
    connect(&PracticeProgressService::instance(), &Observable::changed, this,
            &WrongBookPage::_scheduleRebuild);
    connect(&QuestionBankService::instance(), &Observable::changed, this,
            &WrongBookPage::_scheduleRebuild);
    connect(&AppSettingsService::instance(), &Observable::changed, this,
            &WrongBookPage::_scheduleRebuild);
    // Comes last because it writes to the count, list, button and empty text created above.
    _rebuild();
}

void WrongBookPage::_scheduleRebuild() {
    // A burst of notifications (an answer recorded while the bank reloads) makes one rebuild:
    // each reads the whole book and filters the bank.
    if (std::exchange(_rebuildQueued, true)) {
        return;
    }
    // Runs once control is back in the event loop, after the handler that raised the change has
    // returned. With the page as context, a call still pending when the page is destroyed is
    // discarded.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so that a change arriving while it runs queues another
            // one instead of being lost.
            _rebuildQueued = false;
            _rebuild();
        },
        Qt::QueuedConnection);
}

QList<WrongBookPage::Item> WrongBookPage::_items() const {
    const PracticeProgressService& progress = PracticeProgressService::instance();
    QList<Entry> entries;
    if (_view == View::inBook) {
        const QList<WrongBookEntry> inBook = progress.wrongBookEntries();
        entries.reserve(inBook.size());
        for (const WrongBookEntry& entry : inBook) {
            entries.append({entry.questionId, entry.addedAt, std::nullopt, entry.wrongCount});
        }
    } else {
        const QList<WrongBookRemovedEntry> removed = progress.removedFromWrongBook();
        entries.reserve(removed.size());
        for (const WrongBookRemovedEntry& entry : removed) {
            entries.append({entry.questionId, entry.removedAt, entry.how, entry.wrongCount});
        }
    }
    QStringList ids;
    ids.reserve(entries.size());
    for (const Entry& entry : std::as_const(entries)) {
        ids.append(entry.questionId);
    }
    // The bank decides what is listed (subject, selected scopes); the ledger decides the order.
    const QuestionList questions =
        QuestionBankService::instance().wrongQuestions(ids, progress.trainingSubject());
    // The bank's result is used as a lookup table and its order is ignored. With ledger ids c, a,
    // b and the bank returning a and c, the list becomes c, a: b is dropped and the ledger's order
    // stays.
    QHash<QString, Question> byId;
    byId.reserve(questions.size());
    for (const Question& question : questions) {
        byId.insert(question.id(), question);
    }
    QList<Item> items;
    items.reserve(byId.size());
    for (const Entry& entry : std::as_const(entries)) {
        if (const auto question = byId.constFind(entry.questionId); question != byId.cend()) {
            items.append({*question, entry});
        }
    }
    return items;
}

void WrongBookPage::_export() {
    if (!isStillShown()) {
        return;
    }
    QList<Question> questions;
    // Takes the full list instead of the rows built so far: with 120 questions listed and 50 rows
    // on screen, 120 are exported.
    for (const Item& item : _items()) {
        questions.append(item.question);
    }
    if (questions.isEmpty()) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("没有可导出的题目"));
        }
        return;
    }
    const QString title =
        _view == View::inBook ? QStringLiteral("我的错题本") : QStringLiteral("已移出的错题");
    startDetached(exportQuestions(this, title,
                                  exportQuestionsOf(QuestionList(std::move(questions)),
                                                    QuestionNoteService::instance())),
                  QStringLiteral("wrong book export"));
}

QString WrongBookPage::_dateLine(const Entry& entry) {
    // A removal reason is present just for entries of the removed view, so it picks the wording.
    // The time is read unchecked in this branch, so such an entry must carry one; the branch below
    // copes with a missing time.
    if (entry.removal) {
        return dateOf(*entry.at) + (*entry.removal == WrongBookRemoval::answered
                                        ? QStringLiteral(" 在“我的错题”中答对后移出")
                                        : QStringLiteral(" 手动移出"));
    }
    return entry.at ? QStringLiteral("加入于 ") + dateOf(*entry.at)
                    : QStringLiteral("加入时间未知");
}

void WrongBookPage::_rebuild() {
    if (!isStillShown()) {
        return;
    }
    const QList<Item> items = _items();
    // Counts the whole view, not the rows built, as does the text below.
    _listedCount = static_cast<int>(items.size());
    _count->setText(QStringLiteral("共 %1 题").arg(items.size()));

    // With 120 questions, a limit of 50 gives 50 rows, 100 gives 100 and 150 gives 120, at which
    // point the button for more is hidden.
    const qsizetype shown = std::min<qsizetype>(items.size(), _limit);
    QHash<QString, WrongBookRow*> kept;
    QList<WrongBookRow*> order;
    order.reserve(shown);
    for (qsizetype index = 0; index < shown; ++index) {
        // Only the rows shown are put in words: the book may hold thousands.
        const Item& item = items[index];
        const int wrongCount = item.entry.wrongCount;
        // _rowFor looks in _rowsById, which still holds the rows of the previous rebuild; the new
        // set gathers in kept until the old one has been compared with it.
        WrongBookRow* row = _rowFor(item.question.id());
        // Reused rows are filled again too, since the wrong count or the date may have changed
        // under the same question id.
        row->setData({item.question.id(), item.question.stem(),
                      questionTypeLabel(item.question.type()), _dateLine(item.entry),
                      wrongCount > 0 ? QStringLiteral("答错 %1 次").arg(wrongCount) : QString()});
        kept.insert(item.question.id(), row);
        order.append(row);
    }

    // A row that left with the keyboard on its button hands it to the row taking its place,
    // before it or the list is hidden: hiding it first would send the focus down the chain on
    // its own.
    int focusedGone = -1;
    // Rows whose question left the view or slid past the limit. With 50 rows built, a new question
    // at the top pushes the former 50th to 51st place, and its row goes.
    QList<WrongBookRow*> gone;
    for (WrongBookRow* row : std::as_const(_rowsById)) {
        if (!kept.contains(row->data().questionId)) {
            if (row->isAncestorOf(QApplication::focusWidget())) {
                // _order still has the previous arrangement here, so this is the place the row had
                // on screen. It must be read before _arrange replaces the list.
                focusedGone = static_cast<int>(_order.indexOf(row));
            }
            gone.append(row);
        }
    }
    _rowsById = std::move(kept);
    _arrange(std::move(order));
    if (focusedGone >= 0) {
        if (!_order.isEmpty()) {
            // If the row at index 1 of 5 left, the one that followed it is now at index 1 and
            // takes the focus. If the last left, index 4 is capped to 3, the new last row.
            _order.at(std::min(focusedGone, static_cast<int>(_order.size()) - 1))
                ->actionButton()
                ->setFocus(Qt::OtherFocusReason);
        } else {
            // No row is left to take the focus, and the scroll area is about to be hidden, so it
            // goes to the tab of the current view.
            _tabs->checkedButton()->setFocus(Qt::OtherFocusReason);
        }
    }
    // Deletion waits for the event loop, as one of these rows may still be handling an event.
    // Hiding makes them disappear at once, for they are already out of the layout but still
    // children of the list.
    for (WrongBookRow* row : std::as_const(gone)) {
        row->hide();
        row->deleteLater();
    }
    const bool empty = items.isEmpty();
    _empty->setText(_view == View::inBook ? QStringLiteral("错题本中暂无本科目的题目")
                                          : QStringLiteral("暂无移出的题目"));
    _empty->setVisible(empty);
    _scroll->setVisible(!empty);
    _count->setVisible(!empty);
    _loadMoreButton->setVisible(items.size() > shown);
}

WrongBookRow* WrongBookPage::_rowFor(const QString& questionId) {
    if (WrongBookRow* row = _rowsById.value(questionId)) {
        return row;
    }
    // The action is fixed when the row is created and captured by value, so a row keeps it for
    // life whatever _view becomes later.
    const bool inBook = _view == View::inBook;
    auto* row = new WrongBookRow(
        inBook ? QStringLiteral("移出错题本") : QStringLiteral("放回错题本"),
        inBook ? QStringLiteral("removeFromWrongBook_") : QStringLiteral("putBackIntoWrongBook_"),
        _list);
    connect(row, &WrongBookRow::actionClicked, this, [this, inBook, questionId] {
        if (inBook) {
            _remove(questionId);
        } else {
            _putBack(questionId);
        }
    });
    // The new row is not yet registered or laid out: _rebuild puts it into _rowsById, and _arrange
    // adds it to the layout and shows it.
    return row;
}

void WrongBookPage::_arrange(QList<WrongBookRow*> order) {
    // Not QList's ==, which hands null data to memcmp when both lists are empty.
    if (std::equal(order.cbegin(), order.cend(), _order.cbegin(), _order.cend())) {
        return;
    }
    // Deletes the layout's items, not the widgets they hold, so reused rows survive and are added
    // again below.
    while (_listLayout->count() > 0) {
        delete _listLayout->takeAt(0);
    }
    // Tab follows the reading order: each row's button, then "加载更多". Every row is younger
    // than the tabs, so the first row's button already comes after them.
    QWidget* previous = nullptr;
    for (qsizetype position = 0; position < order.size(); ++position) {
        WrongBookRow* row = order[position];
        row->setPosition(static_cast<int>(position));
        _listLayout->addWidget(row);
        row->show();
        if (previous) {
            setTabOrder(previous, row->actionButton());
        }
        previous = row->actionButton();
    }
    if (previous) {
        setTabOrder(previous, _loadMoreButton);
    }
    _order = std::move(order);
}

void WrongBookPage::_showView(View view) {
    if (view == _view) {
        return;
    }
    _view = view;
    // Back to the first batch, so that a view expanded earlier does not make the next one build as
    // many rows.
    _limit = rowsPerBatch;
    // The other view's rows carry the other action: none of them is reused.
    for (WrongBookRow* row : std::as_const(_order)) {
        row->hide();
        row->deleteLater();
    }
    // Cleared before the rebuild, so _rowFor creates every row afresh and no pointer to a row
    // awaiting deletion is left behind.
    _rowsById.clear();
    _order.clear();
    _scroll->verticalScrollBar()->setValue(0);
    _rebuild();
}

void WrongBookPage::_loadMore() {
    // Read before the rebuild, which may hide the button and so move the focus away from it.
    const bool fromKeyboard = _loadMoreButton->hasFocus();
    // The old row count is the index of the first new row: with 50 rows built, the next batch
    // starts at index 50. The check below covers a rebuild that added none, for instance because
    // the list shrank meanwhile.
    const qsizetype firstNew = _order.size();
    _limit += rowsPerBatch;
    _rebuild();
    // The keyboard goes on with the first of the new rows, where the button was.
    if (fromKeyboard && firstNew < _order.size()) {
        _order.at(firstNew)->actionButton()->setFocus(Qt::TabFocusReason);
    }
}

void WrongBookPage::_remove(const QString& questionId) {
    MessageBar* bar = MessageBar::of(this);
    try {
        // The row goes with the service's notification.
        PracticeProgressService::instance().removeFromWrongBook(questionId);
    } catch (const std::runtime_error&) {
        if (bar) {
            bar->showMessage(saveFailedMessage);
        }
        return;
    }
    if (!bar) {
        return;
    }
    // Only the latest removal can be undone: its message replaces that of the one before
    // rather than waiting four seconds behind it.
    if (const std::optional<BarMessage> current = bar->current();
        current && current->action && current->text == removedMessage) {
        // Reached just for a removal message with its undo action; other messages on display are
        // left to run their time.
        bar->dismissCurrent();
    }
    // The undo action holds the bar through a guarded pointer and its own copy of the id, and
    // nothing of the page or the row, both of which may be gone when it is pressed.
    const QPointer<MessageBar> guarded(bar);
    bar->showMessage(removedMessage, BarAction{QStringLiteral("撤销"), [guarded, questionId] {
                                                   putBackFromMessage(guarded, questionId);
                                               }});
}

// Unlike _remove, success shows no message here; the question can be taken out again from the
// other tab.
void WrongBookPage::_putBack(const QString& questionId) {
    try {
        PracticeProgressService::instance().putBackIntoWrongBook(questionId);
    } catch (const std::runtime_error&) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(saveFailedMessage);
        }
    }
}

} // namespace veyra
