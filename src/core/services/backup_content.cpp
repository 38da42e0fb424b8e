/*
 * Tallies a backup's entries by kind; an exam with a summary file counts once, whatever paper or
 * review files lie beside it, and an attempt still being answered counts as one more.
 */
#include "services/backup_content.h"

namespace veyra {

BackupKindCounts BackupContent::counts() const {
    BackupKindCounts result;
    result.sessions = static_cast<int>(sessions.size());
    result.wrongQuestions = static_cast<int>(wrongIds.size());
    result.flags = static_cast<int>(flaggedIds.size());
    result.notes = static_cast<int>(notes.size());
    for (auto it = timedExamFiles.cbegin(); it != timedExamFiles.cend(); ++it) {
        result.timedExamRecords += it.key().endsWith(QStringLiteral(".summary.json")) ? 1 : 0;
    }
    result.timedExamRecords += currentAttempt ? 1 : 0;
    result.scheduleEntries = static_cast<int>(reviewSchedule.size());
    return result;
}

} // namespace veyra
