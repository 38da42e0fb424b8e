#pragma once

#include "services/backup_content.h"

namespace veyra {

// What merging a backup into the candidate's own progress gives. Nothing of either side is lost
// where both can stand together, and where they cannot, the newer wins when there is a time to
// tell it by, else the candidate's own:
//
// - flags, the scope selection: the union, the own entries first in their order, then the
//   backup's new ones in theirs;
// - the wrong-question book, question by question: the side whose record has the later date
//   (when it last entered or left the book) decides whether the question is in the book and
//   gives its record; without a date on either side the question is in the book when it is in
//   either, and keeps its own record when it has one;
// - timed exam records: every handed-in paper of both, by id (the same id is the same paper, so
//   the own copy stays); the paper being answered is the own one when there is one, else the
//   backup's, with its questions;
// - practice sessions: per mode and subject, the own answers and position, plus the answers to
//   questions the own session has not answered;
// - notes and review schedule entries: the own one when both have one (a note the candidate
//   wrote here is never overwritten), the backup's where there is none;
// - the active subject and the timed exam's setup choices: the own ones, the backup's where
//   there are none.
BackupContent mergedBackupContent(const BackupContent& own, const BackupContent& backup);

} // namespace veyra
