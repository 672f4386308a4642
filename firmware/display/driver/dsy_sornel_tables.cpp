#include "display/driver/dsy_sornel_tables.h"

#include <cmath>
#include <cstdint>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"

namespace {

constexpr int kMapPoints = 15;
constexpr double kMapParameter = 310;
constexpr int kWeights = 256;
constexpr int32_t kSlope = 31;

}  // namespace

void dsySornelSetMapTbl()
{
    uint32_t table[kMapPoints];
    for (int i = 0; i < kMapPoints; ++i) {
        const double g = (kMapParameter / 16) * i + 1;
        const double v = kMapParameter * std::pow(g / kMapParameter, 1.25);
        const auto entry = static_cast<uint32_t>(v);
        table[i] = entry < 2 ? 1 : entry;
    }
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_SORNELMapTblIndx, 0);
    for (uint32_t value : table) {
        dsyRegWrite(DSY_SORNELMapTblData, value >> 16);
        dsyRegWrite(DSY_SORNELMapTblData, value & 0xFFFF);
    }
    vx_sem_post(semWfm);
}

void dsySornelSetWeightTbl()
{
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_SORNELWtTblUPAcc, 1);
    dsyRegWrite(DSY_SORNELWtTblIndx, 0);
    for (int32_t i = 0; i < kWeights; ++i) {
        const int32_t w = (kSlope * 256 - kSlope * i) / 256;
        dsyRegWrite(DSY_SORNELWtTblData, static_cast<uint32_t>(w == 0 ? 1 : w));
    }
    dsyRegWrite(DSY_SORNELWtTblUPAcc, 0);
    vx_sem_post(semWfm);
}
