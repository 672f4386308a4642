#include "VideoOverlay.h"

// No overlay is started yet, so there is none to stop.
void StopVideoOverlay() {}

// No remote display asks for snapshots yet.
bool IsSnapshotModeOn() { return false; }
void RequestNewRemoteSnapshot() {}
