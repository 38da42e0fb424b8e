#pragma once

#include "services/timed_exam_record.h"

#include <QList>
#include <QString>
#include <optional>

namespace veyra {

// The timed exams' files in their folder of the data folder, one small file per kind and
// attempt: `<id>.paper.json` (the questions of the paper being answered), `<id>.summary.json`
// and `<id>.review.json` (a handed-in paper). Each is written whole through QSaveFile, synced
// before it replaces the old one, so a crash leaves the old file or the new one. A file that
// cannot be read is skipped and logged; it never hides the others.
//
// Ids name files, so only ids of letters, digits, '-' and '_' are used; others are refused.
class TimedExamFiles {
public:
    // The history keeps the summaries of this many attempts and the reviews of the latest ones.
    static constexpr int keptSummaries = 1000;
    static constexpr int keptReviews = 100;

    explicit TimedExamFiles(QString folder) : _folder(std::move(folder)) {}

    static bool isUsableId(const QString& id);
    const QString& folder() const { return _folder; }

    // Throw std::runtime_error when the file cannot be written.
    void savePaper(const TimedExamPaperContent& paper);
    std::optional<TimedExamPaperContent> paper(const QString& attemptId) const;
    void removePaper(const QString& attemptId);
    // Removes the papers of every other attempt: left behind when the application ended between
    // saving a paper and storing its attempt, or between ending an attempt and removing it.
    void removePapersExcept(const QString& attemptId);

    // Every readable summary, the latest hand-in first.
    QList<TimedExamSummary> summaries() const;
    // The review is written before the summary, so a summary on disk has its review with it.
    // Throws std::runtime_error when the record could not be written.
    void saveRecord(const TimedExamRecord& record);
    // Keeps the history bounded: of `latestFirst` (what summaries() gives), the attempts beyond
    // keptReviews lose their reviews and those beyond keptSummaries their summaries; a review
    // whose summary is gone (a crash while deleting) goes too.
    void prune(const QList<TimedExamSummary>& latestFirst);
    std::optional<TimedExamReview> review(const QString& attemptId) const;
    void removeRecord(const QString& attemptId);

private:
    QString _path(const QString& id, const char* kind) const;
    void _write(const QString& path, const QByteArray& content);

    QString _folder;
};

} // namespace veyra
