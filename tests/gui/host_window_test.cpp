// The window host: one fixed window of 390 × 844 centred on the screen, its pinned title and
// icons, shown after the first frame, and the exit codes.

#include "host_runner.h"
#include "host_window.h"
#include "support/gui_test_main.h"
#include "support/test_app_context.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using veyra::HostWindow;

namespace {

// Writes down, each time the window takes the title-bar theme, whether it was visible then.
class ThemeRecordingWindow : public HostWindow {
public:
    using HostWindow::HostWindow;
    QList<bool> visibleWhenThemed;

protected:
    void applyTitleBarTheme() override {
        visibleWhenThemed.append(isVisible());
        HostWindow::applyTitleBarTheme();
    }
};

HostWindow* shownHostWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<HostWindow*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

class HostWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowIsFixedCentredAndTitled() {
        HostWindow window(new QWidget);
        // As the host does: the native window exists (hidden) before it is placed.
        QVERIFY(window.winId() != 0);
        window.centreOnPrimaryScreen();
        window.showReady();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(390, 844));
        QCOMPARE(window.minimumSize(), QSize(390, 844));
        QCOMPARE(window.maximumSize(), QSize(390, 844));
        QCOMPARE(window.content()->geometry(), QRect(0, 0, 390, 844));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The whole window, frame included, is centred.
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        if (screen.height() >= window.frameGeometry().height()) {
            QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
        }
        QCOMPARE(window.windowTitle(), QStringLiteral("VeyraV1.1-windows"));
    }

    void theTitleBarTakesItsThemeBeforeTheWindowIsShown() {
        ThemeRecordingWindow window(new QWidget);
        QVERIFY(window.visibleWhenThemed.isEmpty());
        // As the host does: create the native window, place it, show it after the first frame.
        QVERIFY(window.winId() != 0);
        QCOMPARE(window.visibleWhenThemed, QList<bool>{false});
        window.centreOnPrimaryScreen();
        window.showReady();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing does not theme it again: a dark title bar is never preceded by a light one.
        QCOMPARE(window.visibleWhenThemed, QList<bool>{false});
    }

    void theTitleStaysWhateverTriesToChangeIt() {
        HostWindow window(new QWidget);
        window.setWindowTitle(QStringLiteral("别的标题"));
        QCOMPARE(window.windowTitle(), QStringLiteral("VeyraV1.1-windows"));
        window.content()->setWindowTitle(QStringLiteral("内容的标题"));
        QCOMPARE(window.windowTitle(), QStringLiteral("VeyraV1.1-windows"));
    }

    void theIconComesInItsFiveSizes() {
        HostWindow window(new QWidget);
        const QList<QSize> sizes = window.windowIcon().availableSizes();
        for (const int side : {16, 32, 48, 64, 128}) {
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
            QCOMPARE(window.windowIcon().pixmap(QSize(side, side), 1.0).size(), QSize(side, side));
        }
    }

    void theWindowShowsAfterTheFirstFrameAndClosingEndsWithZero() {
        veyra::test::TestAppContext context({.limits = {},
                                             .serverBaseUrl = {},
                                             .frameMode = veyra::FrameScheduler::Mode::Manual,
                                             .withDocumentsFolder = true,
                                             .extraCaCertificates = {},
                                             .examClock = {}});
        bool hiddenBeforeTheFrame = false;
        bool shownAfterTheFrame = false;
        QTimer::singleShot(0, [&] {
            hiddenBeforeTheFrame = shownHostWindow() == nullptr;
            context.flushFrame();
            HostWindow* window = shownHostWindow();
            shownAfterTheFrame = window != nullptr;
            if (window) {
                window->close();
            } else {
                QCoreApplication::exit(7);
            }
        });
        const int code = veyra::runHost(*qApp, [] { return new QWidget; });
        QCOMPARE(code, 0);
        QVERIFY(hiddenBeforeTheFrame);
        QVERIFY(shownAfterTheFrame);
    }

    void aWindowThatCannotBeBuiltEndsWithOne() {
        veyra::test::TestAppContext context;
        const int code =
            veyra::runHost(*qApp, []() -> QWidget* { throw std::runtime_error("no content"); });
        QCOMPARE(code, 1);
    }
};

VEYRA_GUI_TEST_MAIN(HostWindowTest)
#include "host_window_test.moc"
