#include "VideoOverlay.h"

// No overlay is started yet, so there is none to stop.
void StopVideoOverlay() {}
void RestoreVideoOverlay(bool) {}

// No remote display asks for snapshots yet.
bool IsSnapshotModeOn() { return false; }
void RequestNewRemoteSnapshot() {}
