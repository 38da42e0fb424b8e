#pragma once

#include <QString>

namespace veyra::test {

// Progress of every kind a backup carries, made through the services of the current context
// (whose services must have been initialised): wrong and right practice answers in several
// modes (sessions, the wrong-question book and its records), a flag, a note, review schedule
// entries (those of the questions entering the book), the timed exam's setup choices, a handed-in
// timed paper (its first question answered wrongly) and one being answered. Every question id
// starts with `tag`, so that two sets of progress differ.
void makeSampleProgress(const QString& tag);

} // namespace veyra::test
