#include "diagnostics/cal_statuses.h"

#include "diagnostics/cal_channel_banks.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>

#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_ti_consts.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

uint16_t internalCalStatus = 1;
uint16_t cvrCalStatus = 1;
uint16_t freqCalStatus = 1;
uint16_t pulseTriggerCalStatus = 1;
uint16_t spcTemperature = 25;
uint32_t spcCalDate = 0;
float cvrFullscaleRanges[3] = {0.1f, 1.0f, 10.0f};

// CALrunning, CALinitialized, CALpass, CALfail.
const uint32_t dbCalStatusEnums[4] = {0x00038004, 0x00030004, 0x00034004, 0x0002C004};

namespace {

// Bank 16 as one image, so that a save or restore moves every member together.
struct StatusBank {
    uint16_t internal, cvr, freq, pulse, temperature;
    uint32_t date;
    float fullscale[3];
};

constexpr StatusBank kFactory = {1, 1, 1, 1, 25, 0, {0.1f, 1.0f, 10.0f}};

std::mutex bankLock;
StatusBank saved = kFactory;
uint32_t saves[CC_BANK_COUNT] = {};

struct Member {
    const void* address;
    size_t bytes;
};
const Member kMembers[] = {
    {&internalCalStatus, sizeof internalCalStatus},
    {&cvrCalStatus, sizeof cvrCalStatus},
    {&freqCalStatus, sizeof freqCalStatus},
    {&pulseTriggerCalStatus, sizeof pulseTriggerCalStatus},
    {&spcTemperature, sizeof spcTemperature},
    {&spcCalDate, sizeof spcCalDate},
    {&cvrFullscaleRanges, sizeof cvrFullscaleRanges},
};
constexpr size_t kMemberCount = sizeof kMembers / sizeof kMembers[0];
bool marked[kMemberCount] = {};

// Bank 17: the trigger comparators' float constants (gains, offsets, hysteresis),
// ids 107-116, 119-178, 1060 and 1061. Its saved copy is loaded at start-up (the
// values then live, the factory values until the first save) and replaced by
// each save.
constexpr int32_t kTriggerBank = 17;
constexpr size_t kTriggerIdCount = 10 + 60 + 2;
int32_t triggerId(size_t k)
{
    if (k < 10)
        return 107 + static_cast<int32_t>(k);
    if (k < 70)
        return 119 + static_cast<int32_t>(k - 10);
    return 1060 + static_cast<int32_t>(k - 70);
}
bool triggerSaved = false;
float triggerBank[kTriggerIdCount] = {};

// Index of the member holding address, kMemberCount when none does.
size_t memberOf(const void* address)
{
    const auto* a = static_cast<const unsigned char*>(address);
    for (size_t k = 0; k < kMemberCount; ++k) {
        const auto* first = static_cast<const unsigned char*>(kMembers[k].address);
        if (a >= first && a < first + kMembers[k].bytes)
            return k;
    }
    return kMemberCount;
}

// The constants of the other banks whose flags are kept by address: the channel
// banks' A/D and interleave tables, the phase and skew constants.
template <typename T>
bool within(const void* address, const T& table)
{
    const auto* a = static_cast<const unsigned char*>(address);
    const auto* first = reinterpret_cast<const unsigned char*>(&table);
    return a >= first && a < first + sizeof table;
}

bool inOtherBank(const void* address)
{
    return within(address, cc_acqIlvCons) || within(address, a2dGains) || within(address, a2dBalances) ||
           within(address, cc_acqA2DHfTrim) || cc_phaseHolds(address);
}

std::set<const void*> otherMarks;

StatusBank live()
{
    StatusBank b{};
    b.internal = internalCalStatus;
    b.cvr = cvrCalStatus;
    b.freq = freqCalStatus;
    b.pulse = pulseTriggerCalStatus;
    b.temperature = spcTemperature;
    b.date = spcCalDate;
    std::memcpy(b.fullscale, cvrFullscaleRanges, sizeof b.fullscale);
    return b;
}

void makeLive(const StatusBank& b)
{
    internalCalStatus = b.internal;
    cvrCalStatus = b.cvr;
    freqCalStatus = b.freq;
    pulseTriggerCalStatus = b.pulse;
    spcTemperature = b.temperature;
    spcCalDate = b.date;
    std::memcpy(cvrFullscaleRanges, b.fullscale, sizeof b.fullscale);
}

}  // namespace

int32_t cc_statFlagUpdate(const void* address)
{
    std::lock_guard<std::mutex> hold(bankLock);
    const size_t k = memberOf(address);
    if (k < kMemberCount) {
        marked[k] = true;
        return 0;
    }
    if (!inOtherBank(address))
        return -1;
    otherMarks.insert(address);
    return 0;
}

bool cc_isMarkedChanged(const void* address)
{
    std::lock_guard<std::mutex> hold(bankLock);
    const size_t k = memberOf(address);
    if (k < kMemberCount)
        return marked[k];
    return otherMarks.count(address) != 0;
}

int32_t cc_init(int32_t flag)
{
    (void)flag;   // a cold start re-reads the saved banks like any start
    {
        std::lock_guard<std::mutex> hold(bankLock);
        if (!triggerSaved) {
            for (size_t k = 0; k < kTriggerIdCount; ++k)
                triggerBank[k] = cc_getFloatById(triggerId(k));
            triggerSaved = true;
        }
    }
    cc_restoreIDBank(kTriggerBank);
    return cc_restoreIDBank(CC_STATUS_BANK);
}

int32_t cc_saveIDBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANK_COUNT);
    if (bank < CC_CHANNEL_BANKS && ccSaveChannelBank(bank) != 0)
        return -1;
    if (bank == CC_TI_BANK)
        ccSaveTiBank();
    if (bank == CC_DEMUX_BANK || bank == CC_SERVICE2_BANK)
        ccSavePhaseBanks(bank);
    std::lock_guard<std::mutex> hold(bankLock);
    ++saves[bank];
    if (bank == CC_STATUS_BANK) {
        saved = live();
        for (bool& m : marked)
            m = false;
    } else if (bank == kTriggerBank) {
        for (size_t k = 0; k < kTriggerIdCount; ++k)
            triggerBank[k] = cc_getFloatById(triggerId(k));
        triggerSaved = true;
    }
    return 0;
}

int32_t cc_restoreIDBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANK_COUNT);
    if (bank < CC_CHANNEL_BANKS)
        ccRestoreChannelBank(bank);
    if (bank == CC_TI_BANK)
        ccRestoreTiBank();
    if (bank == CC_DEMUX_BANK || bank == CC_SERVICE2_BANK)
        ccRestorePhaseBanks(bank);
    std::lock_guard<std::mutex> hold(bankLock);
    if (bank == CC_STATUS_BANK) {
        makeLive(saved);
        for (bool& m : marked)
            m = false;
    } else if (bank == kTriggerBank) {
        if (!triggerSaved)
            return 0;   // nothing loaded yet: the live values are the bank
        for (size_t k = 0; k < kTriggerIdCount; ++k)
            cc_setFloatById(triggerId(k), triggerBank[k]);
    }
    return 0;
}

uint32_t cc_bankSaves(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANK_COUNT);
    std::lock_guard<std::mutex> hold(bankLock);
    return saves[bank];
}

void cc_statusBankToFactory()
{
    std::lock_guard<std::mutex> hold(bankLock);
    saved = kFactory;
    makeLive(kFactory);
    for (bool& m : marked)
        m = false;
    otherMarks.clear();
}

SHELL_VAR(internalCalStatus);
SHELL_VAR(cvrCalStatus);
SHELL_VAR(freqCalStatus);
SHELL_VAR(pulseTriggerCalStatus);
SHELL_VAR(spcTemperature);
SHELL_VAR(spcCalDate);
SHELL_FUNC(cc_init);
SHELL_FUNC(cc_saveIDBank);
SHELL_FUNC(cc_restoreIDBank);
SHELL_FUNC(cc_bankSaves);
