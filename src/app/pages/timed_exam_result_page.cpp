/*
 * Builds the whole result screen once, in the constructor, from a record that is moved into the
 * page and only read from then on. The score card needs nothing but the record's summary, so it
 * appears for every record; the tables and the review button need the stored review, and a notice
 * takes their place without it. Building a table also fills the text lines that the page hands out
 * through its row getters. The review button starts a detached coroutine that pushes the review
 * page on the navigator around this page, and the back button pops this page from it.
 */
#include "pages/timed_exam_result_page.h"

#include "pages/timed_exam_review_page.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "utils/duration_text.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/error_page.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

namespace {

// Opaque colours, alpha byte first; the verdict text takes one or the other.
constexpr QRgb passedGreen = 0xFF43A047;
constexpr QRgb failedRed = 0xFFD32F2F;

// Returns the label it was given, so a label can be named inside an addWidget() call. label()
// finds it by this name later, so renaming one here also changes what callers must ask for.
QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TimedExamResultPage::TimedExamResultPage(TimedExamRecord record, QWidget* parent)
    : Page(parent), _record(std::move(record)) {
    setObjectName(QStringLiteral("timedExamResultPage"));
    setAutoFillBackground(true);

    auto* titleBar = new TitleBar(QStringLiteral("考试成绩"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("timedExamResultBackButton"));
    // The navigator is looked up at each click and not stored; with none around the page, the
    // click does nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("timedExamResultColumn"));
    auto* content = new QVBoxLayout(column);
    // Cards keep 4 around their panel for the shadow: 16 to the window's edges.
    content->setContentsMargins(12, 12, 12, 16);
    content->setSpacing(8);
    content->addWidget(_buildScoreCard());

    // The score is worked out once here and serves both tables. Without a review both row lists
    // stay empty and _reviewButton stays null.
    if (_record.review) {
        const TimedExamScore score = _record.review->score();
        QList<std::pair<QString, TimedExamTally>> types;
        for (const TimedExamTypeRow& row : score.byType) {
            types.append({questionTypeLabel(row.type), row.tally});
        }
        content->addWidget(_buildTable(QStringLiteral("按题型"), "byTypeTable", types, _typeRows));
        // The subfield table needs both the professional subject and at least one row, so no
        // heading ever stands over an empty grid.
        if (_record.summary.subject == TrainingSubject::professional &&
            !score.bySubfield.isEmpty()) {
            QList<std::pair<QString, TimedExamTally>> subfields;
            for (const TimedExamSubfieldRow& row : score.bySubfield) {
                subfields.append({row.title, row.tally});
            }
            content->addWidget(_buildTable(QStringLiteral("按分领域"), "bySubfieldTable", subfields,
                                           _subfieldRows));
        }
        _reviewButton = new FilledButton(QStringLiteral("查看解析"), theme::rgb(theme::accent));
        _reviewButton->setObjectName(QStringLiteral("timedExamReviewButton"));
        _reviewButton->setAccessibleName(QStringLiteral("查看解析"));
        _reviewButton->setFixedHeight(48);
        _reviewButton->setCornerRadius(24);
        _reviewButton->setLabelFont(theme::font(16, QFont::Medium));
        // The click handler is no coroutine and cannot await the task, so the task runs detached
        // under a name of its own.
        connect(_reviewButton, &QAbstractButton::clicked, this,
                [this] { startDetached(_openReview(), QStringLiteral("timed exam review")); });
        auto* buttonRow = new QVBoxLayout;
        buttonRow->setContentsMargins(4, 8, 4, 0);
        buttonRow->addWidget(_reviewButton);
        content->addLayout(buttonRow);
    } else {
        QLabel* gone = wrappedTextLabel(QStringLiteral("较早的考试只保留成绩，解析已不再保存"),
                                        theme::font(14), theme::rgb(theme::grey),
                                        QStringLiteral("timedExamReviewGoneText"));
        gone->setAlignment(Qt::AlignCenter);
        auto* goneRow = new QVBoxLayout;
        goneRow->setContentsMargins(4, 8, 4, 0);
        goneRow->addWidget(gone);
        content->addLayout(goneRow);
    }
    // Takes up the spare height in a tall window, so the cards stay together at the top.
    content->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    // The stretch of 1 gives the scrolling part all the height below the title bar, which itself
    // stays in place.
    layout->addWidget(scrollingColumn(column, QStringLiteral("timedExamResultScroll")), 1);
}

// The search goes through all descendants, so labels deep inside the cards are found too.
QLabel* TimedExamResultPage::label(const QString& objectName) const {
    return findChild<QLabel*>(objectName);
}

// Goes through milliseconds since the epoch, which QDateTime reads as UTC, and only then changes
// to local time. The format drops the seconds without rounding: 15:04:59 gives 15:04.
QString TimedExamResultPage::handInText(std::chrono::system_clock::time_point endedAt) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(endedAt.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The card is returned without a parent; adding it to the constructor's layout makes it a child of
// the column, which then owns it.
QWidget* TimedExamResultPage::_buildScoreCard() {
    const TimedExamSummary& summary = _record.summary;
    auto* card = new Card;
    card->setObjectName(QStringLiteral("timedExamScoreCard"));
    QVBoxLayout* column = card->content();
    column->setSpacing(8);

    column->addWidget(wrappedTextLabel(summary.scopeTitle(), theme::font(16, QFont::Medium),
                                       theme::black(0.87), QStringLiteral("timedExamScopeText")));
    column->addWidget(named(textLabel(QStringLiteral("交卷时间 ") + handInText(summary.endedAt),
                                      theme::font(13), theme::rgb(theme::grey)),
                            "timedExamHandInText"));

    QLabel* score = named(
        textLabel(QStringLiteral("%1 / %2").arg(summary.overall.correct).arg(summary.overall.total),
                  theme::font(40, QFont::Bold), theme::black(0.87)),
        "timedExamScoreText");
    score->setAlignment(Qt::AlignCenter);
    // The visible text is just two numbers, so the accessible name puts the word for the score in
    // front of them.
    score->setAccessibleName(
        QStringLiteral("得分 %1 / %2").arg(summary.overall.correct).arg(summary.overall.total));
    column->addWidget(score);
    // percentText() brings no sign of its own, hence the one added here and in the tables.
    QLabel* percent = named(textLabel(summary.overall.percentText() + QLatin1Char('%'),
                                      theme::font(20, QFont::Medium), theme::black(0.87)),
                            "timedExamPercentText");
    percent->setAlignment(Qt::AlignCenter);
    column->addWidget(percent);

    // Equal stretches at both ends keep the verdict and the pass line centred as one group.
    auto* verdictRow = new QHBoxLayout;
    verdictRow->setSpacing(12);
    verdictRow->addStretch(1);
    // Pass or fail is read from the summary, not worked out again from the percentage shown above
    // it.
    QLabel* verdict =
        named(textLabel(summary.passed ? QStringLiteral("已通过") : QStringLiteral("未通过"),
                        theme::font(16, QFont::DemiBold),
                        theme::rgb(summary.passed ? passedGreen : failedRed)),
              "timedExamVerdictText");
    verdictRow->addWidget(verdict);
    // Only "%1" is a placeholder; the last "%" has no digit after it and stays as text, so 60
    // gives "及格线 60%".
    verdictRow->addWidget(named(textLabel(QStringLiteral("及格线 %1%").arg(summary.passPercent),
                                          theme::font(13), theme::rgb(theme::grey)),
                                "timedExamPassLineText"));
    verdictRow->addStretch(1);
    column->addLayout(verdictRow);

    QLabel* time =
        named(textLabel(QStringLiteral("用时 ") + durationWords(summary.elapsed) +
                            QStringLiteral("（限时 %1 分钟）").arg(summary.durationMinutes),
                        theme::font(13), theme::rgb(theme::grey)),
              "timedExamTimeText");
    time->setAlignment(Qt::AlignCenter);
    column->addWidget(time);
    return card;
}

// Appends one line per row to `lines` without clearing it first. Each list must therefore go
// through here once, as it does in the constructor; a second build would double its rows.
QWidget* TimedExamResultPage::_buildTable(const QString& heading, const char* name,
                                          const QList<std::pair<QString, TimedExamTally>>& rows,
                                          QStringList& lines) {
    auto* card = new Card;
    card->setObjectName(QString::fromLatin1(name));
    QVBoxLayout* column = card->content();
    column->setSpacing(10);
    column->addWidget(textLabel(heading, theme::font(15, QFont::DemiBold), theme::black(0.87)));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The title column takes the spare width, so the counts and percentages line up at the right
    // edge and long titles wrap.
    grid->setColumnStretch(0, 1);
    for (int row = 0; row < rows.size(); ++row) {
        const auto& [title, tally] = rows.at(row);
        const QString count = QStringLiteral("%1/%2").arg(tally.correct).arg(tally.total);
        const QString percent = tally.percentText() + QLatin1Char('%');
        QLabel* titleText = textLabel(title, theme::font(14), theme::black(0.87));
        titleText->setWordWrap(true);
        QLabel* countText = textLabel(count, theme::font(14), theme::black(0.87));
        QLabel* percentText = textLabel(percent, theme::font(14), theme::rgb(theme::grey));
        countText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        percentText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(titleText, row, 0);
        grid->addWidget(countText, row, 1);
        grid->addWidget(percentText, row, 2);
        // The three texts go in with one arg() call, so a "%2" inside a title would stay as it is;
        // chained calls would take it for a placeholder.
        lines.append(QStringLiteral("%1 %2 %3").arg(title, count, percent));
        // The title's accessible name carries the whole row, so the count and the percentage are
        // read out together with what they belong to.
        titleText->setAccessibleName(lines.last());
    }
    column->addLayout(grid);
    return card;
}

// Returns without doing anything when there is no navigator, no review, or the page is no longer
// shown.
QCoro::Task<> TimedExamResultPage::_openReview() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !_record.review || !isStillShown()) {
        co_return;
    }
    // The new page takes its review by value, so it works on a copy and this record keeps its own.
    const TimedExamReview& review = *_record.review;
    // Nothing follows the review's closing here: the navigator puts the focus back itself.
    co_await navigator->push(
        buildPageOrShowError([&review] { return new TimedExamReviewPage(review); }));
}

} // namespace veyra
