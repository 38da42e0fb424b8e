/*
 * Builds a single card that says today's review is finished, with one variable line under the
 * title. The layout is made once in the constructor; afterwards only that line changes. A
 * notification from the schedule, the question bank or the progress service leads to _rebuild,
 * which asks the schedule for the next due day of the active subject and has nextReviewText word
 * it.
 */
#include "pages/review_done_page.h"

#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/icon_glyph.h"
#include "widgets/navigator.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

ReviewDonePage::ReviewDonePage(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("reviewDonePage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::pageBackground));
    setPalette(palette);

    auto* titleBar = new TitleBar(QStringLiteral("今日复习"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("reviewDoneBackButton"));
    connect(back, &QAbstractButton::clicked, this, &ReviewDonePage::_close);
    titleBar->setLeading(back);

    auto* card = new Card;
    card->setObjectName(QStringLiteral("reviewDoneCard"));
    QVBoxLayout* content = card->content();
    content->setContentsMargins(16, 28, 16, 28);
    content->setSpacing(12);
    auto* glyph = new GlyphView(Glyph::checkCircle, 56, theme::rgb(theme::messageSuccess));
    content->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* title = centredText(QStringLiteral("今日复习已完成"), theme::font(20, QFont::DemiBold),
                                theme::black(0.87));
    title->setObjectName(QStringLiteral("reviewDoneTitle"));
    content->addWidget(title);
    // Left empty here; the _rebuild at the end of the constructor gives it its first text.
    _next = centredText(QString(), theme::font(15), theme::rgb(theme::grey));
    _next->setObjectName(QStringLiteral("reviewDoneNext"));
    content->addWidget(_next);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 20, 12, 12);
    column->addWidget(card);
    // Takes the spare height, so the card stays at the top of a tall page.
    column->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar);
    pageLayout->addLayout(column, 1);

    const auto rebuildIfShown = [this] {
        if (isStillShown()) {
            _rebuild();
        }
    };
    // With this page as the context object, the three connections end with it, so the lambda
    // cannot run on a destroyed page.
    connect(&ReviewScheduleService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&QuestionBankService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&PracticeProgressService::instance(), &Observable::changed, this, rebuildIfShown);
    _rebuild();
}

QString ReviewDonePage::nextReviewText(const std::optional<ReviewScheduleService::NextDue>& next) {
    if (!next) {
        return QStringLiteral("暂无待复习的错题");
    }
    // Each arg() fills the lowest placeholder left, so the calls must keep the order month, day,
    // count: 2 December with 12 questions reads 12月2日（12 题）, without leading zeros or a year.
    return QStringLiteral("下次复习：%1月%2日（%3 题）")
        .arg(next->day.month())
        .arg(next->day.day())
        .arg(next->count);
}

void ReviewDonePage::_rebuild() {
    const TrainingSubject subject = PracticeProgressService::instance().trainingSubject();
    _next->setText(nextReviewText(ReviewScheduleService::instance().nextDue(subject)));
}

void ReviewDonePage::_close() {
    // Outside a navigator there is nothing to pop, and the click does nothing.
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this);
    }
}

} // namespace veyra
