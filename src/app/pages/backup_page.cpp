#include "pages/backup_page.h"

#include "services/app_context.h"
#include "services/backup_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/backup_file_chooser.h"
#include "widgets/backup_import_dialog.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/choice_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int pageMargin = 12;

FilledButton* actionButton(const QString& text, const QString& name) {
    auto* button = new FilledButton(text, theme::rgb(theme::accent));
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setLabelFont(theme::font(15, QFont::Medium));
    button->setCornerRadius(20);
    button->setFixedHeight(40);
    return button;
}

} // namespace

BackupPage::BackupPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("backupPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::pageBackground));
    setPalette(palette);

    auto* titleBar = new TitleBar(QStringLiteral("备份与恢复"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("backupBackButton"));
    connect(back, &QAbstractButton::clicked, this, &BackupPage::_close);
    titleBar->setLeading(back);

    _exportButton = actionButton(QStringLiteral("导出备份"), QStringLiteral("backupExportButton"));
    _importButton = actionButton(QStringLiteral("导入备份"), QStringLiteral("backupImportButton"));
    connect(_exportButton, &QAbstractButton::clicked, this, [this] {
        if (!_busy) {
            startDetached(_export(), QStringLiteral("backup export"));
        }
    });
    connect(_importButton, &QAbstractButton::clicked, this, [this] {
        if (!_busy) {
            startDetached(_import(), QStringLiteral("backup import"));
        }
    });

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("backupColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(pageMargin, pageMargin + 8, pageMargin, pageMargin);
    layout->setSpacing(8);
    layout->addWidget(_actionCard(
        QStringLiteral("导出备份"),
        QStringLiteral("把练习进度、错题本、收藏、笔记、限时模考记录和复习计划保存到一个文件，"
                       "可在另一台电脑上导入。文件中不含密码。"),
        _exportButton));
    layout->addWidget(
        _actionCard(QStringLiteral("导入备份"),
                    QStringLiteral("从备份文件恢复。导入前会先列出文件中的内容和将要改动的数据，"
                                   "确认后才写入。"),
                    _importButton));
    _status = wrappedTextLabel(QString(), theme::font(14), theme::black(0.87),
                               QStringLiteral("backupStatus"));
    _status->setContentsMargins(4, 4, 4, 4);
    _status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _status->hide();
    layout->addWidget(_status);
    layout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar);
    QScrollArea* scroll = scrollingColumn(column, QStringLiteral("backupScroll"));
    // Tab goes from the back arrow straight to the cards' buttons.
    scroll->setFocusPolicy(Qt::NoFocus);
    pageLayout->addWidget(scroll, 1);
}

QWidget* BackupPage::_actionCard(const QString& title, const QString& text, FilledButton* button) {
    auto* card = new Card;
    card->setObjectName(button->objectName() + QStringLiteral("Card"));
    QVBoxLayout* content = card->content();
    content->setSpacing(8);
    content->addWidget(textLabel(title, theme::font(16, QFont::DemiBold), theme::black(0.87)));
    content->addWidget(wrappedTextLabel(text, theme::font(14), theme::black(0.6),
                                        button->objectName() + QStringLiteral("Text")));
    content->addSpacing(4);
    content->addWidget(button);
    return card;
}

QCoro::Task<> BackupPage::_export() {
    const QPointer<Page> self(this);
    _busy = true;
    const QString suggested = QDir(AppContext::current().documentsDir())
                                  .filePath(BackupService::defaultFileName(QDate::currentDate()));
    const std::optional<QString> path = co_await BackupFileChooser::saveFile(this, suggested);
    if (!stillShown(self)) {
        co_return;
    }
    _busy = false;
    if (!path) {
        co_return;
    }
    try {
        BackupService::instance().exportTo(*path);
        _showStatus(QStringLiteral("备份已导出：") + QDir::toNativeSeparators(*path), false);
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("备份已导出"), MessageStyle::floatingSuccess);
        }
    } catch (const std::exception& failure) {
        _showStatus(QString::fromStdString(failure.what()), true);
    }
}

QCoro::Task<> BackupPage::_import() {
    const QPointer<Page> self(this);
    _busy = true;
    const std::optional<QString> path =
        co_await BackupFileChooser::openFile(this, AppContext::current().documentsDir());
    if (!stillShown(self)) {
        co_return;
    }
    if (!path) {
        _busy = false;
        co_return;
    }
    std::variant<BackupFile, BackupRefusal> read = BackupService::readFile(*path);
    if (const auto* refusal = std::get_if<BackupRefusal>(&read)) {
        _busy = false;
        _showStatus(backupRefusalMessage(*refusal), true);
        co_return;
    }
    const BackupFile backup = std::move(std::get<BackupFile>(read));
    const BackupImportPreview preview = BackupService::instance().preview(backup);
    const std::optional<int> choice =
        co_await askChoice(this, backupImportDialog(window(), preview));
    if (!stillShown(self)) {
        co_return;
    }
    _busy = false;
    if (choice != backupImportMerge && choice != backupImportReplace) {
        co_return;
    }
    const bool merge = choice == backupImportMerge;
    try {
        BackupService::instance().import(backup, merge ? BackupImportMode::merge
                                                       : BackupImportMode::replace);
        const QString done =
            merge ? QStringLiteral("备份已合并导入") : QStringLiteral("备份已替换导入");
        _showStatus(done, false);
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(done, MessageStyle::floatingSuccess);
        }
    } catch (const std::exception& failure) {
        _showStatus(QString::fromStdString(failure.what()), true);
    }
}

void BackupPage::_showStatus(const QString& text, bool failed) {
    _status->setText(text);
    QPalette palette = _status->palette();
    palette.setColor(QPalette::WindowText,
                     failed ? theme::rgb(theme::errorRed) : theme::rgb(theme::messageSuccess));
    _status->setPalette(palette);
    _status->setAccessibleName(text);
    _status->show();
}

void BackupPage::_close() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this);
    }
}

} // namespace veyra
