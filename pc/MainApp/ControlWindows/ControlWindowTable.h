// The program's fixed catalogue of control windows: for each row the panel's
// ProgID, the strip button and menu command that open it, where it goes and the
// four start values it is given. A row's index is also its action item's index.
#pragma once

#include <cstdint>

enum ControlWindowPlacement : int32_t {
    PlacementStrip = 1,       // a docked or floating dialog bar (five slots)
    PlacementLowerRight = 2,  // the view's one lower-right window
    PlacementEnd = 3,         // the terminating row
};

struct ControlWindowEntry {
    const char* progId;
    int32_t buttonId;   // 0: no strip button
    int32_t commandId;  // 0: no command
    int32_t placement;
    int32_t persistentLong[4];  // -1: not given
};

// 108 rows and the terminating row.
extern const ControlWindowEntry kControlWindowTable[];
constexpr int kControlWindowRows = 108;
