/*
 * Builds the dialog that shows what a backup holds and lets the user cancel, replace or merge. It
 * writes the origin, an optional account warning, a table of counts and the two rules, then a row
 * of buttons. The dialog changes no data itself: a button closes it with a result code, and acting
 * on that code is left to the caller. The preview is read only while the dialog is built.
 */
#include "widgets/backup_import_dialog.h"

#include "services/backup_service.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/overlay_dialog.h"
#include "widgets/text_label.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

namespace {

// One row of the count table: the name goes into object names, the title is shown, and the member
// pointer picks the row's number out of any BackupKindCounts.
struct KindRow {
    const char* name;
    const char* title;
    int BackupKindCounts::*count;
};

// The table shows the kinds in this order. A new kind needs just an entry here, as long as
// BackupKindCounts has an int for it.
const KindRow kindRows[] = {
    {"sessions", "练习进度", &BackupKindCounts::sessions},
    {"wrongQuestions", "错题", &BackupKindCounts::wrongQuestions},
    {"flags", "收藏", &BackupKindCounts::flags},
    {"notes", "笔记", &BackupKindCounts::notes},
    {"timedExamRecords", "考试记录", &BackupKindCounts::timedExamRecords},
    {"scheduleEntries", "复习计划", &BackupKindCounts::scheduleEntries},
};

QLabel* cell(const QString& text, const QFont& font, const QColor& color, const QString& name) {
    QLabel* label = textLabel(text, font, color);
    label->setObjectName(name);
    return label;
}

// The table is created without a parent; adding it to the dialog's layout hands it over.
QWidget* countTable(const BackupImportPreview& preview) {
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("backupImportTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const QFont headFont = theme::font(13);
    const QColor headColor = theme::rgb(theme::grey);
    // These headings, the columns array and the suffixes below are matched by position, so they
    // must keep the same order and length.
    const QStringList heads = {QStringLiteral("备份中"), QStringLiteral("合并改动"),
                               QStringLiteral("替换改动")};
    for (int column = 0; column < heads.size(); ++column) {
        QLabel* head = cell(heads.at(column), headFont, headColor,
                            QStringLiteral("backupImportHead%1").arg(column));
        // Grid column 0 belongs to the kind titles, which shifts the numbers one to the right; row
        // 0 holds the headings.
        grid->addWidget(head, 0, column + 1, Qt::AlignRight);
    }
    const BackupKindCounts* columns[] = {&preview.inFile, &preview.changedByMerge,
                                         &preview.changedByReplace};
    const char* suffixes[] = {"File", "Merge", "Replace"};
    int row = 1;
    for (const KindRow& kind : kindRows) {
        const QString name = QLatin1String(kind.name);
        // The titles hold Chinese text in UTF-8 and need fromUtf8; the names are plain ASCII, for
        // which Latin-1 is enough.
        grid->addWidget(cell(QString::fromUtf8(kind.title), theme::font(14), theme::black(0.87),
                             QStringLiteral("backupImportKind_") + name),
                        row, 0);
        for (int column = 0; column < 3; ++column) {
            // Picks the column's counts first and the row's field second: for "notes" in column 2
            // this is preview.changedByReplace.notes, in a label named
            // "backupCount_notes_Replace".
            grid->addWidget(cell(QString::number(columns[column]->*kind.count), theme::font(14),
                                 theme::black(0.87),
                                 QStringLiteral("backupCount_") + name + u'_' +
                                     QLatin1String(suffixes[column])),
                            row, column + 1, Qt::AlignRight);
        }
        ++row;
    }
    // The title column takes the spare width, which keeps the numbers together at the right.
    grid->setColumnStretch(0, 1);
    return table;
}

// A text button that closes the dialog with `code` as its result.
QAbstractButton* textChoice(OverlayDialog* dialog, const QString& text, const QString& name,
                            QRgb color, int code) {
    auto* button = new TextButton(text, theme::rgb(color), theme::font(14, QFont::Medium));
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFixedHeight(40);
    // With the dialog as context object the connection ends when the dialog is destroyed, so the
    // captured pointer isn't used after that.
    QObject::connect(button, &QAbstractButton::clicked, dialog,
                     [dialog, code] { dialog->done(code); });
    return button;
}

} // namespace

// Returns the dialog without opening it; the caller shows it and tells the choices apart by the
// result code.
OverlayDialog* backupImportDialog(QWidget* window, const BackupImportPreview& preview) {
    auto* dialog = new OverlayDialog(window, true);
    dialog->setObjectName(QStringLiteral("backupImportDialog"));
    dialog->setAccessibleName(QStringLiteral("导入备份"));
    QVBoxLayout* content = dialog->content();
    content->setSpacing(8);
    content->addWidget(wrappedTextLabel(QStringLiteral("导入备份"),
                                        theme::font(18, QFont::DemiBold), theme::black(0.87),
                                        QStringLiteral("backupImportTitle")));
    // The time is stored as milliseconds since the epoch and shown in this computer's time zone.
    const QString made = QDateTime::fromMSecsSinceEpoch(preview.createdAtMs)
                             .toLocalTime()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A backup without an account name gets a readable word in its place, so the sentence has no
    // hole.
    const QString account =
        preview.fileAccount.isEmpty() ? QStringLiteral("未登录") : preview.fileAccount;
    // Both values go into one arg() call, so an account name that contains "%2" isn't taken for a
    // placeholder.
    content->addWidget(wrappedTextLabel(QStringLiteral("来自账号 %1，备份于 %2").arg(account, made),
                                        theme::font(14), theme::black(0.6),
                                        QStringLiteral("backupImportOrigin")));
    if (preview.fromAnotherAccount()) {
        content->addWidget(
            wrappedTextLabel(QStringLiteral("注意：这份备份来自另一个账号（%1），当前登录的是 %2")
                                 .arg(account, preview.signedInAccount),
                             theme::font(14, QFont::Medium), theme::rgb(theme::errorRed),
                             QStringLiteral("backupImportWarning")));
    }
    content->addSpacing(4);
    content->addWidget(countTable(preview));
    content->addSpacing(4);
    // This text and the next only describe the import, so they have to be kept in step with what
    // it really does.
    content->addWidget(wrappedTextLabel(
        QStringLiteral("合并：收藏和错题取两边之和，同一道错题以较新的记录为准，考试记录全部保留；"
                       "同一题两边都有笔记时保留本机的笔记。"),
        theme::font(13), theme::rgb(theme::grey), QStringLiteral("backupImportMergeRule")));
    content->addWidget(wrappedTextLabel(
        QStringLiteral("替换：以上各项全部换成备份中的内容，本机原有的将被删除。"), theme::font(13),
        theme::rgb(theme::grey), QStringLiteral("backupImportReplaceRule")));
    content->addSpacing(12);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    // The stretch before the buttons pushes them to the right edge.
    actions->addStretch(1);
    actions->addWidget(textChoice(dialog, QStringLiteral("取消"),
                                  QStringLiteral("backupImportCancel"), theme::grey,
                                  backupImportCancelled));
    actions->addWidget(textChoice(dialog, QStringLiteral("替换"),
                                  QStringLiteral("backupImportReplace"), theme::errorRed,
                                  backupImportReplace));
    // The filled button sets merging apart from the two text buttons. It closes the dialog through
    // done() just as they do.
    auto* merge = new FilledButton(QStringLiteral("合并"), theme::rgb(theme::accent));
    merge->setObjectName(QStringLiteral("backupImportMerge"));
    merge->setAccessibleName(QStringLiteral("合并"));
    merge->setLabelFont(theme::font(14, QFont::Medium));
    // Half the height of 40, which makes the ends fully round.
    merge->setCornerRadius(20);
    merge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is taken from the size hint after the label font is set; measured earlier, it
    // wouldn't reflect that font.
    merge->setFixedSize(merge->sizeHint().width(), 40);
    QObject::connect(merge, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->done(backupImportMerge); });
    actions->addWidget(merge);
    content->addLayout(actions);
    return dialog;
}

} // namespace veyra
