#include "display/driver/dsy_sornel_tables.h"

#include <array>
#include <cmath>

#include "display/driver/dsy_hw.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/dsy_prellux.h"
#include "platform/log/sys_assert.h"
#include "shellSym.h"

int32_t MaxSlewWeightVal = 0;
uint32_t lastWeightTblRecordLength = 0;
uint16_t pseudo1XSornelActive = 0;

namespace {

constexpr uint32_t kDefaultMapParameter = 310;
constexpr int32_t kDefaultSlope = 31;
constexpr int kMapHalves = 2 * DSY_SORNEL_MAP_LENGTH_MAX;
constexpr int32_t kCompressionLimit = 5;   // below it the hardware compresses by 2 x ratio - 1
constexpr int kLinearFromRow = 26;         // rows from here keep entries 1-8 on a straight line

using RatioRows = DsyBreakPtRatios;

// Five decimal places, halves away from zero.
float round5(double v) { return static_cast<float>(std::round(v * 1e5) / 1e5); }

RatioRows makeRatios()
{
    RatioRows rows{};   // row 100 and every entry 0 stay 0
    for (int a = 1; a < DSY_BREAK_PT_LEVELS; ++a) {
        const double p = a <= 24 ? 28.0 / (275 - 10 * a) : (a - 20) / 5.0;
        auto& row = rows[a - 1];
        for (int k = 1; k < DSY_SORNEL_MAP_LENGTH_MAX; ++k)
            row[k] = round5(std::pow((k + 1) / 16.0, p));
        if (a >= kLinearFromRow) {
            const double ninth = std::pow(10 / 16.0, p);
            for (int k = 1; k <= 8; ++k)
                row[k] = round5(k * ninth / 9);
        }
    }
    // The steepest rows are set by hand.
    rows[92][14] = 0.35f;
    rows[93][14] = 0.30f;
    rows[94][13] = 0.125f, rows[94][14] = 0.25f;
    rows[95][13] = 0.10f, rows[95][14] = 0.20f;
    rows[96][13] = 0.08f, rows[96][14] = 0.16f;
    rows[97][13] = 0.06f, rows[97][14] = 0.12f;
    rows[98][12] = 0.02f, rows[98][13] = 0.03f, rows[98][14] = 0.08f;
    return rows;
}

int32_t slopeOfRecordLength(uint32_t recordLength)
{
    const uint32_t c = recordLength / 2000;
    return c < 1 ? 1 : c > 31 ? 31 : static_cast<int32_t>(c);
}

void calcWeights(uint8_t* table, int32_t count, int32_t slope)
{
    SYS_ASSERT(table != nullptr);
    SYS_ASSERT(count <= DSY_SLEW_LENGTH_MAX);
    MaxSlewWeightVal = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = (slope * 256 - slope * i) / 256;
        if (w > MaxSlewWeightVal)
            MaxSlewWeightVal = w;
        table[i] = static_cast<uint8_t>(w == 0 ? 1 : w);
    }
}

}  // namespace

// Computed once, at load, from the rule above.
const DsyBreakPtRatios BreakPtRatiosTable = makeRatios();

void dsySornelCalcMapTbl(uint32_t* table, int32_t count, uint32_t parameter)
{
    SYS_ASSERT(table != nullptr);
    SYS_ASSERT(count <= DSY_SORNEL_MAP_LENGTH_MAX);
    SYS_ASSERT(parameter <= DSY_SORNEL_MAP_WEIGHT_MAX);
    const double p = parameter;
    for (int32_t i = 0; i < count; ++i) {
        const double g = (p / 16) * i + 1;
        const double v = p * std::pow(g / p, 1 / 0.8);
        const auto entry = static_cast<uint32_t>(v);
        table[i] = entry < 2 ? 1 : entry;
    }
}

void dsySornelSetCustomMapTbl(const uint32_t* pulSrcData, int32_t startIndex, int32_t count)
{
    SYS_ASSERT(pulSrcData != nullptr);
    for (int32_t i = 0; i < count; ++i)
        SYS_ASSERT(pulSrcData[i] <= DSY_SORNEL_MAP_WEIGHT_MAX);
    SYS_ASSERT((0 <= startIndex) && (0 <= count) && (startIndex + 2 * count <= kMapHalves));
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_SORNELMapTblIndx, static_cast<uint32_t>(startIndex));
    for (int32_t i = 0; i < count; ++i) {
        dsyRegWrite(DSY_SORNELMapTblData, pulSrcData[i] >> 16);
        dsyRegWrite(DSY_SORNELMapTblData, pulSrcData[i] & 0xFFFF);
    }
    vx_sem_post(semWfm);
}

void dsySornelSetMapTbl() { dsySornelSetMapTblCustom(kDefaultMapParameter); }

void dsySornelSetMapTblCustom(uint32_t parameter)
{
    uint32_t table[DSY_SORNEL_MAP_LENGTH_MAX];
    dsySornelCalcMapTbl(table, DSY_SORNEL_MAP_LENGTH_MAX, parameter);
    dsySornelSetCustomMapTbl(table, 0, DSY_SORNEL_MAP_LENGTH_MAX);
}

// Level 0 (an intensity truncated below 1) or above 100 would read outside the
// table: the level is held to 1..100.
void calculateBreakPoints(int32_t* breakPoints, int32_t level, int32_t low, int32_t high)
{
    const int32_t held = level < 1 ? 1 : level > DSY_BREAK_PT_LEVELS ? DSY_BREAK_PT_LEVELS : level;
    const auto& ratio = BreakPtRatiosTable[held - 1];
    int32_t range = high - low + 1;
    if (range < 0)
        range = 0;
    constexpr int32_t last = DSY_SORNEL_MAP_LENGTH_MAX - 1;
    if (range > last) {
        breakPoints[0] = 1;
        for (int i = 1; i <= last; ++i) {
            const auto v = static_cast<int32_t>(static_cast<float>(range) * ratio[i] + static_cast<float>(low));
            breakPoints[i] = v <= 1 ? 1 : v;
        }
        return;
    }
    const auto shift = static_cast<int32_t>((last - range) - (last - range) * (held / 100.0));
    if (shift > 0)
        for (int i = 0; i <= last; ++i)
            breakPoints[i] = high + 1;
    const int32_t step = (last + 1) / (range + 1);
    for (int32_t i = last; i >= 0; --i) {
        const int32_t k = i - (last - i) * step;
        int32_t value = k < 0 ? 1 : low + static_cast<int32_t>(static_cast<double>(ratio[k]) * range + 0.5);
        if (value == 0)
            value = 1;
        else if (static_cast<uint32_t>(value) > static_cast<uint32_t>(high))
            value = high;
        if (i - shift >= 0)
            breakPoints[i - shift] = value;
    }
}

void dsySornelIntensityToMap(const DsyTraceSetup* setup)
{
    const uint32_t recordLength = setup->ulRecordLength;
    int32_t low, high;
    if (setup->autoBright && setup->countsValid) {
        low = setup->minCount;
        high = setup->maxCount;
    } else {
        // Uses the largest weight of the table loaded before; the new record
        // length's table is loaded below.
        low = 1;
        high = static_cast<int32_t>(recordLength / 500 + 1);
        if (setup->usFormat == 0)
            high *= MaxSlewWeightVal;
    }
    if (high > static_cast<int32_t>(DSY_SORNEL_MAP_WEIGHT_MAX))
        high = DSY_SORNEL_MAP_WEIGHT_MAX;
    int32_t points[DSY_SORNEL_MAP_LENGTH_MAX];
    calculateBreakPoints(points, setup->intensity, low, high);
    uint32_t table[DSY_SORNEL_MAP_LENGTH_MAX];
    for (int i = 0; i < DSY_SORNEL_MAP_LENGTH_MAX; ++i)
        table[i] = static_cast<uint32_t>(points[i]);
    dsySornelSetCustomMapTbl(table, 0, DSY_SORNEL_MAP_LENGTH_MAX);
    dsySornelSetWeightTblForRL(recordLength);
}

void dsySornelCalcWeightTbl(uint8_t* table, int32_t count, uint32_t) { calcWeights(table, count, kDefaultSlope); }

void dsySornelCalcWeightTblForRL(uint8_t* table, int32_t count, uint32_t recordLength)
{
    calcWeights(table, count, slopeOfRecordLength(recordLength));
}

void dsySornelSetCustomWeightTbl(const uint8_t* pucSrcData, int32_t startIndex, int32_t count)
{
    SYS_ASSERT(pucSrcData != nullptr);
    SYS_ASSERT((0 <= startIndex) && (startIndex < DSY_SLEW_LENGTH_MAX));
    SYS_ASSERT((0 <= count) && (count <= DSY_SLEW_LENGTH_MAX));
    SYS_ASSERT(startIndex + count <= DSY_SLEW_LENGTH_MAX);
    for (int32_t i = 0; i < count; ++i)
        SYS_ASSERT(pucSrcData[i] <= DSY_SLEW_WEIGHT_MAX);
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_SORNELWtTblUPAcc, 1);
    dsyRegWrite(DSY_SORNELWtTblIndx, static_cast<uint32_t>(startIndex));
    for (int32_t i = 0; i < count; ++i)
        dsyRegWrite(DSY_SORNELWtTblData, pucSrcData[i]);
    dsyRegWrite(DSY_SORNELWtTblUPAcc, 0);
    vx_sem_post(semWfm);
}

void dsySornelSetWeightTbl()
{
    uint8_t table[DSY_SLEW_LENGTH_MAX];
    dsySornelCalcWeightTbl(table, DSY_SLEW_LENGTH_MAX, 0);
    dsySornelSetCustomWeightTbl(table, 0, DSY_SLEW_LENGTH_MAX);
}

void dsySornelSetWeightTblForRL(uint32_t recordLength)
{
    if (recordLength == lastWeightTblRecordLength)
        return;
    lastWeightTblRecordLength = recordLength;
    uint8_t table[DSY_SLEW_LENGTH_MAX];
    dsySornelCalcWeightTblForRL(table, DSY_SLEW_LENGTH_MAX, recordLength);
    dsySornelSetCustomWeightTbl(table, 0, DSY_SLEW_LENGTH_MAX);
}

void dsySornelCompRatio(int32_t ratio)
{
    const bool pseudo1X = ratio < kCompressionLimit;
    pseudo1XSornelActive = pseudo1X ? 1 : 0;
    dsyRegWrite(DSY_SORNELPtComp, static_cast<uint32_t>(pseudo1X ? 2 * ratio - 1 : ratio - 1));
}

void dsySornelAvgEnable(int32_t flag)
{
    vx_sem_wait(semWfm);
    dsyRegWrite(DSY_SORNELAveraging, flag ? 1 : 0);
    dsyRegWrite(DSY_SORNELAvgType, 0);
    vx_sem_post(semWfm);
}

int32_t dsySornelGetMaxCount()
{
    vx_sem_wait(semWfm);
    const uint32_t upper = dsyRegRead(DSY_SORNELMaxValueUpr), lower = dsyRegRead(DSY_SORNELMaxValueLwr);
    vx_sem_post(semWfm);
    return static_cast<int32_t>(upper * 65536 + lower);
}

int32_t dsySornelGetMinCount()
{
    vx_sem_wait(semWfm);
    const uint32_t upper = dsyRegRead(DSY_SORNELMinValueUpr), lower = dsyRegRead(DSY_SORNELMinValueLwr);
    vx_sem_post(semWfm);
    return static_cast<int32_t>(upper * 65536 + lower);
}

SHELL_FUNC(dsySornelSetMapTbl);
SHELL_FUNC(dsySornelSetMapTblCustom);
SHELL_FUNC(dsySornelSetWeightTbl);
SHELL_FUNC(dsySornelSetWeightTblForRL);
SHELL_FUNC(dsySornelCompRatio);
SHELL_FUNC(dsySornelAvgEnable);
SHELL_FUNC(dsySornelGetMaxCount);
SHELL_FUNC(dsySornelGetMinCount);
SHELL_VAR(MaxSlewWeightVal);
SHELL_VAR(lastWeightTblRecordLength);
SHELL_VAR(pseudo1XSornelActive);
