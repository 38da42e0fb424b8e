#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

class Page;

// Asks where an export goes, in a file dialog that leaves the event loop running.
class ExportFileChooser {
public:
    // Tests and screenshots: the next choice answers `path` at once, without a dialog (an empty
    // path stands for a dialog that was cancelled).
    static void setNextPath(QString path);

    // The file chosen to save to, starting from `suggestedPath`, among files named by `filter`
    // ("PDF 文件 (*.pdf)") and given `suffix` when typed without one; nothing when the candidate
    // cancels or `owner` goes away.
    static QCoro::Task<std::optional<QString>> choose(Page* owner, QString suggestedPath,
                                                      QString filter, QString suffix);
};

} // namespace veyra
