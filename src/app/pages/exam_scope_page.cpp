/*
 * Keeps a draft of ticked scope ids and shows either a tree with a confirm button or a single
 * notice, depending on whether the catalog service has data. A catalog change runs _rebuild, which
 * refreshes the tree or swaps the content, while _draftSelection outlives each swap and seeds the
 * next tree. Confirming starts _save, a detached coroutine that stores the draft, waits for the
 * question bank behind a busy dialog and then pops the page. The page can go away during that
 * wait, so _save checks for this before it touches the page again.
 */
#include "pages/exam_scope_page.h"

#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/busy_dialog.h"
#include "widgets/buttons.h"
#include "widgets/exam_scope_tree_selector.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

namespace {

const QString pageTitle = QStringLiteral("请选择考试范围");

} // namespace

ExamScopePage::ExamScopePage(QWidget* parent) : Page(parent), _titleBar(new TitleBar(pageTitle)) {
    setObjectName(QStringLiteral("examScopePage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    // Holds one item, _content, which _rebuild replaces; the title bar stays outside so that it
    // survives the swap.
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_body, 1);
    // With this page as the context object, the connection ends when the page is destroyed.
    connect(&ExamScopeCatalog::instance(), &Observable::changed, this, [this] {
        if (isStillShown()) {
            _rebuild();
        }
    });
    // The draft starts as the stored selection once, when the page opens; the tree is built
    // at once so that the first frame shows it.
    _draftSelection = AppSettingsService::instance().selectedScopeIds();
    _rebuild();
}

void ExamScopePage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!_shownOnce) {
        // Only now is it known how the page was opened, which the way back depends on.
        _shownOnce = true;
        _rebuildTitleBar(ExamScopeCatalog::instance().hasCatalog());
    }
}

// Swaps the content only when the catalog appears or disappears. In between it updates the
// existing tree in place.
void ExamScopePage::_rebuild() {
    const ExamScopeCatalog& catalog = ExamScopeCatalog::instance();
    const bool withCatalog = catalog.hasCatalog();
    _rebuildTitleBar(withCatalog);
    // The tree keeps what is expanded and ticked across rebuilds: a new catalog only brings
    // its rows.
    if (_content && withCatalog == (_selector != nullptr)) {
        // Without a selector the notice is already showing and nothing needs to change.
        if (_selector) {
            _selector->setRoot(catalog.rootOrPlaceholder());
        }
        return;
    }
    // The first call deletes a null pointer, which does nothing. Later calls destroy the child
    // widgets along with the content, so the pointers to them are cleared as well; _selector also
    // tells the next call which kind of content is shown.
    delete _content;
    _content = nullptr;
    _selector = nullptr;
    _confirm = nullptr;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!withCatalog) {
        QLabel* empty = centredText(QStringLiteral("暂无考试范围数据，请重新登录"), theme::font(14),
                                    theme::rgb(theme::grey));
        empty->setObjectName(QStringLiteral("examScopeEmpty"));
        column->addWidget(empty, 1);
    } else {
        _selector = new ExamScopeTreeSelector(catalog.rootOrPlaceholder(), _draftSelection,
                                              [this](const QStringList& selection) {
                                                  // The draft is updated first and then handed back to
                                                  // the tree, so both hold the same ids. _selector is
                                                  // read when the callback runs, after the assignment
                                                  // above has finished.
                                                  _draftSelection = selection;
                                                  _selector->setSelectedIds(_draftSelection);
                                              });
        column->addWidget(_selector, 1);
        _confirm = new FilledButton(QStringLiteral("确定"), theme::rgb(theme::accent));
        _confirm->setObjectName(QStringLiteral("examScopeConfirmButton"));
        _confirm->setFixedHeight(48);
        _confirm->setCornerRadius(8);
        _confirm->setLabelFont(theme::font(16));
        connect(_confirm, &QAbstractButton::clicked, this,
                [this] { startDetached(_save(), QStringLiteral("exam scope save")); });
        auto* bottom = new QVBoxLayout;
        bottom->setContentsMargins(16, 8, 16, 16);
        bottom->addWidget(_confirm);
        column->addLayout(bottom);
    }
    _content = content;
    _body->addWidget(content);
}

// Picks one of three states: without a catalog a button that pops with no result, with a catalog
// and a stored scope a close button that returns false, and otherwise no button, so a first-time
// user has to confirm a choice.
void ExamScopePage::_rebuildTitleBar(bool withCatalog) {
    IconButton* leading = nullptr;
    const Navigator* navigator = Navigator::of(this);
    // A page with no navigator counts as an ordinary one and gets the back arrow.
    const bool dialog = navigator && navigator->routeOf(this) == Route::fullScreenDialog;
    if (!withCatalog) {
        // The ordinary way back of a pushed page: it closes without a result.
        leading = new IconButton(dialog ? Glyph::close : Glyph::arrowBack,
                                 dialog ? QStringLiteral("关闭") : QStringLiteral("返回"));
        leading->setObjectName(QStringLiteral("examScopeBackButton"));
        connect(leading, &QAbstractButton::clicked, this, [this] {
            if (Navigator* stack = Navigator::of(this)) {
                stack->pop(this);
            }
        });
    } else if (AppSettingsService::instance().isExamScopeConfigured()) {
        leading = new IconButton(Glyph::close, QStringLiteral("关闭"));
        leading->setObjectName(QStringLiteral("examScopeCloseButton"));
        connect(leading, &QAbstractButton::clicked, this, [this] { _closeWith(false); });
    }
    _titleBar->setLeading(leading);
}

QCoro::Task<> ExamScopePage::_save() {
    // An empty draft is neither stored nor fetched; the page stays open with a message.
    if (_draftSelection.isEmpty()) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("请至少选择一项考试范围"));
        }
        co_return;
    }
    // Becomes null when the page is destroyed, so it can be tested after a suspension where the
    // bare this could not.
    const QPointer<Page> self(this);
    AppSettingsService::instance().saveExamScope(_draftSelection);
    if (!stillShown(self)) {
        co_return;
    }
    auto* dialog = new BusyDialog(window(), QStringLiteral("正在拉取题库…"));
    dialog->present();
    const std::optional<QString> message =
        co_await QuestionBankService::instance().reloadForCurrentScopes();
    // The page went away during the fetch: only the dialog is cleaned up, and no member is used
    // from here on.
    if (!stillShown(self)) {
        dialog->deleteLater();
        co_return;
    }
    dialog->accept();
    dialog->deleteLater();
    // A message from the reload does not keep the page open. The scope is already stored, so the
    // text is shown and the page still closes with true.
    if (message) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(*message);
        }
    }
    _closeWith(true);
}

// The result reaches whoever awaits the push of this page; without a navigator the call does
// nothing.
void ExamScopePage::_closeWith(bool result) {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this, result);
    }
}

} // namespace veyra
