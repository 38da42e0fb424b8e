#pragma once

#include "widgets/page.h"

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListView;

namespace veyra {

class FilledButton;
class IconButton;
class OutlinedTextField;
class SearchHitListModel;
struct QuestionSearchResult;

// The question search ("搜索题库"): a field whose words are looked for, as they are typed, in the
// stems, options, explanations and notes of both subjects' questions in the selected scopes;
// the count and a list of the hits, each word highlighted in the stems; and "练习这些", which
// practises all the hits in their order as a search practice that starts afresh each time.
//
// The search is QuestionSearchService's; the page runs it on every change of the text and again
// when the service reports that the bank, the notes or the selection changed. The list paints
// only the rows in view, so tens of thousands of hits scroll smoothly. Tab goes from the field
// to the list to the button; the arrows move in the list.
class QuestionSearchPage : public Page {
    Q_OBJECT

public:
    explicit QuestionSearchPage(QWidget* parent = nullptr);
    ~QuestionSearchPage() override;

    QLineEdit* field() const;
    QListView* list() const { return _list; }
    const QuestionSearchResult& result() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _search();
    // Searches again for the same text, keeping the current hit where it is still one.
    void _searchAgain();
    void _practiseHits();
    void _exportHits();
    QCoro::Task<> _open(Page* page);

    OutlinedTextField* _field;
    QLabel* _count;
    QListView* _list;
    SearchHitListModel* _model;
    QLabel* _hint;
    QLabel* _noHits;
    FilledButton* _practise;
    IconButton* _export = nullptr;
    bool _focusedOnce = false;
};

} // namespace veyra
