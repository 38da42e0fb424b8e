#pragma once

class QWidget;

namespace veyra {

class OverlayDialog;
struct BackupImportPreview;

// The codes the import summary finishes with.
inline constexpr int backupImportCancelled = 10;
inline constexpr int backupImportMerge = 11;
inline constexpr int backupImportReplace = 12;

// The summary shown before an import writes anything: where the backup comes from (with a
// warning when from another account than the signed-in one), a table of what it holds and how
// many entries merging or replacing would change, the merge rules, and "取消", "替换", "合并".
// Wait for it with askChoice (choice_dialog.h).
OverlayDialog* backupImportDialog(QWidget* window, const BackupImportPreview& preview);

} // namespace veyra
