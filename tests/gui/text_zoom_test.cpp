// The text size: Ctrl with +, - and 0 change it in steps from 100 % to 150 %, the user keeps it
// across starts, and the pages reflow with nothing cut off.

#include "host_window.h"
#include "mock_exam_app.h"
#include "services/text_zoom_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"
#include "widgets/wrapped_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::TextZoomService;
using veyra::test::GuiApp;

namespace {

// Sends real Ctrl key presses to the window and checks what they lead to: the percent held by the
// TextZoomService singleton, the pixel size of the title bar's font, and whether any visible text
// lacks room. A test first waits until percent and title size agree, then lets the layouts settle,
// and only then measures the widgets, because sizes read earlier would belong to the previous
// zoom. Each test builds its own GuiApp; the first one also restarts it to see that the size is
// kept.
int titleSize(GuiApp& app) {
    auto* bar = app.find<veyra::TitleBar>(QStringLiteral("titleBar"));
    return bar ? bar->titleLabel()->font().pixelSize() : -1;
}

void press(GuiApp& app, Qt::Key key) {
    QTest::keyClick(&app.window(), key, Qt::ControlModifier);
}

// Polls both values, since the percent alone could match before the title has its new font. The
// expected sizes are 18 px times the percent, rounded: 110 % gives 19.8, so 20; 130 % gives 23.4,
// so 23; 140 % gives 25.2, so 25.
bool zoomedTo(GuiApp& app, int percent, int expectedTitleSize) {
    return GuiApp::waitFor([&] {
        return TextZoomService::instance().percent() == percent &&
               titleSize(app) == expectedTitleSize;
    });
}

// The texts on screen that are given less height than their lines need.
QStringList cutOffTexts(QWidget* root) {
    QStringList cut;
    const auto check = [&cut](QWidget* text, const QString& what) {
        // A hidden or zero-width widget has no meaningful height, so it can't count as cut off.
        if (!text->isVisible() || text->width() <= 0) {
            return;
        }
        // The height a wrapping text needs depends on the width it was given, so it is computed
        // for that width; sizeHint() assumes a width of its own choosing.
        const int needed = text->hasHeightForWidth() ? text->heightForWidth(text->width())
                                                     : text->sizeHint().height();
        if (text->height() < needed) {
            cut.append(text->objectName() + QLatin1Char(' ') + what +
                       QStringLiteral(" %1 < %2").arg(text->height()).arg(needed));
        }
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        check(label, label->text());
        // A line that does not wrap needs its whole width.
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty() &&
            label->width() < label->fontMetrics().horizontalAdvance(label->text())) {
            cut.append(label->objectName() + QStringLiteral(" too narrow for ") + label->text());
        }
    }
    for (veyra::WrappedText* text : root->findChildren<veyra::WrappedText*>()) {
        check(text, text->text());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        // An invalid size hint means the button states no minimum, so the width is compared only
        // with a valid one.
        const QSize wanted = button->minimumSizeHint();
        if (button->height() < button->fontMetrics().height() ||
            (wanted.isValid() && button->width() < wanted.width())) {
            cut.append(button->objectName() + QStringLiteral(" button ") + button->text());
        }
        // Catches a label wider than its button even where the size hint asks for less. Buttons
        // without text are left out.
        if (!button->text().isEmpty() &&
            button->width() < button->fontMetrics().horizontalAdvance(button->text())) {
            cut.append(button->objectName() + QStringLiteral(" too narrow for ") + button->text());
        }
    }
    return cut;
}

// Settles the layouts after a change of size (their requests are queued), then lists what is
// cut off.
QStringList cutOffTextsNow(GuiApp& app) {
    // Two rounds: laying out in the first can post new requests, which the second one handles.
    GuiApp::runQueuedCalls();
    GuiApp::runQueuedCalls();
    return cutOffTexts(app.rootWidget());
}

} // namespace

class TextZoomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theKeysStepTheTextSizeWhichTheUserKeeps() {
        GuiApp app;
        QVERIFY(app.openSignedInWithBank({QStringLiteral("16")}));
        // At 100 % the sizes are the designed ones.
        QCOMPARE(titleSize(app), 18);
        // 100 % is the lower end, so this press changes nothing. The next step landing on 110
        // confirms it: from 90 it would only reach 100.
        press(app, Qt::Key_Minus);
        QVERIFY(zoomedTo(app, 100, 18));
        press(app, Qt::Key_Equal);
        QVERIFY(zoomedTo(app, 110, 20));
        // The plus key and the equals key each count as one step up: 110 to 120 to 130.
        press(app, Qt::Key_Plus);
        press(app, Qt::Key_Equal);
        QVERIFY(zoomedTo(app, 130, 23));
        // Four steps from 130 would make 170; the size stops at 150.
        for (int step = 0; step < 4; ++step) {
            press(app, Qt::Key_Equal);
        }
        QVERIFY(zoomedTo(app, 150, 27));
        press(app, Qt::Key_Minus);
        QVERIFY(zoomedTo(app, 140, 25));

        // The size was 140 when the window closed, and the new start has to show it without a key
        // press.
        app.closeWindowAndRestart();
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        QVERIFY(zoomedTo(app, 140, 25));
        press(app, Qt::Key_0);
        QVERIFY(zoomedTo(app, 100, 18));
    }

    void theLongestPagesReflowAtOneHundredAndFiftyPercent() {
        GuiApp app;
        QVERIFY(veyra::test::openExamTab(app, {QStringLiteral("16")},
                                         veyra::test::practiceScopePayload()));
        // Five steps of ten take the size from 100 to 150.
        for (int step = 0; step < 5; ++step) {
            press(app, Qt::Key_Equal);
        }
        QVERIFY(zoomedTo(app, 150, 27));
        // Joined into one string and compared with an empty one, so a failure prints the texts
        // that are cut off.
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());

        QVERIFY(app.click(QStringLiteral("practiceEntry_sequential")));
        QVERIFY(GuiApp::waitFor([&] { return veyra::test::practicePage(app) != nullptr; }));
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());
        // Choosing an option adds the result card to the page, so the page is measured again with
        // it.
        QVERIFY(app.click(QStringLiteral("optionTile_0")));
        QVERIFY(app.waitForWidget(QStringLiteral("resultCard")));
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());
        QVERIFY(app.click(QStringLiteral("practiceBackButton")));
        // Depth 1 means the pushed page has gone; the next click is meant for the page beneath it.
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));

        QVERIFY(app.click(QStringLiteral("questionBankStatsButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("questionBankStatsPage")));
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());
        QVERIFY(app.click(QStringLiteral("statsBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));

        QVERIFY(app.click(QStringLiteral("navTab3")));
        QVERIFY(app.waitForWidget(QStringLiteral("minePage")));
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());
        QVERIFY(app.click(QStringLiteral("aboutEntry")));
        QVERIFY(app.waitForWidget(QStringLiteral("aboutPage")));
        QCOMPARE(cutOffTextsNow(app).join(QStringLiteral(" | ")), QString());
    }
};

VEYRA_GUI_TEST_MAIN(TextZoomTest)
#include "text_zoom_test.moc"
