/*
 * Stores timed exams as JSON files and reads them back. Writes go through _path, which refuses
 * unusable ids, and _write, which replaces a file whole; reads go through readDocument and a
 * converter, and the id inside the document must agree with the one in the file name. Failed
 * writes throw, while unreadable files are logged and give nothing. History upkeep depends on
 * order: summaries() sorts the latest first and prune() decides by position in that list.
 */
#include "services/timed_exam_files.h"

#include "data/json_value.h"
#include "utils/write_probe.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace veyra {

namespace {

constexpr const char* paperKind = "paper";
constexpr const char* summaryKind = "summary";
constexpr const char* reviewKind = "review";

QByteArray compactUtf8(const Json& json) {
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The document in the file, or nothing when it is missing, unreadable or not JSON.
std::optional<Json> readDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    Json document = parseJson(
        std::string_view(content.constData(), static_cast<std::size_t>(content.size())), false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return document;
}

void logUnreadable(const QString& path) {
    qWarning().noquote() << "Timed exam file cannot be read, skipping it:" << path;
}

// The latest hand-in first; ids break ties so that the order never depends on the folder.
bool isLater(const TimedExamSummary& a, const TimedExamSummary& b) {
    if (a.endedAt != b.endedAt) {
        return a.endedAt > b.endedAt;
    }
    return a.id > b.id;
}

} // namespace

bool TimedExamFiles::isUsableId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

QString TimedExamFiles::_path(const QString& id, const char* kind) const {
    // Throws std::invalid_argument, so the methods that should just do nothing for a bad id call
    // isUsableId first. savePaper and saveRecord let the exception through.
    if (!isUsableId(id)) {
        throw std::invalid_argument("not a timed exam id");
    }
    return _folder + u'/' + id + u'.' + QLatin1String(kind) + QStringLiteral(".json");
}

void TimedExamFiles::_write(const QString& path, const QByteArray& content) {
    const WriteProbe probe(ProbedWrite::timedExamFileSave);
    // mkpath also succeeds when the folder already exists, so this can run before each write.
    if (!QDir().mkpath(_folder)) {
        throw std::runtime_error("cannot create the timed exam folder");
    }
    QSaveFile file(path);
    // The target is replaced only in commit(). If an earlier step fails, the QSaveFile is
    // destroyed uncommitted and the old file stays. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw std::runtime_error(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    }
}

void TimedExamFiles::savePaper(const TimedExamPaperContent& paper) {
    _write(_path(paper.attemptId, paperKind), compactUtf8(timedExamPaperToJson(paper)));
}

std::optional<TimedExamPaperContent> TimedExamFiles::paper(const QString& attemptId) const {
    if (!isUsableId(attemptId)) {
        return std::nullopt;
    }
    const QString path = _path(attemptId, paperKind);
    const std::optional<Json> document = readDocument(path);
    std::optional<TimedExamPaperContent> content =
        document ? timedExamPaperFromJson(*document) : std::nullopt;
    // A file copied or renamed to another attempt's name is refused here. A missing paper is
    // logged as well, unlike a missing review.
    if (!content || content->attemptId != attemptId) {
        logUnreadable(path);
        return std::nullopt;
    }
    return content;
}

void TimedExamFiles::removePaper(const QString& attemptId) {
    if (isUsableId(attemptId)) {
        QFile::remove(_path(attemptId, paperKind));
    }
}

void TimedExamFiles::removePapersExcept(const QString& attemptId) {
    const QString suffix = QStringLiteral(".") + QLatin1String(paperKind) + ".json";
    for (const QString& name : QDir(_folder).entryList({u'*' + suffix}, QDir::Files)) {
        // Taking the 11 characters of ".paper.json" off "abc.paper.json" leaves the id "abc". An
        // empty attemptId matches no paper saved by savePaper, so all of those go.
        if (name.chopped(suffix.size()) != attemptId) {
            QFile::remove(_folder + u'/' + name);
        }
    }
}

QList<TimedExamSummary> TimedExamFiles::summaries() const {
    const QString suffix = QStringLiteral(".") + QLatin1String(summaryKind) + ".json";
    QList<TimedExamSummary> found;
    const QStringList names = QDir(_folder).entryList({u'*' + suffix}, QDir::Files);
    for (const QString& name : names) {
        const QString id = name.chopped(suffix.size());
        // A foreign file such as "a b.summary.json" is passed over without a log line.
        if (!isUsableId(id)) {
            continue;
        }
        const QString path = _folder + u'/' + name;
        const std::optional<Json> document = readDocument(path);
        std::optional<TimedExamSummary> summary =
            document ? timedExamSummaryFromJson(*document) : std::nullopt;
        if (!summary || summary->id != id) {
            logUnreadable(path);
            continue;
        }
        found.append(std::move(*summary));
    }
    std::sort(found.begin(), found.end(), isLater);
    return found;
}

void TimedExamFiles::saveRecord(const TimedExamRecord& record) {
    const QString& id = record.summary.id;
    // A record without a review writes only its summary. If writing the review throws, the summary
    // is not written.
    if (record.review) {
        _write(_path(id, reviewKind), compactUtf8(timedExamReviewToJson(*record.review)));
    }
    _write(_path(id, summaryKind), compactUtf8(timedExamSummaryToJson(record.summary)));
}

std::optional<TimedExamReview> TimedExamFiles::review(const QString& attemptId) const {
    if (!isUsableId(attemptId)) {
        return std::nullopt;
    }
    const QString path = _path(attemptId, reviewKind);
    // Not having a review is normal, since prune() removes those of older attempts, so this case
    // returns before anything is logged.
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    const std::optional<Json> document = readDocument(path);
    std::optional<TimedExamReview> review =
        document ? timedExamReviewFromJson(*document, attemptId) : std::nullopt;
    if (!review) {
        logUnreadable(path);
    }
    return review;
}

void TimedExamFiles::removeRecord(const QString& attemptId) {
    if (!isUsableId(attemptId)) {
        return;
    }
    // The summary first: a review left behind by a crash is pruned later, a summary without
    // its review would still be listed.
    QFile::remove(_path(attemptId, summaryKind));
    QFile::remove(_path(attemptId, reviewKind));
}

// Positions count from 0. With 1002 attempts, those at 1000 and 1001 lose their summaries and
// those from 100 to 1001 their reviews. The list must be complete and sorted, because a review
// whose attempt is not in it is deleted below.
void TimedExamFiles::prune(const QList<TimedExamSummary>& latestFirst) {
    QSet<QString> withReview;
    for (qsizetype index = 0; index < latestFirst.size(); ++index) {
        const QString& id = latestFirst.at(index).id;
        if (index >= keptSummaries) {
            QFile::remove(_path(id, summaryKind));
        }
        if (index >= keptReviews) {
            QFile::remove(_path(id, reviewKind));
        } else {
            // Marks an attempt that may keep a review; whether it has one is not checked.
            withReview.insert(id);
        }
    }
    const QString suffix = QStringLiteral(".") + QLatin1String(reviewKind) + ".json";
    for (const QString& name : QDir(_folder).entryList({u'*' + suffix}, QDir::Files)) {
        if (!withReview.contains(name.chopped(suffix.size()))) {
            QFile::remove(_folder + u'/' + name);
        }
    }
}

} // namespace veyra
