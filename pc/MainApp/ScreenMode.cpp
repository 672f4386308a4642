/*
 * Writes the requested mode to the shared log, e.g. "ChangeScreenMode 1".
 */
#include "ScreenMode.h"

#include <string>

#include "PanelOperations.h"

void ChangeScreenMode(CView*, int full) { panelops::Record("ChangeScreenMode " + std::to_string(full)); }
