// Calibration features of the simulated board, as seen from a test or the shell.
#pragma once

// The forced triggers (GTL FTRIGREG) of the next `armings` frames the processor
// arms are ignored: those frames wait for a trigger of their own. 0 ends it.
void demuxCalSimRefuseForces(int armings);
