/*
 * Tracks the full-height state in one file-wide flag and logs the layout calls; the returned flag
 * tells callers whether the height really changed.
 */
#include "GraticuleAreaManager.h"

#include <string>

#include "PanelOperations.h"

namespace {
bool s_full = true;
}

void CGraticuleAreaManager::SetLowerWindowShown(int shown) { panelops::Record("SetLowerWindowShown " + std::to_string(shown)); }

bool CGraticuleAreaManager::SetFullHeight(int full)
{
    // Any nonzero argument counts as full, so 2 after 1 is no change.
    const bool changed = s_full != (full != 0);
    s_full = full != 0;
    panelops::Record("SetFullHeight " + std::to_string(full) + (changed ? " changed" : ""));
    return changed;
}

bool CGraticuleAreaManager::FullHeight() { return s_full; }
void CGraticuleAreaManager::ResetForTests() { s_full = true; }
