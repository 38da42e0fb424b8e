#include "pages/question_search_page.h"

#include "export/question_export.h"
#include "pages/question_practice_page.h"
#include "services/export_questions.h"
#include "services/practice_progress_service.h"
#include "services/question_note_service.h"
#include "services/question_search_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/buttons.h"
#include "widgets/error_page.h"
#include "widgets/navigator.h"
#include "widgets/outlined_text_field.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/search_hit_delegate.h"
#include "widgets/search_hit_list_model.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace veyra {

QuestionSearchPage::QuestionSearchPage(QWidget* parent)
    : Page(parent), _field(new OutlinedTextField(QStringLiteral("搜索题库"), Glyph::search)),
      _list(new QListView), _model(new SearchHitListModel(this)) {
    setObjectName(QStringLiteral("questionSearchPage"));
    setAutoFillBackground(true);

    auto* titleBar = new TitleBar(QStringLiteral("搜索题库"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("questionSearchBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);
    _export = new IconButton(Glyph::fileDownload, QStringLiteral("导出题目"));
    _export->setObjectName(QStringLiteral("searchExportButton"));
    _export->setToolTip(QStringLiteral("导出搜索到的题目为 PDF 或 CSV"));
    connect(_export, &QAbstractButton::clicked, this, &QuestionSearchPage::_exportHits);
    titleBar->setActions({_export});

    _field->setObjectName(QStringLiteral("searchFieldBox"));
    QLineEdit* edit = _field->edit();
    edit->setObjectName(QStringLiteral("searchField"));
    edit->setAccessibleName(QStringLiteral("搜索题库"));
    edit->setPlaceholderText(QStringLiteral("输入关键词，多个词用空格分开"));
    connect(edit, &QLineEdit::textChanged, this, &QuestionSearchPage::_search);

    _count = textLabel(QString(), theme::font(13), theme::rgb(theme::grey));
    _count->setObjectName(QStringLiteral("searchCountText"));

    _list->setObjectName(QStringLiteral("searchResultList"));
    _list->setAccessibleName(QStringLiteral("搜索结果"));
    _list->setModel(_model);
    _list->setItemDelegate(new SearchHitDelegate(_list));
    _list->setUniformItemSizes(true);
    _list->setLayoutMode(QListView::SinglePass);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setFocusPolicy(Qt::StrongFocus);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    attachOverlayScrollBar(_list);

    _hint = centredText(QStringLiteral("输入关键词搜索题干、选项、解析和笔记"), theme::font(15),
                        theme::rgb(theme::grey));
    _hint->setObjectName(QStringLiteral("searchHintText"));
    _noHits =
        centredText(QStringLiteral("没有找到相关题目"), theme::font(15), theme::rgb(theme::grey));
    _noHits->setObjectName(QStringLiteral("searchNoHitText"));

    _practise = new FilledButton(QStringLiteral("练习这些"), theme::rgb(theme::accent));
    _practise->setObjectName(QStringLiteral("practiceHitsButton"));
    _practise->setAccessibleName(QStringLiteral("练习这些"));
    _practise->setFixedHeight(44);
    _practise->setCornerRadius(22);
    _practise->setLabelFont(theme::font(16, QFont::Medium));
    connect(_practise, &QAbstractButton::clicked, this, &QuestionSearchPage::_practiseHits);

    auto* top = new QVBoxLayout;
    top->setContentsMargins(16, 8, 16, 4);
    top->setSpacing(6);
    top->addWidget(_field);
    top->addWidget(_count);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 12);
    bottom->addWidget(_practise);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addLayout(top);
    layout->addWidget(_list, 1);
    layout->addWidget(_hint, 1);
    layout->addWidget(_noHits, 1);
    layout->addLayout(bottom);

    setTabOrder(back, edit);
    setTabOrder(edit, _list);
    setTabOrder(_list, _practise);

    QuestionSearchService& search = QuestionSearchService::instance();
    connect(&search, &Observable::changed, this, [this] {
        if (isStillShown()) {
            _searchAgain();
        }
    });
    // The index is built now rather than on the first key the candidate types.
    search.prepare();
    _search();
}

QuestionSearchPage::~QuestionSearchPage() = default;

QLineEdit* QuestionSearchPage::field() const {
    return _field->edit();
}

const QuestionSearchResult& QuestionSearchPage::result() const {
    return _model->result();
}

void QuestionSearchPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!std::exchange(_focusedOnce, true)) {
        _field->edit()->setFocus(Qt::OtherFocusReason);
    }
}

void QuestionSearchPage::_search() {
    QuestionSearchResult result = QuestionSearchService::instance().search(_field->edit()->text());
    const bool asked = !result.words.isEmpty();
    const bool found = !result.isEmpty();
    // A list about to hide with the keyboard in it hands the keyboard back to the field.
    if (!found && _list->hasFocus()) {
        _field->edit()->setFocus(Qt::OtherFocusReason);
    }
    _count->setText(QStringLiteral("共 %1 题").arg(result.size()));
    _count->setVisible(asked);
    _hint->setVisible(!asked);
    _noHits->setVisible(asked && !found);
    _list->setVisible(found);
    _practise->setEnabled(found);
    _export->setEnabled(found);
    _model->setResult(std::move(result));
}

void QuestionSearchPage::_searchAgain() {
    const QModelIndex current = _list->currentIndex();
    const int position = current.isValid() ? _model->result().positions.at(current.row()) : -1;
    const int scrolled = _list->verticalScrollBar()->value();
    _search();
    const QList<int>& positions = _model->result().positions;
    if (const auto found = std::lower_bound(positions.begin(), positions.end(), position);
        position >= 0 && found != positions.end() && *found == position) {
        _list->setCurrentIndex(_model->index(static_cast<int>(found - positions.begin())));
    }
    // The scroll range follows the new rows only once they are laid out.
    _list->doItemsLayout();
    _list->verticalScrollBar()->setValue(scrolled);
}

void QuestionSearchPage::_practiseHits() {
    const QuestionList hits = _model->result().toQuestionList();
    if (hits.isEmpty()) {
        return;
    }
    startDetached(_open(buildPageOrShowError([&hits] {
                      PracticeProgressService& progress = PracticeProgressService::instance();
                      const TrainingSubject subject = progress.trainingSubject();
                      // A search practice starts at its first hit every time.
                      progress.resetSession(PracticeMode::search, subject);
                      return new QuestionPracticePage(PracticeMode::search, subject, hits);
                  })),
                  QStringLiteral("search practice"));
}

void QuestionSearchPage::_exportHits() {
    const QuestionList hits = _model->result().toQuestionList();
    if (!isStillShown() || hits.isEmpty()) {
        return;
    }
    startDetached(exportQuestions(this, QStringLiteral("搜索结果"),
                                  exportQuestionsOf(hits, QuestionNoteService::instance())),
                  QStringLiteral("search export"));
}

QCoro::Task<> QuestionSearchPage::_open(Page* page) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        page->deleteLater();
        co_return;
    }
    co_await navigator->push(page, Route::page);
}

} // namespace veyra
