#include "digitizer/et_cal.h"

#include <cmath>
#include <cstdio>

#include "diagnostics/cal_statuses.h"
#include "diagnostics/cal_ti_consts.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/ti_scale.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/time_tag.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"

int32_t printETCalFlag = 0;

namespace {

using ul = unsigned long;
using sl = long;

constexpr int32_t kMaxLoops = 26;
constexpr int32_t kMaxAcqs = 100000;
constexpr int32_t kMaxDonePolls = 2000;
constexpr int32_t kStableAcqs = 9000;
constexpr uint32_t kDoneBits = 1u << 3 | 1u << 4;   // GTL STATUSREG: main and delayed done
constexpr int32_t kDelayUsageEtCal = 55;
constexpr int32_t kBtlMetaBits = 0x7;               // BTL STATUSREG: MAT, MUT, DUT

int32_t gtl(GtlRegisterIndex r) { return raxRead(gtlRegister(r), 0, 0); }
void setGtl(GtlRegisterIndex r, int32_t v) { raxWrite(gtlRegister(r), 0, 0, v, nullptr); }
int32_t btl(BtlRegisterIndex r) { return raxRead(btlRegister(r), 0, 0); }
void setBtl(BtlRegisterIndex r, int32_t v) { raxWrite(btlRegister(r), 0, 0, v, nullptr); }

void writeRamps(int32_t mainDac, int32_t delayDac)
{
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 0, mainDac, nullptr);
    raxWrite(dacRegister(DAC_TISlowRamp), 0, 1, delayDac, nullptr);
}

void waitMs(int ms)
{
    const int ticks = sysClkRateGet() * ms / 1000;
    taskDelay(ticks > 0 ? ticks : 1);
}

struct LowLevelState {
    int32_t autoTrig, acqAmInit, dravocReset, fedgeSel, misc3;
};
LowLevelState savedLowLevel{};

void trigAndDigDefaults()
{
    setupTrigSupervisor();
    setupDigSupervisor();
}

void printMeasurement(const TiMeasurement& m, int32_t mainDac, int32_t delayDac)
{
    std::printf("main range = %ld\n", sl{m.mainRange});
    std::printf("main offset = %ld\n", sl{m.mainOffset});
    std::printf("main balance = %2.1f\n", static_cast<double>(m.mainBalance));
    std::printf("acqRamp1 dac = %ld\n", sl{mainDac});
    std::printf("delay range = %ld\n", sl{m.delayRange});
    std::printf("delay offset = %ld\n", sl{m.delayOffset});
    std::printf("delay balance = %2.1f\n", static_cast<double>(m.delayBalance));
    std::printf("acqRamp2 dac = %ld\n\n", sl{delayDac});
}

// DAC step toward the target; C++ integer division truncates toward zero.
int32_t nextDac(int32_t dac, int32_t range, int32_t target, int32_t gain)
{
    return dac - ((range - target) * gain + 50) / 100;
}

// Clips a DAC to its limits; false (after the message) when it had to be.
bool clipDac(int32_t* dac, int32_t dacMin, int32_t dacMax, const char* which)
{
    if (*dac >= dacMin && *dac <= dacMax)
        return true;
    std::printf("%sValue clipped from %ld!\n", which, sl{*dac});
    *dac = *dac < dacMin ? dacMin : dacMax;
    return false;
}

// Scale of one interpolator and its constants; false when the scale is out of range.
bool storeInterpolator(int32_t set, int32_t ideal, int32_t range, int32_t offset, int32_t dac,
                       const char* failure)
{
    const float scale = calcTIscaleFactor(static_cast<float>(ideal),
                                          static_cast<float>(range - (fudgeTImin - fudgeTImax)));
    if (scale > 32767.0f) {
        std::printf(failure, static_cast<double>(scale));
        return false;
    }
    const auto corrected = static_cast<int32_t>(std::trunc(offset + fudgeTImin + 0.5));
    loadCalStore(set, ideal, range, offset, corrected, dac, scale);
    return true;
}

}  // namespace

void setupLowLevelState()
{
    savedLowLevel.autoTrig = gtl(GTL_AUTOTRIGEN);
    savedLowLevel.acqAmInit = gtl(GTL_ACQAMINITEN);
    savedLowLevel.dravocReset = gtl(GTL_DRAVOCRESET);
    savedLowLevel.fedgeSel = gtl(GTL_FEDGESEL);
    savedLowLevel.misc3 = btl(BTL_MISC3);
    setGtl(GTL_AUTOTRIGEN, 0);
    setGtl(GTL_ACQAMINITEN, 0);
    setGtl(GTL_FEDGESEL, 1);   // FEDGEWR
    setBtl(BTL_MISC3, 1);      // FEDGE
}

void restoreLowLevelState()
{
    setGtl(GTL_AUTOTRIGEN, savedLowLevel.autoTrig);
    setGtl(GTL_ACQAMINITEN, savedLowLevel.acqAmInit);
    setGtl(GTL_DRAVOCRESET, savedLowLevel.dravocReset);
    setGtl(GTL_FEDGESEL, savedLowLevel.fedgeSel);
    setBtl(BTL_MISC3, savedLowLevel.misc3);
}

int32_t measureTIrangeAndOffset(TiMeasurement* out)
{
    int32_t minMain = 2000, maxMain = 0, minDelay = 2000, maxDelay = 0;
    int32_t unchanged = 0, total = 0, counted = 0;
    int32_t metaMat = 0, metaMut = 0, metaDut = 0;
    double sumMain = 0, sumDelay = 0;
    bool converged = false;
    for (; total < kMaxAcqs && !converged; ++total) {
        strobeAcqInit();
        wasteMicroseconds(10);
        int32_t status = 0;
        for (int32_t poll = 0; poll < kMaxDonePolls; ++poll) {
            setGtl(GTL_FEDGEWR, 1);
            (void)gtl(GTL_MTIDONE);
            status = gtl(GTL_STATUSREG);
            if ((static_cast<uint32_t>(status) & kDoneBits) == kDoneBits)
                break;
        }
        if ((static_cast<uint32_t>(status) & kDoneBits) != kDoneBits) {
            std::printf("timeout GTL/STATUSREG=0x%02x\n", static_cast<unsigned>(status) & 0xFF);
            return 0;
        }
        const int32_t meta = btl(BTL_STATUSREG) & kBtlMetaBits;
        if (meta != 0) {
            metaMat += meta & 1;
            metaMut += (meta >> 1) & 1;
            metaDut += (meta >> 2) & 1;
            continue;
        }
        const int32_t m = (gtl(GTL_MTICOUNTH) << 8) | gtl(GTL_MTICOUNTL);
        const int32_t d = (gtl(GTL_DTICOUNTH) << 8) | gtl(GTL_DTICOUNTL);
        if (m < minMain || m > maxMain || d < minDelay || d > maxDelay)
            unchanged = 0;
        else
            ++unchanged;
        if (m < minMain) minMain = m;
        if (m > maxMain) maxMain = m;
        if (d < minDelay) minDelay = d;
        if (d > maxDelay) maxDelay = d;
        sumMain += m;
        sumDelay += d;
        ++counted;
        converged = unchanged > kStableAcqs;
    }
    const bool failed = minMain < 11 || minDelay <= 10 || !converged;
    if (failed || printETCalFlag) {
        std::printf("minMain %ld; maxMain %ld; minDelay %ld; maxDelay %ld\n", sl{minMain}, sl{maxMain},
                    sl{minDelay}, sl{maxDelay});
        std::printf("total Acqs %ld; Acqs without change %ld; %s\n", sl{total}, sl{unchanged},
                    failed ? "fail" : "passing");
        std::printf("metaMti %d; metaDti %d; metaMAT %d; metaMUT %d; metaDUT %d\n", 0, 0, metaMat, metaMut,
                    metaDut);
    }
    out->mainOffset = minMain;
    out->mainRange = maxMain - minMain + 1;
    out->delayOffset = minDelay;
    out->delayRange = maxDelay - minDelay + 1;
    out->mainBalance = out->delayBalance = 0.0f;
    if (counted > 0) {
        out->mainBalance = static_cast<float>((sumMain / counted - minMain) / out->mainRange * 100.0);
        out->delayBalance = static_cast<float>((sumDelay / counted - minDelay) / out->delayRange * 100.0);
    }
    return failed ? 0 : 1;
}

void loadCalStore(int32_t set, int32_t idealCount, int32_t range, int32_t offset, int32_t correctedOffset,
                  int32_t dac, float scale)
{
    (void)range;    // the ideal count is stored: the scale carries the measured range
    (void)offset;   // the corrected offset is stored
    const int32_t longScale = static_cast<int32_t>(std::trunc(scale));
    const auto shortOffset = static_cast<int16_t>(correctedOffset);
    const auto ushortDac = static_cast<uint16_t>(dac);
    const float minFloat = static_cast<float>(correctedOffset);
    const auto minShort = static_cast<uint16_t>(correctedOffset);
    const float maxFloat = static_cast<float>(idealCount + correctedOffset);
    const auto maxShort = static_cast<uint16_t>(idealCount + correctedOffset);
    cc_atIdPut(cc_tiId(set, CC_TI_RANGE), &idealCount);
    cc_atIdPut(cc_tiId(set, CC_TI_OFFSET), &shortOffset);
    cc_atIdPut(cc_tiId(set, CC_TI_DAC), &ushortDac);
    cc_atIdPut(cc_tiId(set, CC_TI_SCALE), &longScale);
    cc_atIdPut(cc_tiId(set, CC_TI_MN), &minFloat);
    cc_atIdPut(cc_tiId(set, CC_TI_MIN), &minShort);
    cc_atIdPut(cc_tiId(set, CC_TI_MX), &maxFloat);
    cc_atIdPut(cc_tiId(set, CC_TI_MAX), &maxShort);
}

int32_t doCalPass(int32_t rangeLow, int32_t rangeHigh, int32_t target, int32_t dacMin, int32_t dacMax,
                  int32_t gain, int32_t startDac, int32_t fast)
{
    trigAndDigDefaults();
    selectDelayTrigUsage(kDelayUsageEtCal);
    selectDelayTrigType(trigcode::TRIGdelayByTime, 0);
    setMinimumHoldoff();   // 250 ns
    setPreTrigCntValue(1);
    setDPostTrigCntValue(10);
    setMPostTrigCntValue(10);
    setBtl(BTL_MTRIGCTRL, 4);
    setupLowLevelState();
    setBtl(BTL_DENSRC, 3);     // MUT+NMEP
    setBtl(BTL_DTRIGSRC, 4);   // EVNT2
    setBtl(BTL_DMODE, 1);      // TRIGGERABLE

    int32_t mainDac = startDac, delayDac = startDac;
    writeRamps(mainDac, delayDac);

    bool passed = true;
    bool inWindow = false;
    TiMeasurement m{};
    for (int32_t loop = 0; loop < kMaxLoops && passed; ++loop) {
        waitMs(10);
        if (!measureTIrangeAndOffset(&m)) {
            std::printf("measureTIrangeAndOffset() failed\n");
            passed = false;
            break;
        }
        if (printETCalFlag) {
            std::printf("Pass no. %ld thru the loop\n", sl{loop + 1});
            printMeasurement(m, mainDac, delayDac);
        }
        if (m.mainRange >= rangeLow && m.mainRange <= rangeHigh && m.delayRange >= rangeLow &&
            m.delayRange <= rangeHigh) {
            inWindow = true;
            break;
        }
        mainDac = nextDac(mainDac, m.mainRange, target, gain);
        delayDac = nextDac(delayDac, m.delayRange, target, gain);
        const bool mainOk = clipDac(&mainDac, dacMin, dacMax, "acqRamp1");
        const bool delayOk = clipDac(&delayDac, dacMin, dacMax, "acqRamp2");
        writeRamps(mainDac, delayDac);
        passed = mainOk && delayOk;
    }
    passed = passed && inWindow;

    if (passed) {
        // Converged: three more measurements, averaged with the first (what was summed
        // when one of them fails).
        int32_t sumMainRange = m.mainRange, sumMainOffset = m.mainOffset;
        int32_t sumDelayRange = m.delayRange, sumDelayOffset = m.delayOffset;
        for (int32_t extra = 0; extra < 3; ++extra) {
            TiMeasurement more{};
            if (!measureTIrangeAndOffset(&more)) {
                std::printf("measureTIrangeAndOffset() failed\n");
                passed = false;
                break;
            }
            sumMainRange += more.mainRange;
            sumMainOffset += more.mainOffset;
            sumDelayRange += more.delayRange;
            sumDelayOffset += more.delayOffset;
        }
        m.mainRange = sumMainRange / 4;
        m.mainOffset = sumMainOffset / 4;
        m.delayRange = sumDelayRange / 4;
        m.delayOffset = sumDelayOffset / 4;
    }

    const int32_t ideal = fast ? 160 : 800;
    if (passed) {
        passed = storeInterpolator(fast ? CC_TI_MAIN_ZVH : CC_TI_MAIN_ET, ideal, m.mainRange, m.mainOffset, mainDac,
                                   fast ? "Final zvh main scale factor out of range: %e!\n"
                                        : "ETcal failed: Final main scale factor out of range: %e!\n");
    }
    if (passed) {
        passed = storeInterpolator(fast ? CC_TI_DLY_ZVH : CC_TI_DLY_ET, ideal, m.delayRange, m.delayOffset, delayDac,
                                   fast ? "ETcal failed: Final zvh delay scale factor out of range: %e!\n"
                                        : "ETcal failed: Final delay scale factor out of range: %e!\n");
    }
    if (passed)
        cc_saveIDBank(CC_TI_BANK);
    else
        cc_restoreIDBank(CC_TI_BANK);   // undoes whatever this pass stored

    if (printETCalFlag) {
        std::printf("Final settings when exiting:\n");
        std::printf("etcal          %s\n", passed ? "PASSED" : "FAILED");
        std::printf("main range = %ld\n", sl{m.mainRange});
        std::printf("main offset = %ld\n", sl{m.mainOffset});
        std::printf("acqRamp1 dac = %ld\n", sl{mainDac});
        std::printf("delay range = %ld\n", sl{m.delayRange});
        std::printf("delay offset = %ld\n", sl{m.delayOffset});
        std::printf("acqRamp2 dac = %ld\n", sl{delayDac});
    }
    trigAndDigDefaults();
    restoreLowLevelState();
    return passed ? 1 : 0;
}

int32_t etCal()
{
    const int32_t slow = doCalPass(816, 824, 820, 200, 2200, 40, 1750, 0);
    const int32_t fast = doCalPass(165, 171, 168, 0, 1500, 400, 550, 1);
    if (slow && fast)
        return 1;
    std::printf("ET cal failure (%s %s)\n", slow ? "" : "SLOW", fast ? "" : "FAST");
    return 0;
}

int32_t testTi(int32_t n)
{
    int32_t minMain = 65535, maxMain = 0;
    int32_t metaMti = 0, metaMat = 0, metaMut = 0, noTrig = 0;
    for (int32_t k = 0; k < n; ++k) {
        strobeAcqInit();
        bool done = false;
        for (int32_t poll = 0; poll < kMaxDonePolls && !done; ++poll)
            done = gtl(GTL_MTIDONE) != 0;
        if (!done) {
            ++noTrig;
            continue;
        }
        const int32_t st = btl(BTL_STATUSREG);
        if (st & 1) {
            ++metaMat;
        } else if (st & 2) {
            ++metaMut;
        } else if (gtl(GTL_MMETADET)) {
            ++metaMti;
        } else {
            const int32_t m = (gtl(GTL_MTICOUNTH) << 8) | gtl(GTL_MTICOUNTL);
            if (m < minMain) minMain = m;
            if (m > maxMain) maxMain = m;
        }
    }
    std::printf("minMain %ld; maxMain %ld\n", sl{minMain}, sl{maxMain});
    if (metaMti || metaMat || metaMut || noTrig)
        std::printf("metaMti %d; metaMAT %d; metaMUT %d; noTrig %d\n", metaMti, metaMat, metaMut, noTrig);
    return 0;
}

SHELL_VAR(printETCalFlag);
SHELL_FUNC(etCal);
SHELL_FUNC(doCalPass);
SHELL_FUNC(setupLowLevelState);
SHELL_FUNC(restoreLowLevelState);
SHELL_FUNC(testTi);
