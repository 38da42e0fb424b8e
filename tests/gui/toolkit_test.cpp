// The parts every screen is built from: the page stack, the bottom messages, the dialogs, the
// error display and the glyphs.

#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/test_app_context.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/busy_dialog.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/error_display.h"
#include "widgets/error_page.h"
#include "widgets/icon_glyph.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/overlay_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

using namespace std::chrono_literals;
using veyra::test::pushAndRecord;

namespace {

// A page with one text field, to see where the keyboard focus goes.
veyra::Page* fieldPage(const QString& name) {
    // The page is made without a parent and belongs to the caller, who passes it to a navigator.
    // The field is named after it, so "home" holds "homeField", and the layout makes it a child of
    // the page.
    auto* page = new veyra::Page;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    auto* field = new QLineEdit;
    field->setObjectName(name + QStringLiteral("Field"));
    layout->addWidget(field);
    return page;
}

// A 390 × 844 window with a page stack and a message bar, as the application has.
struct Window {
    // `root` has to come first: the navigator and the message bar are created as its children and
    // are deleted with it. The bar is created after the navigator, so it lies above the pages.
    QWidget root;
    veyra::Navigator* navigator = new veyra::Navigator(&root);
    veyra::MessageBar* messages = new veyra::MessageBar(&root);

    // The size is set before the navigator takes root.rect(), and the window is shown last, with
    // its children and the home page already in place.
    Window() {
        root.resize(390, 844);
        navigator->setGeometry(root.rect());
        navigator->setHome(fieldPage(QStringLiteral("home")));
        root.show();
    }
};

} // namespace

// Tests that need real focus or clicks first wait for their window to be exposed. Those that check
// only state, geometry or results do without that wait.
class ToolkitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPushedPageAnswersItsOpenerWhenItCloses() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        veyra::Page* first = fieldPage(QStringLiteral("first"));
        auto firstResult = pushAndRecord(*window.navigator, first, veyra::Route::fullScreenDialog);
        QCOMPARE(window.navigator->top(), first);
        QCOMPARE(window.navigator->routeOf(first), veyra::Route::fullScreenDialog);
        // Pushing a page moves the keyboard focus into it. The same field has to have it again
        // once the page pushed above it has closed.
        QVERIFY(first->findChild<QLineEdit*>()->hasFocus());

        veyra::Page* second = fieldPage(QStringLiteral("second"));
        auto secondResult = pushAndRecord(*window.navigator, second);
        // The page is deleted some time after it is popped. The QPointer turns null at that
        // moment, so the test can wait for the deletion without touching a dead object.
        QPointer<veyra::Page> watched(second);
        window.navigator->pop(second, 42);
        // The opener hears of it from the event loop, not inside the call that closed the page.
        QVERIFY(!secondResult->closed);
        // The page already counts as no longer shown right after pop(), although the object still
        // exists and its opener has not been answered.
        QVERIFY(!second->isStillShown());
        QVERIFY(QTest::qWaitFor([&] { return secondResult->closed; }));
        QCOMPARE(secondResult->value, QVariant(42));
        QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }));
        QCOMPARE(window.navigator->top(), first);
        QVERIFY(first->findChild<QLineEdit*>()->hasFocus());

        // Replaced: the replaced page's opener gets no result.
        veyra::Page* third = fieldPage(QStringLiteral("third"));
        auto thirdResult = std::make_shared<veyra::test::PageResult>();
        // replace() hands back the wait for the new page, which is recorded here by hand. The
        // coroutine takes the task and the result as parameters, because those are kept in its
        // frame. Captures would live in the temporary lambda, which is gone once this statement
        // ends, while the coroutine is still waiting.
        veyra::startDetached(
            [](QCoro::Task<QVariant> closing,
               std::shared_ptr<veyra::test::PageResult> result) -> QCoro::Task<> {
                result->value = co_await std::move(closing);
                result->closed = true;
            }(window.navigator->replace(first, third), thirdResult),
            QStringLiteral("replace"));
        // The wait of the replaced page still ends, with an invalid QVariant, so its opener
        // doesn't hang. The depth is 2 afterwards: the home page and the third, which took the
        // place of the first.
        QVERIFY(QTest::qWaitFor([&] { return firstResult->closed; }));
        QVERIFY(!firstResult->value.isValid());
        QCOMPARE(window.navigator->depth(), 2);
        window.navigator->popToHome();
        QVERIFY(QTest::qWaitFor([&] { return thirdResult->closed; }));
        QCOMPARE(window.navigator->depth(), 1);
        // The home page can't be popped. The call leaves the depth at 1, so the stack doesn't
        // become empty.
        window.navigator->pop(window.navigator->home());
        QCOMPARE(window.navigator->depth(), 1);
    }

    void aNavigatorGoneAnswersEveryOpenerWithoutAResult() {
        // Held by pointer so that the test can destroy the window while a page is open. The result
        // is shared and outlives it, so the waiting side can still write to it.
        auto window = std::make_unique<Window>();
        auto result = pushAndRecord(*window->navigator, fieldPage(QStringLiteral("open")));
        window.reset();
        QVERIFY(QTest::qWaitFor([&] { return result->closed; }));
        QVERIFY(!result->value.isValid());
    }

    void messagesComeOneAtATimeInTheOrderAsked() {
        Window window;
        // The spy is connected before the first message, since that one is shown at once. Its
        // count therefore equals the number of messages shown so far.
        QSignalSpy shown(window.messages, &veyra::MessageBar::messageShown);
        window.messages->showMessage(QStringLiteral("一"), veyra::MessageStyle::standard, 60ms);
        window.messages->showMessage(QStringLiteral("二"), veyra::MessageStyle::floatingSuccess,
                                     60ms);
        window.messages->showMessage(QStringLiteral("三"));
        // The first message is current as soon as it is asked for, with no turn of the event loop,
        // and the other two wait in the queue.
        QCOMPARE(window.messages->current()->text, QStringLiteral("一"));
        QCOMPARE(window.messages->queued().size(), 2);
        QVERIFY(window.messages->isVisible());
        // QRect::bottom() is the top plus the height minus one, so the last row of a window 844
        // high is 843. The bar reaches the bottom edge and takes the full width.
        QCOMPARE(window.messages->geometry().bottom(), 843);
        QCOMPARE(window.messages->width(), 390);
        QVERIFY(QTest::qWaitFor([&] { return shown.size() == 2; }));
        QCOMPARE(window.messages->current()->text, QStringLiteral("二"));
        QCOMPARE(window.messages->current()->style, veyra::MessageStyle::floatingSuccess);
        QVERIFY(QTest::qWaitFor([&] { return shown.size() == 3; }));
        // The third message was asked for without a duration, so it gets the default of 4000 ms.
        // The first two were given 60 ms to keep the test short.
        QCOMPARE(window.messages->current()->duration, std::chrono::milliseconds(4000));
        QCOMPARE(shown.at(2).at(0).toString(), QStringLiteral("三"));
        // Nothing is queued behind the third message, so dismissing it leaves no current message
        // and hides the bar.
        window.messages->dismissCurrent();
        QVERIFY(!window.messages->current());
        QVERIFY(!window.messages->isVisible());
    }

    void messagesStayAboveTheBottomInsetAndLetClicksThrough() {
        Window window;
        // The inset comes from a function, set before the message is shown. With 64 the bar's last
        // row is 843 - 64 = 779.
        window.messages->setBottomInsetProvider([] { return 64; });
        window.messages->showMessage(QStringLiteral("在导航栏之上"));
        QCOMPARE(window.messages->geometry().bottom(), 843 - 64);
        QVERIFY(window.messages->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto* text = window.messages->findChild<QLabel*>(QStringLiteral("messageBarText"));
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(text->font().pixelSize(), 14);
    }

    void anActionEndsItsMessageAndThenRunsFromAClickOrTheScreenReader() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        int runs = 0;
        // What the action shows comes after its own message, which has ended by then.
        window.messages->showMessage(QStringLiteral("已移出错题本"),
                                     veyra::BarAction{QStringLiteral("撤销"), [&] {
                                                          ++runs;
                                                          window.messages->showMessage(
                                                              QStringLiteral("已撤销"));
                                                      }});
        window.messages->showMessage(QStringLiteral("之后"),
                                     veyra::BarAction{QStringLiteral("再来"), [&] { runs += 10; }},
                                     veyra::MessageStyle::floatingSuccess);
        // The bar has one action button and reuses it. The same pointer reads 撤销 for the first
        // message and 再来 for the second, so the test fetches it once.
        QAbstractButton* action = window.messages->actionButton();
        QCOMPARE(action->objectName(), QStringLiteral("messageBarAction"));
        QVERIFY(action->isVisible());
        QCOMPARE(action->text(), QStringLiteral("撤销"));
        QCOMPARE(action->accessibleName(), QStringLiteral("撤销"));
        // The button's name is only the verb. The message text is its description, so a screen
        // reader can tell what would be undone.
        QCOMPARE(action->accessibleDescription(), QStringLiteral("已移出错题本"));
        QVERIFY(action->focusPolicy() & Qt::TabFocus);
        // The bar takes the clicks now, so the button gets them; it sits right of the text.
        QVERIFY(!window.messages->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto* text = window.messages->findChild<QLabel*>(QStringLiteral("messageBarText"));
        QVERIFY(text->geometry().right() < action->geometry().left());
        QVERIFY(window.messages->rect().contains(action->geometry()));

        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(window.messages->current()->text, QStringLiteral("之后"));
        QCOMPARE(window.messages->queued().size(), 1);
        QCOMPARE(window.messages->queued().at(0).text, QStringLiteral("已撤销"));
        QCOMPARE(action->text(), QStringLiteral("再来"));

        // The interface is asked for after the second message has come up, and it has to give the
        // new name 再来 although the button is the same object.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(action);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("再来"));
        QVERIFY(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The first action adds 1 and the second 10, so 11 means that each ran exactly once. The
        // comparison is retried because a press through the accessibility interface need not run
        // at once.
        QTRY_COMPARE(runs, 11);
        // A message without an action hides the button and lets clicks through again.
        QCOMPARE(window.messages->current()->text, QStringLiteral("已撤销"));
        QVERIFY(!action->isVisible());
        QVERIFY(window.messages->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void theKeyboardReachesTheActionWithTheNextTabOnceAndComesBackWhenItEnds() {
        Window window;
        // Two more fields are added below the home page's own, so that there is one before and one
        // after the place where the action enters the Tab order.
        auto* layout = qobject_cast<QVBoxLayout*>(window.navigator->home()->layout());
        QVERIFY(layout);
        auto* second = new QLineEdit;
        second->setObjectName(QStringLiteral("secondField"));
        auto* third = new QLineEdit;
        third->setObjectName(QStringLiteral("thirdField"));
        layout->addWidget(second);
        layout->addWidget(third);
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        auto* first = window.navigator->home()->findChild<QLineEdit*>(QStringLiteral("homeField"));
        first->setFocus(Qt::TabFocusReason);
        QVERIFY(first->hasFocus());

        int runs = 0;
        window.messages->showMessage(QStringLiteral("已移出错题本"),
                                     veyra::BarAction{QStringLiteral("撤销"), [&] { ++runs; }});
        QAbstractButton* action = window.messages->actionButton();
        // The action is put into the focus chain right behind the field that has the focus, so the
        // next Tab reaches it, wherever the bar itself stands in the window.
        QCOMPARE(first->nextInFocusChain(), action);
        // The focus going elsewhere first (a click): the action follows it.
        QTest::mouseClick(second, Qt::LeftButton);
        // The click moves the focus to the second field and the action moves with it. The order is
        // now first, second, action, third.
        QVERIFY(second->hasFocus());
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(action->hasFocus());
        // Reached once, it stays where it is: Tab goes on, Shift+Tab comes back to it.
        QTest::keyClick(action, Qt::Key_Tab);
        QVERIFY(third->hasFocus());
        QTest::keyClick(third, Qt::Key_Backtab);
        QVERIFY(action->hasFocus());
        QTest::keyClick(action, Qt::Key_Return);
        QCOMPARE(runs, 1);
        QVERIFY(!window.messages->current());
        QVERIFY(!action->isVisible());
        // The focus returns to the second field, which the action was first reached from, although
        // the last step onto it was Shift+Tab from the third.
        QVERIFY(second->hasFocus());

        // The message ending by its time hands the focus back too, and the action is gone.
        window.messages->showMessage(QStringLiteral("已移出错题本"),
                                     veyra::BarAction{QStringLiteral("撤销"), [&] { ++runs; }},
                                     veyra::MessageStyle::standard, 80ms);
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(action->hasFocus());
        // Here the message runs out while its button has the focus. The focus goes back without
        // the action being run, which is why `runs` is still 1 below.
        QTRY_VERIFY(!window.messages->current());
        QVERIFY(!action->isVisible());
        QVERIFY(second->hasFocus());
        // With the message over, the action is out of the Tab order, and Tab goes straight from
        // the second field to the third.
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(third->hasFocus());
        QCOMPARE(runs, 1);

        // Space presses it as well; a control that went away meanwhile hands the focus on.
        window.messages->showMessage(QStringLiteral("已移出错题本"),
                                     veyra::BarAction{QStringLiteral("撤销"), [&] { ++runs; }});
        QTest::keyClick(third, Qt::Key_Tab);
        QVERIFY(action->hasFocus());
        // The action was reached from this field, so hiding it takes away the place the focus
        // would return to. Some other visible widget has to get it, and the test leaves open which
        // one.
        third->hide();
        QTest::keyClick(action, Qt::Key_Space);
        QCOMPARE(runs, 2);
        QVERIFY(!action->hasFocus());
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
    }

    void aDismissibleDialogClosesFromTheBarrierAndEscape() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        // The second argument makes the dialog dismissible. The window is its parent and deletes
        // it, so it can be closed and presented again below.
        auto* dialog = new veyra::OverlayDialog(&window.root, true);
        auto* ok = new veyra::TextButton(QStringLiteral("确定"), Qt::black, veyra::theme::font(14));
        auto* cancel =
            new veyra::TextButton(QStringLiteral("取消"), Qt::black, veyra::theme::font(14));
        dialog->content()->addWidget(ok);
        dialog->content()->addWidget(cancel);
        QSignalSpy rejected(dialog, &QDialog::rejected);
        dialog->present();
        // The dialog covers the whole window, and the card is only a part of it. The barrier is
        // the rest of the dialog's own surface, so clicks beside the card reach the dialog.
        QCOMPARE(dialog->geometry(), window.root.rect());
        // Tab goes round inside the dialog only.
        ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ok, Qt::Key_Tab);
        QVERIFY(cancel->hasFocus());
        QTest::keyClick(cancel, Qt::Key_Tab);
        QVERIFY(ok->hasFocus());
        // A click on the card does nothing, one on the barrier closes.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->card()->geometry().center());
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!dialog->isVisible());
        // A rejected dialog can be presented again. Escape then rejects it a second time, so the
        // spy counts 2.
        dialog->present();
        QTest::keyClick(ok, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 2);
    }

    void theBusyDialogClosesOnlyWhenItsOwnerSays() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        // Created on the stack after the window, so it is destroyed first and has left its parent
        // before the window deletes its children.
        veyra::BusyDialog dialog(&window.root, QStringLiteral("正在拉取题库…"));
        dialog.present();
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // close() returns false because the dialog refuses the close event. Clicks on the barrier
        // and Escape are refused too, and only accept(), called by the owner, takes it down.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.accessibleName(), QStringLiteral("正在拉取题库…"));
        dialog.accept();
        QVERIFY(!dialog.isVisible());
    }

    void aPartThatFailsToBuildShowsWhyInRed() {
        // The lambda only throws, so its return type has to be written out; it would be deduced as
        // void otherwise. The widget comes back without a parent, and the unique_ptr owns it.
        std::unique_ptr<QWidget> part(veyra::buildOrShowError(
            []() -> QWidget* { throw std::runtime_error("题库页面无法创建"); }));
        auto* display = qobject_cast<veyra::ErrorDisplay*>(part.get());
        QVERIFY(display);
        QCOMPARE(display->description(), QStringLiteral("题库页面无法创建"));
        auto* text = display->findChild<QLabel*>(QStringLiteral("errorDisplayText"));
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF44336));
        QCOMPARE(text->font().pixelSize(), 13);
        QCOMPARE(text->alignment(), Qt::AlignCenter);
        QCOMPARE(display->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
        part->resize(200, 100);
        const QImage picture = part->grab().toImage();
        // The margins are 24 wide, so the pixel at (2, 2) is clear of the text and shows the
        // background. grab() paints the widget without it having been shown.
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));

        // When nothing is thrown, the builder's own widget comes back, not one wrapped in an error
        // display.
        std::unique_ptr<QWidget> built(veyra::buildOrShowError([] { return new QLabel; }));
        QVERIFY(qobject_cast<QLabel*>(built.get()));
    }

    void aPageThatFailsToBuildIsPushedAsItsFailureWithTheWayBack() {
        Window window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.root));
        // Builds a new failing page on each call, since the first one is gone once it has been
        // closed. The builder's exception becomes an ErrorPage, so push still gets a page to show.
        const auto failing = [] {
            return veyra::buildPageOrShowError(
                []() -> veyra::Page* { throw std::runtime_error("统计页面无法创建"); });
        };
        auto first = pushAndRecord(*window.navigator, failing());
        auto* page = qobject_cast<veyra::ErrorPage*>(window.navigator->top());
        QVERIFY(page);
        QCOMPARE(page->display()->description(), QStringLiteral("统计页面无法创建"));
        auto* text = page->findChild<QLabel*>(QStringLiteral("errorDisplayText"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF44336));
        auto* back = page->findChild<veyra::IconButton*>(QStringLiteral("errorPageBackButton"));
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), QStringLiteral("返回"));
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(first->closed);
        // Leaving the failure page answers the opener without a value, by the back button here and
        // by Escape below, so code waiting for the page goes on.
        QVERIFY(!first->value.isValid());

        auto second = pushAndRecord(*window.navigator, failing());
        QTest::keyClick(window.navigator->top(), Qt::Key_Escape);
        QTRY_VERIFY(second->closed);
        QCOMPARE(window.navigator->depth(), 1);

        veyra::Page* built = veyra::buildPageOrShowError([] { return new veyra::Page; });
        QVERIFY(!qobject_cast<veyra::ErrorPage*>(built));
        // This page was never pushed and has no parent, so nothing else would delete it.
        delete built;
    }

    void aFocusedOptionTileStillShowsWhetherItIsChosen() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* chosen = new veyra::OptionTile;
        auto* other = new veyra::OptionTile;
        for (veyra::OptionTile* tile : {chosen, other}) {
            tile->setOption(QStringLiteral("A. 选项"), false);
            // The fixed size makes the sampled pixels predictable: row 25 is the middle of a tile
            // 50 high, away from its corners.
            tile->setFixedSize(200, 50);
            layout->addWidget(tile);
        }
        chosen->setSelected(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget has the keyboard focus only while its window is the active one, so the checks
        // on hasFocus() below need this and the wait after it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QRgb accent = veyra::theme::accent;
        const QRgb ring = QColor::fromRgba(accent).darker(130).rgba();
        const QRgb unchosenBorder = 0xFFE0E0E0;
        // The outermost column is the border; three pixels in, the focus ring.
        const auto border = [](veyra::OptionTile* tile) {
            return tile->grab().toImage().pixel(0, 25);
        };
        const auto inside = [](veyra::OptionTile* tile) {
            return tile->grab().toImage().pixel(3, 25);
        };
        QCOMPARE(border(chosen), accent);
        QCOMPARE(border(other), unchosenBorder);
        // Taken before any Tab: the chosen tile has its accent border but no ring, so the ring
        // seen later comes from the keyboard focus.
        QCOMPARE(inside(chosen), QColor(Qt::white).rgba());
        // Reached by Tab (the window's activation may have focused a tile already, without).
        const auto tabTo = [](veyra::OptionTile* tile) {
            // Setting the focus on a widget that already has it does nothing. Clearing it first
            // makes sure a focus event with the Tab reason arrives, which the ring depends on.
            tile->clearFocus();
            tile->setFocus(Qt::TabFocusReason);
            return tile->hasFocus();
        };
        QVERIFY(tabTo(other));
        QCOMPARE(inside(other), ring);
        // The ring is drawn inside and leaves the border alone. The unchosen tile keeps its grey
        // edge and the chosen one its accent edge, so focus and choice can be told apart.
        QCOMPARE(border(other), unchosenBorder);
        QVERIFY(tabTo(chosen));
        QCOMPARE(inside(chosen), ring);
        QCOMPARE(border(chosen), accent);
    }

    void everyGlyphHasADrawingOfItsOwnInsideTheGrid() {
        const QRectF grid(0, 0, 24, 24);
        // The loop takes `deleteOutline` as the last glyph and the values as running from 0
        // without gaps. A glyph added behind it would not be checked until this bound is moved.
        for (int index = 0; index <= static_cast<int>(veyra::Glyph::deleteOutline); ++index) {
            const auto glyph = static_cast<veyra::Glyph>(index);
            for (const auto style : {veyra::GlyphStyle::filled, veyra::GlyphStyle::outlined}) {
                const QPainterPath drawn = veyra::glyphShape(glyph, style, true);
                QVERIFY2(!drawn.isEmpty(), qPrintable(QString::number(index)));
                // The bounds may overstep the 24-unit grid by one unit on each side, so from -1 to
                // 25. On a failure the glyph's number is printed.
                QVERIFY2(grid.adjusted(-1, -1, 1, 1).contains(drawn.boundingRect()),
                         qPrintable(QString::number(index)));
                QVERIFY(!veyra::glyphShape(glyph, style).isEmpty());
            }
        }
    }
};

VEYRA_GUI_TEST_MAIN(ToolkitTest)
#include "toolkit_test.moc"
