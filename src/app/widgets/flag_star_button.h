#pragma once

#include "widgets/buttons.h"

namespace veyra {

// The star in a title bar that flags the shown question ("收藏") or takes the flag off: a filled
// amber star while flagged, an outline otherwise. Not checkable, so that a screen reader's press
// and a click take the same path; it reports the state in its name and description.
class FlagStarButton : public IconButton {
    Q_OBJECT

public:
    explicit FlagStarButton(QWidget* parent = nullptr);

    void setFlagged(bool flagged);
    bool isFlagged() const { return _flagged; }

private:
    bool _flagged = false;
};

} // namespace veyra
