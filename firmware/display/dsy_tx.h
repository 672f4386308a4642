// The display transform of each display area (0 the main area, 1-8 the zoom
// windows) and trace: which part of the record the area shows, as its horizontal
// centre in percent of the record and its horizontal magnification. Zoom gating
// of a save reads it. Least form: the table with every area showing the whole
// record (centre 50 %, magnification 1) until the display sets an area.
#pragma once
#include <cstdint>

#include "display/dsy_tx_fields.h"

struct DsyTxArea {
    float horzCenter;   // percent of the record
    float horzMag;      // 1: the whole record
};

extern DsyTxArea DsyTx[DSY_TX_VIEWS][DSY_TX_WAVEFORMS];

// Sets one area of one trace; false (nothing changed) for an area or trace out of
// the table or a magnification that is not positive.
bool dsyTxSetArea(int32_t area, int32_t trace, float horzCenter, float horzMag);
// Every area of every trace back to the whole record.
void dsyTxReset();
