/*
 * Builds the whole page once, in the constructor: a title bar above a scrolling column with the
 * version, two folder cards and a licence card. Each folder card's button holds its own path and
 * passes it to _openFolder. That uses an opener shared by the whole process, or the system's file
 * manager when none is set, and reports a failure in the message bar. The back button pops the
 * page off the navigator it sits in.
 */
#include "pages/about_page.h"

#include "platform/support_log.h"
#include "services/app_context.h"
#include "theme.h"
#include "utils/app_version.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int pageMargin = 12;

// The one opener all About pages share, made on first use. It is empty until setFolderOpener fills
// it, and empty means the system's file manager.
AboutPage::FolderOpener& folderOpener() {
    static AboutPage::FolderOpener opener;
    return opener;
}

// mkpath also succeeds for a folder that exists already, so a folder that nothing has been written
// to yet is created and then opened. If it cannot be created, the file manager is not asked.
bool openWithTheSystem(const QString& folder) {
    return QDir().mkpath(folder) && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// What Veyra ships, each with its licence.
const char* const licences[][2] = {
    {"Veyra", "MIT 许可"},     {"Qt 6（Core、Network、Gui、Widgets）", "GNU LGPL 3.0，动态链接"},
    {"QCoro", "MIT 许可"},     {"nlohmann/json", "MIT 许可"},
    {"libsodium", "ISC 许可"}, {"Material Design Icons 图标字体", "Apache 许可 2.0"},
};

} // namespace

// Also reaches pages that are already open, because _openFolder looks the opener up at every
// click.
void AboutPage::setFolderOpener(FolderOpener opener) {
    folderOpener() = std::move(opener);
}

AboutPage::AboutPage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("aboutPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::pageBackground));
    setPalette(palette);

    auto* titleBar = new TitleBar(QStringLiteral("关于 Veyra"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("aboutBackButton"));
    connect(back, &QAbstractButton::clicked, this, &AboutPage::_close);
    titleBar->setLeading(back);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("aboutColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(pageMargin, pageMargin + 8, pageMargin, pageMargin);
    layout->setSpacing(8);
    QLabel* name =
        textLabel(QStringLiteral("Veyra"), theme::font(24, QFont::DemiBold), theme::black(0.87));
    name->setObjectName(QStringLiteral("aboutName"));
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);
    QLabel* purpose = textLabel(QStringLiteral("司法鉴定人执业考试练习"), theme::font(14),
                                theme::rgb(theme::grey));
    purpose->setAlignment(Qt::AlignHCenter);
    layout->addWidget(purpose);
    QLabel* version = textLabel(QStringLiteral("版本 ") + QLatin1String(appVersionText),
                                theme::font(14), theme::rgb(theme::grey));
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignHCenter);
    // Lets the user select the version and copy it.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);
    layout->addSpacing(8);
    // Read once, while the page is built; the log folder is derived from the same path, so both
    // cards describe one store.
    const QString dataDir = AppContext::current().dataDir();
    layout->addWidget(_folderCard(QStringLiteral("数据文件夹"), dataDir, QStringLiteral("Data")));
    layout->addWidget(_folderCard(QStringLiteral("日志文件夹"), supportLogFolder(dataDir),
                                  QStringLiteral("Log")));
    layout->addWidget(_licenceCard());
    // Takes up the spare height, so that the cards stay together at the top of a tall window.
    layout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar);
    // The stretch of 1 gives the column all the height the title bar leaves, and only the column
    // scrolls.
    pageLayout->addWidget(scrollingColumn(column, QStringLiteral("aboutScroll")), 1);
}

// `name` is used only for object names: "Data" gives aboutDataCard, aboutDataFolder and
// aboutOpenDataFolder. `title` is what the user reads.
QWidget* AboutPage::_folderCard(const QString& title, const QString& folder, const QString& name) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("about") + name + QStringLiteral("Card"));
    QVBoxLayout* content = card->content();
    content->setSpacing(8);
    content->addWidget(textLabel(title, theme::font(16, QFont::DemiBold), theme::black(0.87)));
    QLabel* path =
        wrappedTextLabel(QDir::toNativeSeparators(folder), theme::font(13), theme::black(0.6),
                         QStringLiteral("about") + name + QStringLiteral("Folder"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(path);
    auto* open = new TextButton(QStringLiteral("打开文件夹"), theme::rgb(theme::accent),
                                theme::font(14, QFont::Medium));
    open->setObjectName(QStringLiteral("aboutOpen") + name + QStringLiteral("Folder"));
    // Both cards' buttons carry the same visible label, so a screen reader is given the card's
    // title as well, such as 打开数据文件夹.
    open->setAccessibleName(QStringLiteral("打开") + title);
    open->setPadding(QMargins(0, 4, 8, 4));
    // The folder is captured by copy, because the reference parameter ends with this call while
    // the button lives on.
    connect(open, &QAbstractButton::clicked, this, [this, folder] { _openFolder(folder); });
    content->addWidget(open, 0, Qt::AlignLeft);
    return card;
}

QWidget* AboutPage::_licenceCard() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("aboutLicenceCard"));
    QVBoxLayout* content = card->content();
    content->setSpacing(6);
    content->addWidget(textLabel(QStringLiteral("开源许可"), theme::font(16, QFont::DemiBold),
                                 theme::black(0.87)));
    // Both strings are decoded as UTF-8, since the table holds Chinese text.
    for (const auto& [component, licence] : licences) {
        content->addWidget(wrappedTextLabel(
            QString::fromUtf8(component) + QStringLiteral("：") + QString::fromUtf8(licence),
            theme::font(14), theme::black(0.87), QStringLiteral("aboutLicenceLine")));
    }
    content->addWidget(wrappedTextLabel(
        QStringLiteral("中文文字使用系统自带的字体（Windows 上为微软雅黑，Linux 上为 Noto Sans "
                       "CJK），Veyra 不随附字体文件。"),
        theme::font(13), theme::rgb(theme::grey), QStringLiteral("aboutFontNote")));
    return card;
}

// A replaced opener takes the place of the system's completely, the creation of the folder
// included. A failure is reported only while the page is still shown and a message bar can be
// found.
void AboutPage::_openFolder(const QString& folder) {
    const FolderOpener& opener = folderOpener();
    const bool opened = opener ? opener(folder) : openWithTheSystem(folder);
    if (!opened && isStillShown()) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("无法打开文件夹：") + QDir::toNativeSeparators(folder));
        }
    }
}

void AboutPage::_close() {
    // Without a navigator around the page there is nothing to pop, and the click does nothing.
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this);
    }
}

} // namespace veyra
