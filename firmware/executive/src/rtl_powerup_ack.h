// The power-up acknowledgement between the start-up script and the system
// initialisation process: one counting semaphore, posted once when the process
// runs and once per completed start-up phase.
#pragma once

// Start-up script entries; each returns 0.
int initRtlPowerUpAck();
// Waits for one acknowledgement; a wait interrupted by a signal is taken again.
int waitForRtlPowerUpAck();
// Only the system initialisation process posts.
void rtlPowerUpAck();
