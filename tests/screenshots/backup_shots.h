#pragma once

namespace veyra::shots {

class Shooter;

// Backup and restore: the page, the import summary of another account's backup, and the
// refusal of a damaged file.
void backupScreens(Shooter& shooter);

} // namespace veyra::shots
