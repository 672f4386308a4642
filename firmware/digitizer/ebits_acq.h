// The effective-bits analysis applied to normal acquisitions: the acquisition
// engine hands the records it moves to ebitsOfNormalAcq (acq_frames_report.h) while
// ebitsDebug is set, and a requested residual display replaces each analysed record
// by the fit's residual or model. The pipes are named by the track/hold hardware
// that samples them.
#pragma once
#include <cstdint>

// Two per demultiplexer, in demultiplexer order.
extern const char* const ilvhwNames[8];

// The names of the track/hold hardware channel (0-3) uses in the present
// connection mode, pipe by pipe; unused entries null.
void nameHardwareUsed(int32_t channel, const char* names[8]);
// Requests (mode 1 to 6; any other non-zero mode is 2) or ends (0) the residual
// display; masked pipes give 0 in it.
void showEbitsError(int32_t mode, int32_t maskedPipes);
void printMaskedPipe(int32_t mask, const char* const* names);
// The residual request now (0 none).
int32_t ebitsResidualRequest();
