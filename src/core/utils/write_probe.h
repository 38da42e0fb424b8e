#pragma once

namespace veyra {

// A test seam: the durable file replacements report when they start and end, so that a test
// which kills the process at random moments can tell where its kills landed. Nothing listens in
// the application, where a report costs a load and a branch.
enum class ProbedWrite {
    journalRewrite,     // the preferences journal written afresh and renamed over the old one
    scopeFileSave,      // a user's scope file written and renamed over the old one
    timedExamFileSave,  // a timed exam's paper, review or summary written and renamed
    backupImportCommit, // the journal write that is a backup import's moment
    backupImportFinish, // an import's staged files moved into place after that moment
};

using WriteProbeListener = void (*)(ProbedWrite write, bool finished);

// The listener for the whole process; nullptr stops listening.
void setWriteProbeListener(WriteProbeListener listener);

// Reports the start of `write` when made and its end when destroyed, whether it returned or
// threw.
class WriteProbe {
public:
    explicit WriteProbe(ProbedWrite write);
    ~WriteProbe();
    WriteProbe(const WriteProbe&) = delete;
    WriteProbe& operator=(const WriteProbe&) = delete;

private:
    ProbedWrite _write;
};

} // namespace veyra
