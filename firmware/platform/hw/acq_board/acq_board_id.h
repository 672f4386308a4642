// Start-up check of the acquisition board: boards 7 and 8 are the ones this firmware
// drives; any other identifier is reported (in reverse video) and start-up goes on.
#pragma once

int verifyAcqBoardID();   // always 0
