/*
 * Checks a log that writes one line per message into a small set of rotating files. Messages come
 * in through write, through the Qt message handler once install has been called, or through the
 * static note, which reaches a log only while one is installed. The tests read the files back from
 * a temporary folder and compare lines, order and sizes.
 */
#include "platform/support_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace veyra {
namespace {

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The newline that ends the file would otherwise count as one more, empty line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(SupportLog, KeepsAFewFilesUnderTheirLimitNewestFirst) {
    QTemporaryDir folder;
    // The message alone is 50 characters, so 200 of them come to 10000 bytes against at most 3 ×
    // 2000 kept. The oldest lines must therefore drop out.
    SupportLog log(folder.path(), {.fileBytes = 2000, .files = 3});
    for (int index = 0; index < 200; ++index) {
        log.write(QtInfoMsg, QStringLiteral("line %1 ").arg(index, 4, 10, QLatin1Char('0')) +
                                 QString(40, QLatin1Char('x')));
    }
    EXPECT_EQ(log.currentFilePath(), QDir(folder.path()).filePath(QStringLiteral("veyra.log")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("veyra.1.log"), QStringLiteral("veyra.2.log"),
                           QStringLiteral("veyra.log")}));
    QStringList kept;
    // Age 2 is the oldest file and 0 the current one, so counting down puts the lines in the order
    // they were written.
    for (int age = 2; age >= 0; --age) {
        EXPECT_LE(QFile(log.filePath(age)).size(), 2000) << age;
        kept += linesOf(log.filePath(age));
    }
    // The newest lines, in order, with nothing lost between the files kept.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(kept.back().endsWith(QStringLiteral("INFO line 0199 ") + QString(40, 'x')));
    for (int index = 1; index < kept.size(); ++index) {
        // Counted from 0 and split at blanks, the fields are the prefix before the level, INFO,
        // "line" and the number. A blank added to that prefix would shift the index.
        const int before = kept[index - 1].section(QLatin1Char(' '), 3, 3).toInt();
        EXPECT_EQ(kept[index].section(QLatin1Char(' '), 3, 3).toInt(), before + 1);
    }
}

TEST(SupportLog, OneMessageIsOneLineWhateverItsThreadOrItsLineBreaks) {
    QTemporaryDir folder;
    // With the default limits, all 4 × 250 = 1000 lines must fit into the current file, the one
    // read below.
    SupportLog log(folder.path());
    std::vector<std::unique_ptr<QThread>> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back(QThread::create([&log, thread] {
            for (int index = 0; index < 250; ++index) {
                log.write(
                    QtWarningMsg,
                    QStringLiteral("thread %1 message %2\nsecond part").arg(thread).arg(index));
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads) {
        // The threads use log by reference, and destroying a running QThread aborts the program,
        // so all are waited for before anything is read.
        thread->wait();
    }
    const QStringList lines = linesOf(log.currentFilePath());
    ASSERT_EQ(lines.size(), 1000);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains(QStringLiteral(" WARNING thread "))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" second part"))) << line.toStdString();
    }
}

TEST(SupportLog, TakesTheProcessMessagesWhileInstalledAndNotesOnlyThen) {
    QTemporaryDir folder;
    SupportLog::note(QStringLiteral("before any log"));
    {
        SupportLog log(folder.path());
        log.install();
        qWarning("the store could not be written");
        SupportLog::note(QStringLiteral("request /path status 200 in 5 ms"));
        // Read while the log is still open, so both messages must already be in the file. The
        // count of two also shows that the earlier note was not kept for later.
        const QStringList lines = linesOf(log.currentFilePath());
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" WARNING the store could not be written")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral(" INFO request /path status 200 in 5 ms")));
    }
    // Gone with its log: nothing more is written there.
    qWarning("after the log");
    SupportLog::note(QStringLiteral("after the log"));
    EXPECT_EQ(linesOf(QDir(folder.path()).filePath(QStringLiteral("veyra.log"))).size(), 2);
    EXPECT_EQ(supportLogFolder(QStringLiteral("/data")), QStringLiteral("/data/logs"));
}

} // namespace
} // namespace veyra
