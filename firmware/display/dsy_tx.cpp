#include "display/dsy_tx.h"

#include <cmath>

namespace {

struct WholeRecord {
    WholeRecord() { dsyTxReset(); }
};

}  // namespace

DsyTxArea DsyTx[DSY_TX_VIEWS][DSY_TX_WAVEFORMS];

void dsyTxReset()
{
    for (auto& area : DsyTx)
        for (DsyTxArea& trace : area)
            trace = DsyTxArea{50.0f, 1.0f};
}

bool dsyTxSetArea(int32_t area, int32_t trace, float horzCenter, float horzMag)
{
    if (area < 0 || area >= DSY_TX_VIEWS || trace < 0 || trace >= DSY_TX_WAVEFORMS || !(horzMag > 0.0f) ||
        !std::isfinite(horzCenter) || !std::isfinite(horzMag))
        return false;
    DsyTx[area][trace] = DsyTxArea{horzCenter, horzMag};
    return true;
}

namespace {
// After the table's own (zero) initialisation in this file.
const WholeRecord wholeRecordAtStart;
}  // namespace
