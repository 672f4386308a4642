// A save gated by a zoom window takes the part of the record that window shows
// for the saved waveform, from the display's transform table.
#include "display/dsy_tx.h"
#include "waveform/sr_wfm_save_recall.h"

namespace {

void zoomWindowOfTrace(int32_t zoom, int32_t wfmIndex, float* centre, double* magnification)
{
    if (zoom < 1 || zoom >= DSY_TX_VIEWS || wfmIndex < 0 || wfmIndex >= DSY_TX_WAVEFORMS)
        return;   // the whole record
    *centre = DsyTx[zoom][wfmIndex].horzCenter;
    *magnification = DsyTx[zoom][wfmIndex].horzMag;
}

struct Hook {
    Hook() { srWfmZoomWindow = &zoomWindowOfTrace; }
} hook;

}  // namespace
