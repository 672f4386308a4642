// The video overlay of the display; stopped at shutdown.
#pragma once

void StopVideoOverlay();

// The remote-display snapshot mode, and a request for a new snapshot while it is on.
bool IsSnapshotModeOn();
void RequestNewRemoteSnapshot();
