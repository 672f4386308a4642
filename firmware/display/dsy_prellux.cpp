/*
 * Keeps a snapshot of the raster hardware's raster and map-word counts, taken at each set-up, for
 * later queries. The queries return the stored values and do not read the hardware again.
 */
#include "display/dsy_prellux.h"

#include <atomic>

#include "platform/hw/zvh_hw.h"
#include "shellSym.h"

namespace {

std::atomic<int32_t> rasters{0};
std::atomic<int32_t> mapWords{0};
std::atomic<int32_t> setups{0};

}  // namespace

void dsyPrelluxSetupEnableTx()
{
    rasters = zvhHwRasterCount();
    mapWords = zvhHwMapWords();
    // Counted last, so a reader that sees the new count also finds the values of that set-up or a
    // later one.
    ++setups;
}

int32_t dsyPrelluxRasters() { return rasters.load(); }
int32_t dsyPrelluxMapWords() { return mapWords.load(); }
int32_t dsyPrelluxSetups() { return setups.load(); }

SHELL_FUNC(dsyPrelluxSetupEnableTx);
SHELL_FUNC(dsyPrelluxRasters);

uint16_t dsyPrelluxPixComb = 0;

void dsyPrelluxKillDimTx() {}
void dsyPrelluxSetPixComb(uint16_t rule) { dsyPrelluxPixComb = rule; }
