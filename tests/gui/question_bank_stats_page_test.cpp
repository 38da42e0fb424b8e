// The statistics page: the summary of the bank with its subject shares, one card per selected
// scope, the hint without a selection, numbers taken once, and the way back.

#include "mock_exam_app.h"
#include "pages/question_bank_stats_page.h"
#include "services/app_settings_service.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <nlohmann/json.hpp>

using veyra::Json;
using veyra::QuestionBankService;
using veyra::QuestionBankStatsPage;
using veyra::test::GuiApp;

namespace {

// Questions per type: single, multiple, indefinite, judge.
using TypeCounts = std::array<int, 4>;

// A by-scope question of the given type (1 single, 2 multiple, 3 indefinite, 4 judge) that
// normalises.
Json typedQuestion(int id, int type) {
    // These are the fields a question of each type carries; what depends on the type, options and
    // answer, is added below.
    Json question = {
        {"id", id}, {"question_type", type}, {"question_text", "第 " + std::to_string(id) + " 题"}};
    // A judge question carries its answer as a word and has no options list, unlike the three
    // choice types.
    if (type == 4) {
        question["correct_answer"] = "正确";
    } else {
        question["options_list"] = Json::array({"A. 甲", "B. 乙", "C. 丙"});
        // Types 2 and 3 share the two-letter answer "AB", so only question_type tells a multiple
        // from an indefinite question here.
        question["correct_answer"] = type == 1 ? "A" : "AB";
    }
    return question;
}

// A scope's question list with these counts per type and subject, raw ids from `firstId` on.
Json scopePayload(int firstId, TypeCounts legal, TypeCounts professional) {
    // One counter serves both lists through the reference capture, so no id repeats within a file.
    // With firstId 1000, legal {1, 0, 0, 0} and professional {0, 1, 0, 1}, the legal single gets
    // 1000, the professional multiple 1001 and the judge 1002.
    int id = firstId;
    const auto list = [&id](const TypeCounts& counts) {
        Json questions = Json::array();
        for (int type = 0; type < 4; ++type) {
            for (int k = 0; k < counts[static_cast<std::size_t>(type)]; ++k) {
                // The array index starts at 0 and the question type at 1, hence the + 1: the count
                // at index 3 makes judge questions of type 4.
                questions.push_back(typedQuestion(id++, type + 1));
            }
        }
        return questions;
    };
    // The legal list is built first and so takes the lower ids; swapping these two lines would
    // renumber the questions.
    Json legalList = list(legal);
    Json professionalList = list(professional);
    return {{"legal_knowledge_questions", legalList}, {"professional_questions", professionalList}};
}

struct ScopeFile {
    QString scopeId;
    TypeCounts legal;
    TypeCounts professional;
};

// What one scope card reads.
struct ScopeCardText {
    // typeLines holds four entries in the order single, multiple, indefinite, judge, both when
    // read from a card and when built by typeLines().
    QString title;
    QStringList typeLines;
    QString sum;

    // Equality over all members lets QCOMPARE check a whole list of cards at once, including its
    // length and order.
    bool operator==(const ScopeCardText&) const = default;
};

// QCOMPARE finds this overload by the argument's type and prints its text when two cards differ.
// The returned buffer is allocated by QTest::toString and is released by the test framework, so it
// must not point to static or local storage.
char* toString(const ScopeCardText& card) {
    return QTest::toString(card.title + QStringLiteral(" | ") +
                           card.typeLines.join(QStringLiteral(", ")) + QStringLiteral(" | ") +
                           card.sum);
}

// Signs the demo user in with `selection` and waits until the bank of the selection has loaded
// (or, without a selection, until the scope page that opens by itself has been closed).
bool openWithBank(GuiApp& app, const QStringList& selection) {
    // Data files a test wants served must be written before this call, since signing in already
    // loads the bank.
    if (!app.openSignedInWithBank(selection)) {
        return false;
    }
    // A start reads the selection from the user's scope file, which keeps it sorted; chosen in
    // this order now, the same set needs no reload.
    veyra::AppSettingsService::instance().saveExamScope(selection);
    // The list comparison is sensitive to order: for {14, 12} a selection still held as {12, 14}
    // makes this false, and the card order expected later would not hold.
    return veyra::AppSettingsService::instance().selectedScopeIds() == selection;
}

// Pushes the statistics page as the exam tab does and waits for it.
std::shared_ptr<veyra::test::PageResult> openStats(GuiApp& app) {
    // The returned record is filled in when the page closes, so a test that checks the way back
    // keeps it; the others drop it.
    auto result = veyra::test::pushAndRecord(*app.app().navigator(), new QuestionBankStatsPage,
                                             veyra::Route::page);
    app.waitForWidget(QStringLiteral("questionBankStatsPage"));
    return result;
}

// A missing parent or label yields a marker such as "<no statsTotalText>" and not a null
// dereference, so the comparison fails with a message naming what was absent.
QString labelText(QWidget* parent, const QString& name) {
    auto* label = parent ? parent->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// Same marker as labelText(), but for the wrapping text widget, which is looked up by name through
// the whole app and not below a given parent.
QString lineText(GuiApp& app, const QString& name) {
    auto* line = app.find<veyra::WrappedText>(name);
    return line ? line->text() : QStringLiteral("<no %1>").arg(name);
}

QList<ScopeCardText> scopeCards(GuiApp& app) {
    QList<ScopeCardText> cards;
    // The loop has no upper bound and ends at the first index without a card. The cards must
    // therefore be numbered from 0 without gaps; a card after a gap would not be read.
    for (int index = 0;; ++index) {
        auto* card = app.find<veyra::Card>(QStringLiteral("statsScopeCard%1").arg(index));
        if (!card) {
            return cards;
        }
        // The type lines and the sum start empty and are filled in below.
        ScopeCardText text{labelText(card, QStringLiteral("scopeCardTitle")), {}, {}};
        // These words are the suffixes of the labels' object names, and their order must match the
        // arguments of typeLines().
        for (const char* type : {"single", "multiple", "indefinite", "judge"}) {
            // Label and count are two widgets; joined by one space they have to give the same text
            // as typeLines(), for example "单选 1 题".
            text.typeLines.append(labelText(card, QStringLiteral("typeLabel_") + type) + u' ' +
                                  labelText(card, QStringLiteral("typeCount_") + type));
        }
        text.sum = labelText(card, QStringLiteral("scopeCardSum"));
        cards.append(text);
    }
}

// Builds the expected lines of a card, whose counts are the sums over both subjects.
QStringList typeLines(int single, int multiple, int indefinite, int judge) {
    return {QStringLiteral("单选 %1 题").arg(single), QStringLiteral("多选 %1 题").arg(multiple),
            QStringLiteral("不定项 %1 题").arg(indefinite),
            QStringLiteral("判断 %1 题").arg(judge)};
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace has closed. It lets the types travel through the test's data columns.
Q_DECLARE_METATYPE(ScopeFile)
Q_DECLARE_METATYPE(ScopeCardText)

class QuestionBankStatsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot first and then runs the test of the same name once per row. Column
    // names and types must agree with the QFETCH lines there. The summary column holds total,
    // legal and professional text, in that order.
    void theSummaryAndOneCardPerScopeShowTheBank_data() {
        QTest::addColumn<QList<ScopeFile>>("files");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<QList<ScopeCardText>>("cards");

        // One legal question beside two professional ones gives 1/3 = 33.3% and 2/3 = 66.7%. The
        // card does not split by subject: the legal single joins the professional multiple and
        // judge, hence 1, 1, 0, 1 and a sum of 3.
        QTest::newRow("1 of 3 legal")
            << QList<ScopeFile>{{QStringLiteral("12"), {1, 0, 0, 0}, {0, 1, 0, 1}}}
            << QStringList{QStringLiteral("12")}
            << QStringList{QStringLiteral("题库总题数：3 题"),
                           QStringLiteral("法律法规：1 题（33.3%）"),
                           QStringLiteral("专业能力：2 题（66.7%）")}
            << QList<ScopeCardText>{{QStringLiteral("死亡方式判断"), typeLines(1, 1, 0, 1),
                                     QStringLiteral("该项合计：3 题")}};
        // The scope without questions still has its card, in selection order.
        QTest::newRow("1 of 8 legal, beside a scope without questions")
            << QList<ScopeFile>{{QStringLiteral("12"), {0, 0, 0, 1}, {4, 1, 2, 0}}}
            << QStringList{QStringLiteral("14"), QStringLiteral("12")}
            << QStringList{QStringLiteral("题库总题数：8 题"),
                           QStringLiteral("法律法规：1 题（12.5%）"),
                           QStringLiteral("专业能力：7 题（87.5%）")}
            << QList<ScopeCardText>{{QStringLiteral("致伤物推断"), typeLines(0, 0, 0, 0),
                                     QStringLiteral("该项合计：0 题")},
                                    {QStringLiteral("死亡方式判断"), typeLines(4, 1, 2, 1),
                                     QStringLiteral("该项合计：8 题")}};
        // Both halves round up: 6.25 and 93.75.
        QTest::newRow("1 of 16 legal")
            << QList<ScopeFile>{{QStringLiteral("12"), {0, 1, 0, 0}, {5, 5, 5, 0}}}
            << QStringList{QStringLiteral("12")}
            << QStringList{QStringLiteral("题库总题数：16 题"),
                           QStringLiteral("法律法规：1 题（6.3%）"),
                           QStringLiteral("专业能力：15 题（93.8%）")}
            << QList<ScopeCardText>{{QStringLiteral("死亡方式判断"), typeLines(5, 6, 5, 0),
                                     QStringLiteral("该项合计：16 题")}};
        // No question at all: neither subject has a share.
        QTest::newRow("no loaded questions")
            << QList<ScopeFile>{} << QStringList{QStringLiteral("14")}
            << QStringList{QStringLiteral("题库总题数：0 题"),
                           QStringLiteral("法律法规：0 题（0.0%）"),
                           QStringLiteral("专业能力：0 题（0.0%）")}
            << QList<ScopeCardText>{{QStringLiteral("致伤物推断"), typeLines(0, 0, 0, 0),
                                     QStringLiteral("该项合计：0 题")}};
        // The sample bank of scope 16, as the stand-in server ships it: 14 of 48 legal.
        QTest::newRow("sample scope 16")
            << QList<ScopeFile>{} << QStringList{QStringLiteral("16")}
            << QStringList{QStringLiteral("题库总题数：48 题"),
                           QStringLiteral("法律法规：14 题（29.2%）"),
                           QStringLiteral("专业能力：34 题（70.8%）")}
            << QList<ScopeCardText>{{QStringLiteral("人体损伤程度鉴定"), typeLines(27, 7, 6, 8),
                                     QStringLiteral("该项合计：48 题")}};
    }
    void theSummaryAndOneCardPerScopeShowTheBank() {
        QFETCH(QList<ScopeFile>, files);
        QFETCH(QStringList, selection);
        QFETCH(QStringList, summary);
        QFETCH(QList<ScopeCardText>, cards);
        GuiApp app;
        // Each file starts its ids 1000 further on, so files of up to 1000 questions have no raw
        // id in common.
        int firstId = 1000;
        for (const ScopeFile& file : files) {
            app.server()->writeDataFile(QStringLiteral("scopes/%1.json").arg(file.scopeId),
                                        scopePayload(firstId, file.legal, file.professional));
            firstId += 1000;
        }
        // Comes after the loop because the bank is loaded during sign-in; a file written later
        // would not be in the numbers.
        QVERIFY(openWithBank(app, selection));
        openStats(app);
        // The total is searched inside the summary card, so a label of that name elsewhere on the
        // page would not satisfy the check.
        QCOMPARE(labelText(app.find(QStringLiteral("statsSummaryCard")),
                           QStringLiteral("statsTotalText")),
                 summary[0]);
        QCOMPARE(lineText(app, QStringLiteral("statsLegalText")), summary[1]);
        QCOMPARE(lineText(app, QStringLiteral("statsProfessionalText")), summary[2]);
        // Comparing the whole list also fails on a surplus, missing or reordered card.
        QCOMPARE(scopeCards(app), cards);
        // Holds for the rows with 0 questions too: the hint depends on the selection being empty,
        // not on the bank.
        QVERIFY(!app.find(QStringLiteral("statsEmptyText")));
    }

    void withoutScopesOnlyTheHintIsShown() {
        GuiApp app;
        QVERIFY(openWithBank(app, {}));
        openStats(app);
        auto* hint = app.find<QLabel>(QStringLiteral("statsEmptyText"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("请先在「我的」中设置考试范围"));
        // Alignment is a set of flags, so the horizontal one is masked out and the vertical one is
        // left open.
        QVERIFY(hint->alignment() & Qt::AlignHCenter);
        QVERIFY(!app.find(QStringLiteral("statsSummaryCard")));
        QVERIFY(!app.find(QStringLiteral("statsScroll")));
        QVERIFY(!app.find(QStringLiteral("statsScopeCard0")));
        // Centred in the body, below the title bar.
        auto* page = app.find(QStringLiteral("questionBankStatsPage"));
        // The hint's own coordinates are moved into the page's, where the expected centre is
        // computed.
        const QPoint centre = hint->mapTo(page, hint->rect().center());
        // The body runs from the bottom of the title bar to the bottom of the page, so its middle
        // is the mean of the two. A bar of 50 in a page 650 high would put it at 350, not at 325.
        const int bodyCentre = (veyra::theme::titleBarHeight + page->height()) / 2;
        // Two pixels of tolerance cover the integer halving on both sides; the message shows the
        // actual height on failure.
        QVERIFY2(std::abs(centre.y() - bodyCentre) <= 2, qPrintable(QString::number(centre.y())));
        QVERIFY(std::abs(centre.x() - page->width() / 2) <= 2);
    }

    void theNumbersAreTakenWhenThePageIsBuilt() {
        GuiApp app;
        QVERIFY(openWithBank(app, {QStringLiteral("16")}));
        openStats(app);
        QCOMPARE(scopeCards(app).size(), 1);

        // The selection changes and the bank reloads under the open page: it stays as it was.
        veyra::AppSettingsService::instance().saveExamScope(
            {QStringLiteral("16"), QStringLiteral("17")});
        // The expected total is 48 questions of scope 16 plus 27 of scope 17, less the two they
        // share: 73. As the old bank has 48, the wait cannot end on the old numbers.
        QVERIFY(GuiApp::waitFor([] {
            const QuestionBankService& bank = QuestionBankService::instance();
            return !bank.isLoading() && bank.statsForSelectedScope().totalCount == 48 + 27 - 2;
        }));
        // The bank's notification has reached its listeners.
        QVERIFY(GuiApp::waitForFrame());
        QCOMPARE(scopeCards(app).size(), 1);
        QCOMPARE(lineText(app, QStringLiteral("statsLegalText")),
                 QStringLiteral("法律法规：14 题（29.2%）"));

        // A page built now shows the new bank (two legal questions are shared by 16 and 17).
        QVERIFY(app.click(QStringLiteral("statsBackButton")));
        // The old page has to be gone before the next one is opened, since widgets are found by
        // name and both pages use the same names.
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        openStats(app);
        QCOMPARE(scopeCards(app).size(), 2);
        QCOMPARE(labelText(app.find(QStringLiteral("statsSummaryCard")),
                           QStringLiteral("statsTotalText")),
                 QStringLiteral("题库总题数：73 题"));
        // Scope 17 adds 6 legal questions, two of them already present, and 21 professional ones:
        // 14 + 6 - 2 = 18 and 34 + 21 = 55. Of 73 that is 24.7% and 75.3%.
        QCOMPARE(lineText(app, QStringLiteral("statsLegalText")),
                 QStringLiteral("法律法规：18 题（24.7%）"));
        QCOMPARE(lineText(app, QStringLiteral("statsProfessionalText")),
                 QStringLiteral("专业能力：55 题（75.3%）"));
    }

    void aLongListScrollsUnderAThinBarThatKeepsTheMargins() {
        GuiApp app;
        QVERIFY(openWithBank(app, {QStringLiteral("16")}));
        openStats(app);
        auto* scroll = app.find<QScrollArea>(QStringLiteral("statsScroll"));
        // This is the page's own bar laid over the list, not the one QScrollArea provides through
        // verticalScrollBar().
        auto* bar = scroll->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
        QVERIFY(bar);
        // One scope fits: nothing to scroll, no bar.
        QVERIFY(!bar->isVisible());
        QVERIFY(app.click(QStringLiteral("statsBackButton")));

        // Five scopes give the cards 0 to 4, which makes statsScopeCard4 the last one in the list.
        veyra::AppSettingsService::instance().saveExamScope(
            {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("41"), QStringLiteral("11"),
             QStringLiteral("21")});
        // More than 100 questions rules out the previous bank of 48, and the loading flag makes
        // sure the new one is complete.
        QVERIFY(GuiApp::waitFor([] {
            return QuestionBankService::instance().statsForSelectedScope().totalCount > 100 &&
                   !QuestionBankService::instance().isLoading();
        }));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        openStats(app);
        // Both pointers are fetched again because the earlier ones belong to the page that was
        // closed.
        scroll = app.find<QScrollArea>(QStringLiteral("statsScroll"));
        bar = scroll->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
        // The bar's visibility is waited for, as it need not be settled when the page is first
        // found.
        QVERIFY(GuiApp::waitFor([&] { return bar->isVisible(); }));
        // The built-in bar stays hidden but still holds the scroll position, which the checks
        // below read.
        QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(bar->width() <= 8);
        // The bar ends 2 pixels before the right edge: in an area 400 wide, a bar 6 wide would
        // stand at x = 392.
        QCOMPARE(bar->x() + bar->width(), scroll->width() - 2);
        // The cards keep 16 pixels on both sides under the bar.
        auto* page = app.find(QStringLiteral("questionBankStatsPage"));
        auto* summary = app.find(QStringLiteral("statsSummaryCard"));
        // QRect::right() is left + width - 1, so the right margin below subtracts one more. In a
        // page 400 wide, a card at 16 with width 368 has right() = 383, and 400 - 1 - 383 = 16.
        const QRect box(summary->mapTo(page, QPoint(0, 0)), summary->size());
        QCOMPARE(box.left(), 16);
        QCOMPARE(page->width() - 1 - box.right(), 16);
        // Moving the bar scrolls the list, and scrolling the list moves the bar.
        bar->setValue(bar->maximum());
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        // A card scrolled out of view has an empty visible region, so a height above 0 shows that
        // the end of the list was reached.
        QVERIFY(
            app.find(QStringLiteral("statsScopeCard4"))->visibleRegion().boundingRect().height() >
            0);
        // The opposite direction: here the list is moved and the bar has to follow.
        scroll->verticalScrollBar()->setValue(0);
        QCOMPARE(bar->value(), 0);
    }

    void theBackButtonClosesThePageWithoutAResult() {
        GuiApp app;
        QVERIFY(openWithBank(app, {QStringLiteral("16")}));
        const auto result = openStats(app);
        // Searched below the page, so that the title bar of another page cannot match.
        auto* titleBar = app.find(QStringLiteral("questionBankStatsPage"))
                             ->findChild<veyra::TitleBar*>(QStringLiteral("titleBar"));
        QVERIFY(titleBar);
        QCOMPARE(titleBar->title(), QStringLiteral("当前题库"));
        QCOMPARE(titleBar->titleLabel()->font().pixelSize(), 18);
        QCOMPARE(titleBar->titleLabel()->font().weight(), QFont::DemiBold);

        auto* back = app.find<veyra::IconButton>(QStringLiteral("statsBackButton"));
        QVERIFY(back);
        QCOMPARE(back->glyph(), veyra::Glyph::arrowBack);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(back);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("返回"));
        // Focus policies combine bits, and StrongFocus for one includes TabFocus, so only that bit
        // is compared.
        QCOMPARE(back->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // Pressed through the accessibility interface, the way assistive tools do it; the other
        // tests use a click.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The record is polled, so the closing may finish after the press has returned.
        QVERIFY(GuiApp::waitFor([&] { return result->closed; }));
        // An invalid value stands for a page that closed without handing anything back.
        QVERIFY(!result->value.isValid());
        QCOMPARE(app.app().navigator()->depth(), 1);
        QVERIFY(!app.find(QStringLiteral("questionBankStatsPage")));
    }

    void theCardsShowTheirTextsToScreenReadersInTheirColours() {
        GuiApp app;
        QVERIFY(openWithBank(app, {QStringLiteral("16")}));
        openStats(app);
        auto* page = app.find(QStringLiteral("questionBankStatsPage"));
        // The colour is written as alpha, red, green, blue; FF in front means opaque.
        QCOMPARE(page->palette().color(QPalette::Window), QColor::fromRgba(0xFFF5F5F5));

        auto* summary = app.find<veyra::Card>(QStringLiteral("statsSummaryCard"));
        QCOMPARE(summary->style().background, QColor(Qt::white));
        QCOMPARE(summary->style().cornerRadius, 12.0);
        auto* total = summary->findChild<QLabel*>(QStringLiteral("statsTotalText"));
        QCOMPARE(total->font().pixelSize(), 16);
        QCOMPARE(total->font().weight(), QFont::DemiBold);
        // The text must fit on one line: 14 times 1.6 is 22.4, which takes 23 whole pixels, and a
        // second line would break the height check below.
        auto* legal = app.find<veyra::WrappedText>(QStringLiteral("statsLegalText"));
        QCOMPARE(legal->font().pixelSize(), 14);
        // Line height 1.6 of 14 pixels.
        QCOMPARE(legal->height(), 23);
        // Asks for what a screen reader is given, which must be the same text that is shown.
        QAccessibleInterface* legalText = QAccessible::queryAccessibleInterface(legal);
        QCOMPARE(legalText->role(), QAccessible::StaticText);
        QCOMPARE(legalText->text(QAccessible::Name), QStringLiteral("法律法规：14 题（29.2%）"));

        auto* card = app.find<veyra::Card>(QStringLiteral("statsScopeCard0"));
        QCOMPARE(card->style().padding, QMargins(14, 14, 14, 14));
        auto* sum = card->findChild<QLabel*>(QStringLiteral("scopeCardSum"));
        QCOMPARE(sum->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF4A9FE8));
        QCOMPARE(sum->font().weight(), QFont::DemiBold);
        auto* typeLabel = card->findChild<QLabel*>(QStringLiteral("typeLabel_indefinite"));
        // The label has a fixed column of 56 pixels, and the count starts right where it ends, so
        // the counts line up whatever the length of the label.
        QCOMPARE(typeLabel->width(), 56);
        QCOMPARE(typeLabel->palette().color(QPalette::WindowText),
                 QColor::fromRgba(veyra::theme::grey));
        auto* count = card->findChild<QLabel*>(QStringLiteral("typeCount_indefinite"));
        QCOMPARE(count->x(), typeLabel->x() + 56);
        // Plain labels are expected to expose their own text as the accessible name, without an
        // extra description.
        for (QLabel* label : {sum, typeLabel, count}) {
            QAccessibleInterface* text = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(text->role(), QAccessible::StaticText);
            QCOMPARE(text->text(QAccessible::Name), label->text());
        }

        // The list keeps 16 pixels from the window's sides and 12 between the cards.
        const QRect summaryBox(summary->mapTo(page, QPoint(0, 0)), summary->size());
        const QRect cardBox(card->mapTo(page, QPoint(0, 0)), card->size());
        QCOMPARE(summaryBox.left(), 16);
        QCOMPARE(page->width() - 1 - summaryBox.right(), 16);
        QCOMPARE(summaryBox.top(), veyra::theme::titleBarHeight + 16);
        // QRect::bottom() is the last row inside the box, hence the - 1: a summary ending at row
        // 165 and a card starting at 178 leave 178 - 165 - 1 = 12 rows between them.
        QCOMPARE(cardBox.top() - summaryBox.bottom() - 1, 12);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below;
// without it the meta-object code would be missing at link time.
VEYRA_GUI_TEST_MAIN(QuestionBankStatsPageTest)
#include "question_bank_stats_page_test.moc"
