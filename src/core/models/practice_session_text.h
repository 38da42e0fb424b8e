#pragma once

#include "models/practice_records.h"

#include <QStringView>
#include <optional>

namespace veyra {

// Reads the stored text of a practice session in one pass, without building a JSON document:
// a session of thousands of answers is read at start-up for every mode and subject, and a
// document of it costs a linear search per member (members keep their order) and a copy of
// every text.
//
// The result is exactly PracticeSessionData::fromJson of the document the text parses to
// (UTF-8-encoded first, as a QString is, so a lone surrogate reads as "?"), and nothing where
// that parse fails: a leading byte-order mark is skipped; a NUL character after the object ends
// the text; a repeated member keeps its first place and its last value; a number too large for
// a double is an error wherever it stands.
std::optional<PracticeSessionData> readPracticeSessionText(QStringView text);

} // namespace veyra
