#pragma once

#include "services/timed_exam_record.h"
#include "widgets/page.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

class QLabel;

namespace veyra {

class FilledButton;

// The marks of one handed-in timed paper: its scope and hand-in time, the score and the
// percentage, passed or not against the pass line, the time used, and (while the paper's review
// is kept) the tables by question type and by subfield and the way into the review. An older
// record that keeps only its summary says that its review is gone.
//
// It shows the record it was given and listens to no service.
class TimedExamResultPage : public Page {
    Q_OBJECT

public:
    explicit TimedExamResultPage(TimedExamRecord record, QWidget* parent = nullptr);

    const TimedExamRecord& record() const { return _record; }
    // The label of that object name on this page (the texts the tests read), or nullptr.
    QLabel* label(const QString& objectName) const;
    // One line per row of a table, "单选 3/4 75.0%"; empty when the table is not shown.
    QStringList typeRows() const { return _typeRows; }
    QStringList subfieldRows() const { return _subfieldRows; }
    // "查看解析"; nullptr without a review.
    FilledButton* reviewButton() const { return _reviewButton; }

    // The hand-in time in local time, "2026-12-16 15:04".
    static QString handInText(std::chrono::system_clock::time_point endedAt);

private:
    QWidget* _buildScoreCard();
    QWidget* _buildTable(const QString& heading, const char* name,
                         const QList<std::pair<QString, TimedExamTally>>& rows, QStringList& lines);
    QCoro::Task<> _openReview();

    TimedExamRecord _record;
    QStringList _typeRows;
    QStringList _subfieldRows;
    FilledButton* _reviewButton = nullptr;
};

} // namespace veyra
