/*
 * Passes the acquisition block's calls on to the trigger factory, system and calibrator, and keeps
 * a copy of the last record delivered for each item in triggerItemSizes. Building the factory and
 * its systems comes first, then hookup, which needs the factory's records, then startup. From
 * there KeptItem::execute refreshes the copies in the dispatcher's pass, and triggerItemReceived
 * and trigShowItem read them under the same lock. The init-50 calls work on the shared atomic
 * words alone and need no facade object.
 */
#include "trigger/trigger_facade.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "mapper/acq_rtl_data.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "trigger/cvx_trigger_calibrator.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_records.h"
#include "platform/sys_log.h"
#include "trigger/trigger_system.h"

TriggerFacade* trigger = nullptr;

void TriggerFacade::beginInit50(uint32_t changeLevels)
{
    // The ready flag goes down before the request goes up, so a range left by an earlier search
    // cannot be taken for the answer to this one. The request is stored last: an executor that
    // acquires it also sees the change-levels word.
    triggerLevelMinMaxReady.store(0, std::memory_order_release);
    // Any other value counts as off, so a plain 1 is stored as TRIG_IPC_OFF.
    triggerIPCchangeLevels.store(changeLevels == TRIG_IPC_ON ? TRIG_IPC_ON : TRIG_IPC_OFF, std::memory_order_release);
    triggerIPCmaskRequest.store(TRIG_IPC_ON, std::memory_order_release);
}

uint32_t TriggerFacade::isInit50Complete() { return triggerLevelMinMaxReady.load(std::memory_order_acquire); }

// Belongs to the latest request only after isInit50Complete has returned non-zero; before that it
// may still be 0 or an earlier search's result.
float TriggerFacade::getMinTriggerLevel() { return triggerIPClevelMin.load(std::memory_order_acquire); }

float TriggerFacade::getMaxTriggerLevel() { return triggerIPClevelMax.load(std::memory_order_acquire); }

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;
constexpr int32_t MAX_RECORD_BYTES = 32;

// One receiver: the record the net manager's copy writes, and what the consumer
// function kept of it in the executor's pass, read by other tasks.
class KeptItem : public ConsFuncObjectInterface {
public:
    void hookup(int32_t identifier, int32_t size)
    {
        SYS_ASSERT(0 < size && size <= MAX_RECORD_BYTES);
        id = identifier;
        bytes = size;
        std::memset(record, 0, sizeof record);
        std::memset(kept, 0, sizeof kept);
        deliveries = 0;
        TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, id, record, bytes));
        TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, id, this);
    }
    // An item the trigger models receive into their own record: this one only
    // keeps a copy of what arrived.
    void observe(int32_t identifier, int32_t size, const void* modelRecord)
    {
        SYS_ASSERT(0 < size && size <= MAX_RECORD_BYTES && modelRecord != nullptr);
        id = identifier;
        bytes = size;
        // Only the address is kept, so the model's record must stay where it is for as long as
        // execute can run.
        source = modelRecord;
        std::memset(kept, 0, sizeof kept);
        deliveries = 0;
        TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, id, this);
    }
    void execute() override
    {
        // Bytes and count change under one lock, so read in another task never pairs a new record
        // with an old count.
        std::lock_guard<std::mutex> hold(lock);
        std::memcpy(kept, source != nullptr ? source : record, static_cast<size_t>(bytes));
        ++deliveries;
    }
    int32_t read(void* out, int32_t size)
    {
        std::lock_guard<std::mutex> hold(lock);
        // The smaller size wins: reading an 8-byte edge record into 32 bytes fills the first 8 and
        // leaves the other 24 as the caller had them.
        std::memcpy(out, kept, static_cast<size_t>(size < bytes ? size : bytes));
        return deliveries;
    }
    int32_t identifier() const { return id; }
    int32_t size() const { return bytes; }

private:
    int32_t id = 0;
    int32_t bytes = 0;
    alignas(8) unsigned char record[MAX_RECORD_BYTES] = {};
    const void* source = nullptr;
    unsigned char kept[MAX_RECORD_BYTES] = {};
    int32_t deliveries = 0;
    std::mutex lock;
};

constexpr int32_t TRIGGER_ITEMS = sizeof triggerItemSizes / sizeof triggerItemSizes[0];
// Never destroyed: the dispatcher keeps their addresses.
KeptItem* const triggerItems = new KeptItem[TRIGGER_ITEMS];
KeptItem* const auxOutputItem = new KeptItem;

KeptItem* find(int32_t identifier)
{
    // The auxiliary item has size 0 until observe has run, and counts as having no receiver until
    // then.
    if (identifier == trigitem::auxTrigOutput)
        return auxOutputItem->size() != 0 ? auxOutputItem : nullptr;
    for (int32_t i = 0; i < TRIGGER_ITEMS; ++i)
        if (triggerItems[i].identifier() == identifier)
            return &triggerItems[i];
    return nullptr;
}

}  // namespace

TriggerFacade::TriggerFacade()
{
    trigger = this;
    initialize();
}

void TriggerFacade::initialize()
{
    triggerFactory = makeTriggerFactory();
    triggerFactory->initialize();
    triggerFactory->makeTriggerSystems();
}

void TriggerFacade::initializeHW() { initializeTriggerHW(); }

void TriggerFacade::hookup()
{
    triggerFactory->hookup();
    // Every item is the factory's now; the shell's copies follow its records.
    for (int32_t i = 0; i < TRIGGER_ITEMS; ++i) {
        const int32_t id = triggerItemSizes[i].id;
        // For an owned item the copy is taken from the factory's record and no second receiver is
        // registered here; otherwise the KeptItem registers its own buffer.
        if (CvxTriggerFactory::ownsItem(id))
            triggerItems[i].observe(id, triggerItemSizes[i].size, trigFactory->recordOf(id));
        else
            triggerItems[i].hookup(id, triggerItemSizes[i].size);
    }
}

void TriggerFacade::startup() { triggerFactory->startup(); }

int32_t TriggerFacade::runDiagnostics()
{
    __assert("Assertion failed: 0, file ../src/TriggerFacade, line 125");
    return 0;
}

double TriggerFacade::measurePeriod(uint32_t source) { return triggerSystem->measurePeriod(source); }

void TriggerFacade::refresh() { triggerSystem->refreshSystem(); }

void TriggerFacade::displaySkew()
{
    const double s = timeSkew();
    // The nanosecond branch ends at 0.9 s, or 900000000 ns, which still fits a 32-bit long. A skew
    // of 0.5 s is logged as 500000000 ns, one of 1.5 s as 1500 ms.
    if (s > 0.9 || s < -0.001)
        SYS_logMsg("Skew equals %ld ms\n", static_cast<_Vx_usr_arg_t>(static_cast<long>(s * 1000.0)));
    else
        SYS_logMsg("Skew equals %ld ns\n", static_cast<_Vx_usr_arg_t>(static_cast<long>(s * 1e9)));
}

uint32_t TriggerFacade::getSourceType() const { return trigFactory != nullptr ? trigFactory->commSourceType.value : 0; }

double TriggerFacade::timeSkew() const { return triggerSystem->timeSkew(); }

int32_t TriggerFacade::timeInterpolator() const { return triggerSystem->timeInterpolator(); }

uint32_t TriggerFacade::getLastStatus() const { return triggerSystem->getLastStatus(); }

uint32_t TriggerFacade::upMapTriggerStatus(uint32_t acqStatus) { return triggerSystem->triggerSystemStatus(acqStatus); }

namespace {
// Constructed while the firmware object loads; see TriggerFacade(AtLoad).
TriggerFacade loadedTriggerFacade(TriggerFacade::atLoad);
}  // namespace

void displaySkew()
{
    if (trigger != nullptr)
        trigger->displaySkew();
}

SHELL_FUNC(displaySkew);

void trigObserveAuxOutput(const void* record)
{
    auxOutputItem->observe(trigitem::auxTrigOutput, sizeof(uint32_t), record);
}

int32_t triggerItemReceived(int32_t identifier, void* record, int32_t size)
{
    KeptItem* item = find(identifier);
    // A result of 0 means a receiver that has had no delivery yet, with an all-zero record; -1
    // means no receiver, and record is left untouched.
    return item != nullptr ? item->read(record, size) : -1;
}

void trigShowItem(int32_t identifier)
{
    uint32_t words[MAX_RECORD_BYTES / 4] = {};
    KeptItem* item = find(identifier);
    if (item == nullptr) {
        std::printf("no trigger receiver for %#x\n", static_cast<unsigned>(identifier));
        return;
    }
    const int32_t deliveries = item->read(words, sizeof words);
    std::printf("%#x: %d deliveries:", static_cast<unsigned>(identifier), static_cast<int>(deliveries));
    for (int32_t i = 0; i < item->size() / 4; ++i)
        std::printf(" %08x", static_cast<unsigned>(words[i]));
    // Levels and times are floats: the same words read as floats.
    std::printf("\nas floats:");
    for (int32_t i = 0; i < item->size() / 4; ++i) {
        float f;
        // Copying the bits avoids reading an integer through a float pointer. The 8-byte time per
        // division is split into two floats here, so its value has to be taken from the hex words
        // instead.
        std::memcpy(&f, &words[i], sizeof f);
        std::printf(" %.4e", static_cast<double>(f));
    }
    std::printf("\n");
}

SHELL_FUNC(trigShowItem);

namespace {
std::atomic<uint32_t> selfCalRuns{0};
std::atomic<float> selfCalLevel{0.0f};
}  // namespace

uint8_t TriggerFacade::selfCalibrate(float level)
{
    // Level and count are recorded before the calibrator is looked for, so a run that fails for
    // lack of one is counted too.
    selfCalLevel.store(level);
    ++selfCalRuns;
    // Without the calibrator (before the factory made it) nothing was calibrated:
    // that is a failure, not a pass.
    if (triggerCalibrator == nullptr)
        return 0;
    return triggerCalibrator->selfCalibrate(level) ? 1 : 0;
}

uint32_t trigSelfCalRuns() { return selfCalRuns.load(); }
float trigLastSelfCalLevel() { return selfCalLevel.load(); }
