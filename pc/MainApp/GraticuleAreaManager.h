// The graticule area's height and whether the lower-right window takes its corner.
// The display layout is not in this program yet: the calls are kept in order
// (PanelOperations' log) and the full-height state is tracked so that callers
// learn when it changed.
#pragma once

class CGraticuleAreaManager {
public:
    static void SetLowerWindowShown(int shown);
    // 1: the whole height; 0: the half above a docked bar. True when that changed it.
    static bool SetFullHeight(int full);
    static bool FullHeight();
    static void ResetForTests();
};
