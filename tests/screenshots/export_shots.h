#pragma once

namespace veyra::shots {

class Shooter;

// Exporting questions over a practice page: the format dialog and the progress of a PDF.
void exportScreens(Shooter& shooter);

} // namespace veyra::shots
