/*
 * Writes windows and PDF pages as PNG files into one folder, printing and counting each picture
 * only after it was written. Failures throw std::runtime_error, so a sequence of screens stops at
 * the first step that goes wrong.
 */
#include "shooter.h"

#include "mock_exam_app.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace veyra::shots {

Shooter::Shooter(QString folder) : _folder(std::move(folder)) {
    // Makes missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(_folder);
}

void Shooter::shoot(QWidget& window, const QString& state, bool settle) {
    if (settle) {
        QTest::qWait(50);
    }
    const QPixmap picture = window.grab();
    const QString ratio = QString::number(picture.devicePixelRatio());
    const QString path = QDir(_folder).filePath(QStringLiteral("%1@%2x.png").arg(state, ratio));
    if (!picture.save(path)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    std::printf("%s\n", qPrintable(path));
    ++_count;
}

void Shooter::shootPdfPage(const QString& pdfPath, const QString& state, qreal ratio) {
    // No extension here, because pdftoppm adds .png itself; -singlefile keeps it from adding a
    // page number as well.
    const QString prefix = QDir(_folder).filePath(QStringLiteral("%1@%2x").arg(state).arg(ratio));
    // Blocks until the tool ends. A ratio of 1.5 asks for 144 dpi; a tool that cannot start or
    // crashes gives a negative status, caught below like any other failure.
    const int status = QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(qRound(96 * ratio)),
         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdfPath, prefix});
    if (status != 0) {
        throw std::runtime_error("pdftoppm could not render " + pdfPath.toStdString());
    }
    std::printf("%s.png\n", qPrintable(prefix));
    ++_count;
}

void expect(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

void clearMessages(test::GuiApp& app) {
    while (app.app().messageBar()->current()) {
        app.app().messageBar()->dismissCurrent();
    }
}

void shootSettled(Shooter& shooter, QWidget& window, const QString& state) {
    // shoot() settles for another 50 ms by default, so about 300 ms pass before the grab.
    QTest::qWait(250);
    shooter.shoot(window, state);
}

} // namespace veyra::shots
