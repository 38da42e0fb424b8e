#pragma once

#include "widgets/page.h"

#include <QHash>
#include <QList>
#include <QString>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace veyra {

class ChoiceChip;
class TextButton;
class WrongBookRow;

// The wrong-question book of the active subject: the questions in it, newest first, each with
// the button that takes it out (at once, with 撤销 in the bottom message); and under the second
// tab the questions that left it, latest first, each with the button that puts it back. Only
// questions of the bank in the selected scopes are listed.
//
// Rebuilt on the changes of the progress, the bank and the settings. The book can hold
// thousands of questions, so the rows are real widgets built 50 at a time ("加载更多" adds the
// next 50) and reused by question id from one rebuild to the next: each row's button is then an
// ordinary control that Tab, Enter and a screen reader reach, which a painted list would have to
// imitate.
class WrongBookPage : public Page {
    Q_OBJECT

public:
    enum class View { inBook, removed };

    // Rows built at first and added by each "加载更多".
    static constexpr int rowsPerBatch = 50;

    explicit WrongBookPage(QWidget* parent = nullptr);

    View view() const { return _view; }
    // The rows in the order shown.
    QList<WrongBookRow*> rows() const { return _order; }
    // How many questions the current view lists, built as rows or not.
    int listedCount() const { return _listedCount; }

private:
    // What the ledger says of a question the current view lists, and the question with it.
    struct Entry;
    struct Item;

    void _scheduleRebuild();
    void _rebuild();
    QList<Item> _items() const;
    // "加入于 2027-01-04", "加入时间未知", "2027-01-04 手动移出", …
    static QString _dateLine(const Entry& entry);
    WrongBookRow* _rowFor(const QString& questionId);
    void _arrange(QList<WrongBookRow*> order);
    void _showView(View view);
    void _loadMore();
    void _remove(const QString& questionId);
    void _putBack(const QString& questionId);
    // "导出题目": the questions of the view shown, in its order.
    void _export();

    View _view = View::inBook;
    int _limit = rowsPerBatch;
    int _listedCount = 0;
    QButtonGroup* _tabs;
    ChoiceChip* _inBookTab;
    ChoiceChip* _removedTab;
    QLabel* _count;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    TextButton* _loadMoreButton;
    QScrollArea* _scroll;
    QLabel* _empty;
    QHash<QString, WrongBookRow*> _rowsById;
    QList<WrongBookRow*> _order;
    bool _rebuildQueued = false;
};

} // namespace veyra
