// The video overlay of the display; stopped at shutdown.
#pragma once

void StopVideoOverlay();
// Makes the overlay's surface again if it was lost, for the graticule's full height or its upper half.
void RestoreVideoOverlay(bool fullHeight);

// The remote-display snapshot mode, and a request for a new snapshot while it is on.
bool IsSnapshotModeOn();
void RequestNewRemoteSnapshot();
