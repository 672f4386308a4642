// A save gated by a zoom window takes the part of the record that window shows
// for the saved waveform, from the display's transform table: the horizontal
// position is the window's centre in percent, the horizontal zoom factor its
// magnification. The save runs in "tmgr", so it takes a consistent copy.
#include "display/dsy_tx.h"
#include "waveform/sr_wfm_save_recall.h"

namespace {

void zoomWindowOfTrace(int32_t zoom, int32_t wfmIndex, float* centre, double* magnification)
{
    if (zoom < 1 || zoom >= DSY_TX_VIEWS || wfmIndex < 0 || wfmIndex >= DSY_TX_WAVEFORMS)
        return;   // the whole record
    const DsyTxEntry entry = dsyTxGetEntry(wfmIndex, zoom);
    *centre = static_cast<float>(entry.horzPos);
    *magnification = entry.horzZoom;
}

struct Hook {
    Hook() { srWfmZoomWindow = &zoomWindowOfTrace; }
} hook;

}  // namespace
