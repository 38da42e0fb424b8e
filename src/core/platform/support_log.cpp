/*
 * Copies the process's Qt messages into a small set of rotating files. install() makes
 * handleMessage Qt's handler, which passes a message to the installed log and then to the earlier
 * handler, while note() goes straight to the log. Both end in write(), which formats the line
 * first and then opens, rotates and appends under the mutex.
 */
#include "platform/support_log.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <atomic>

namespace veyra {

namespace {

std::atomic<SupportLog*> installedLog{nullptr};
QtMessageHandler previousHandler = nullptr;

const char* kindOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    }
    return "INFO";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (SupportLog* log = installedLog.load()) {
        log->write(type, text);
    }
    if (previousHandler) {
        previousHandler(type, context, text);
    }
}

} // namespace

QString supportLogFolder(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("logs"));
}

SupportLog::SupportLog(QString folder) : SupportLog(std::move(folder), Limits{}) {}

SupportLog::SupportLog(QString folder, Limits limits)
    : _folder(std::move(folder)), _limits(limits) {
    // With 0 files _rotate() would shift nothing, and the current file would grow past its limit.
    _limits.files = std::max(1, _limits.files);
}

SupportLog::~SupportLog() {
    if (_installed) {
        SupportLog* self = this;
        if (installedLog.compare_exchange_strong(self, nullptr)) {
            qInstallMessageHandler(previousHandler);
            previousHandler = nullptr;
        }
    }
}

QString SupportLog::filePath(int age) const {
    const QString name =
        age == 0 ? QStringLiteral("veyra.log") : QStringLiteral("veyra.%1.log").arg(age);
    return QDir(_folder).filePath(name);
}

QString SupportLog::currentFilePath() const {
    return filePath(0);
}

void SupportLog::write(QtMsgType type, const QString& text) {
    QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                   QLatin1String(kindOf(type)) + QLatin1Char(' ') + text;
    // One message, one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toUtf8() + '\n';
    // Nothing below may raise a Qt message: with this log installed it would come back through
    // handleMessage and wait for this same mutex.
    const QMutexLocker lock(&_mutex);
    if (!_file.isOpen() && !_open()) {
        return;
    }
    // With a limit of 100 bytes and 80 present, 20 more still fit and 21 rotate first. An empty
    // file takes a line of any length, since rotating could not make room for it.
    if (_file.size() > 0 && _file.size() + bytes.size() > _limits.fileBytes) {
        _rotate();
        if (!_open()) {
            return;
        }
    }
    _file.write(bytes);
    _file.flush();
}

bool SupportLog::_open() {
    if (!QDir().mkpath(_folder)) {
        return false;
    }
    _file.setFileName(currentFilePath());
    return _file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void SupportLog::_rotate() {
    _file.close();
    QFile::remove(filePath(_limits.files - 1));
    // Moves the oldest first because QFile::rename does not overwrite: with 4 files, number 3 is
    // removed, then 2 becomes 3, 1 becomes 2 and 0 becomes 1.
    for (int age = _limits.files - 2; age >= 0; --age) {
        QFile::rename(filePath(age), filePath(age + 1));
    }
}

void SupportLog::note(const QString& text) {
    if (SupportLog* log = installedLog.load()) {
        log->write(QtInfoMsg, text);
    }
}

void SupportLog::install() {
    SupportLog* none = nullptr;
    // A second log fails here and keeps _installed false, so its destructor leaves the first one's
    // handler alone.
    if (!installedLog.compare_exchange_strong(none, this)) {
        return;
    }
    _installed = true;
    previousHandler = qInstallMessageHandler(handleMessage);
}

} // namespace veyra
