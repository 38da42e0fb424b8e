#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

namespace veyra {

// What a support person needs to follow what the program did: every message of the process
// (start-up, requests with their status and duration, failures, storage errors), each on one
// line with its time and kind, in a few size-capped files in one folder. The newest file is
// "veyra.log"; when it would grow past its limit it becomes "veyra.1.log", which becomes
// "veyra.2.log", and so on; the oldest beyond the count is removed. Secrets are never handed to
// the messages in the first place: the log writes what it is given.
class SupportLog {
public:
    struct Limits {
        qint64 fileBytes = 512 * 1024;
        int files = 4;
    };

    explicit SupportLog(QString folder);
    SupportLog(QString folder, Limits limits);
    ~SupportLog();
    SupportLog(const SupportLog&) = delete;
    SupportLog& operator=(const SupportLog&) = delete;

    QString folder() const { return _folder; }
    // The file that receives the next line.
    QString currentFilePath() const;
    // The path of the `age`-th file: 0 the newest.
    QString filePath(int age) const;

    // Appends one line; callable from any thread. A line that cannot be written is dropped:
    // the log never stops the program.
    void write(QtMsgType type, const QString& text);

    // Sends every message of the process here from now on, each still passed to the handler
    // that was installed before; undone when this log is destroyed. One log at a time.
    void install();

    // Writes to the installed log only, not to the console: the routine lines of every request.
    // Does nothing while no log is installed.
    static void note(const QString& text);

private:
    void _rotate();
    bool _open();

    QString _folder;
    Limits _limits;
    QMutex _mutex;
    QFile _file;
    bool _installed = false;
};

// Where the program keeps its support log: the folder "logs" in the data folder.
QString supportLogFolder(const QString& dataDir);

} // namespace veyra
