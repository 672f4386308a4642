/*
 * Receives the vertical items of the acquisition list and turns them into channel settings,
 * offsets, positions and transforms. For a delivery, a consumer first keeps a copy of the record
 * for readers, then acts on the receiving record, queuing hardware work on vertDeferList and
 * marking channels in shared masks. The commit runs at a later priority, rewrites the marked
 * transforms, clears the masks and flushes the list. While the compensation owns the channels,
 * change bits are only collected, and vertApplyHeldChannelData replays them afterwards. The noise
 * policy goes its own way, through a spawned task that uploads the tables again.
 */
#include "vertical/vert_rtl_hookups.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "acquisition/timebase.h"
#include "diagnostics/event_logger.h"
#include "display/dsy_acq_reset.h"
#include "mapper/acq_kept_record.h"
#include "mapper/immediate_q_access.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/up_data_sender.h"
#include "platform/char_buf.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vertical/cal_messages.h"
#include "vertical/gain_merit.h"
#include "vertical/generator.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_defer_list.h"
#include "vertical/vert_gain.h"
#include "vertical/spc_sequence.h"
#include "vertical/spc_state.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_transforms.h"

namespace {


AcqKeptRecord<uint32_t> spcCommand;

void keepSpcCommand() { spcCommand.keep(); }

// A record of the vertical items: the receiving copy the net manager writes, and
// what the pass kept of it, with every change bit seen since start ORed together.
template <typename Record>
struct KeptRecord {
    // Its address is registered with the acquisition list, so it is overwritten by deliveries
    // without the lock. The lock guards only the kept copy and the counters below.
    Record record{};
    std::mutex lock;
    Record kept{};
    uint32_t deliveries = 0;
    uint32_t seenChanges = 0;

    // Must run before the consumer, which may add held bits to the change word or clear it;
    // otherwise seenChanges would no longer show what was delivered.
    void keep(uint32_t changeWord)
    {
        std::lock_guard<std::mutex> hold(lock);
        kept = record;
        ++deliveries;
        seenChanges |= changeWord;
    }
    VertReceived<Record> read()
    {
        std::lock_guard<std::mutex> hold(lock);
        return VertReceived<Record>{kept, deliveries, seenChanges};
    }
    void reset()
    {
        std::lock_guard<std::mutex> hold(lock);
        record = kept = Record{};
        deliveries = seenChanges = 0;
    }
};

KeptRecord<VertChannelRecord> channels[4];
KeptRecord<VertPositionsRecord> positions;
KeptRecord<VertUnitsRecord> units;
KeptRecord<uint32_t> noisePolicy;

constexpr SchedPriority CHANNEL_PRIORITY = 4;
constexpr SchedPriority COMMIT_PRIORITY = 6;
constexpr SchedPriority POLICY_PRIORITY = 8;
constexpr uint32_t kTriggerChangeNotice = 0x300000;
constexpr uint32_t kCalLogClient = 3;
constexpr uint32_t meta_inProgress = 0x00494070;
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004, CALinitialized = 0x00030004;
// The same bits as VERT_CHG_OFFSET_ATTEN, VERT_CHG_GAIN_VALUES and VERT_CHG_TABLE_FLAGS. Bits 0 to
// 3 below them match the index into codes, so a change word of 0x25 means gain code, coupling and
// gain values.
constexpr uint32_t kChangedOffset = 0x10, kChangedVoltsPerDiv = 0x20, kChangedAccessory = 0x40;

// Bits of the channels whose transforms the commit rewrites, and of the channels
// (0x10 after a position change) whose accumulation the time base resets; both
// live from one delivery to its commit, in the executor's task.
uint32_t transformMask = 0;
uint32_t accumulationMask = 0;
// Starts at a code that changeNoisiness returns on, so the first real policy can never be taken
// for a duplicate.
uint32_t lastPolicy = CALinitialized;
std::atomic<uint32_t> noiseChangersStarted{0};

void initialChannelValues(VertChannelRecord& r)
{
    r = VertChannelRecord{};
    r.externalAtten = 1.0f;
    r.offset = 0.0f;
    r.acqGain = 0.1f;
    r.gain = 0.1f;
}

// Fills the records during static construction, so that a getter called before rtlVertHookup sees
// an attenuation of 1 and gains of 0.1 instead of zeros. It has to stand after the records it
// writes, since objects in one source file are constructed in order of definition.
struct InitialRecords {
    InitialRecords()
    {
        for (auto& c : channels)
            initialChannelValues(c.record);
        for (auto& u : units.record.units)
            std::strcpy(u, "V");
    }
} initialRecords;

// Silent unless bit 0 of VertSliverDebug is set. The format may use at most one argument, a string
// that must stay valid until the message has been logged.
void trace(const char* format, const char* text = "")
{
    if (VertSliverDebug & 1)
        SYS_logMsg(format, reinterpret_cast<_Vx_usr_arg_t>(text));
}

void traceTurningOff() { trace("Turning off `meta_inProgress'.\n"); }

void sendProgressOff()
{
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendLong(meta_inProgress, static_cast<int32_t>(OFF));
    closeImmediateQ();
}

// Carries the channel number, which the plain functions given to ConsFuncObject have no way to
// receive.
class ChannelConsumer : public ConsFuncObjectInterface {
public:
    explicit ChannelConsumer(int32_t c) : channel(c) {}
    void execute() override
    {
        channels[channel].keep(channels[channel].record.changeWord);
        consumeVertSynchDataOfChannel(channel);
    }

private:
    int32_t channel;
};

// The event log stores calibration entries with phrase codes; the decoder writes
// them out through a CharBuf, the logger wants plain text.
void calLogConversion(const EveLogEvent* event, char* text, int size)
{
    // With no room the text is left untouched, not even terminated.
    if (size <= 0)
        return;
    CharBuf buffer(size, text);
    buffer.initialize();
    calMsgDecoder(event, &buffer);
}

void keepPositionsAndConsume()
{
    // Kept first, because consumePositionData sets the change word to zero when it is done.
    positions.keep(positions.record.changeWord);
    consumePositionData();
}

void keepUnitsAndConsume()
{
    units.keep(units.record.changeWord);
    consumeVertUnitsData();
}

void keepPolicyAndConsume()
{
    // This item is a single word without change bits, so nothing is added to seenChanges;
    // changeNoisiness finds repeats by comparing with lastPolicy.
    noisePolicy.keep(0);
    changeNoisiness();
}

// The list gets a pointer into kept, so kept must live as long as the list; the records passed
// here are all static.
template <typename Record>
void receive(int32_t identifier, KeptRecord<Record>& kept)
{
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, identifier, &kept.record, sizeof kept.record));
}

}  // namespace

int32_t VertSliverDebug = 0;

// Each record is reset and given its starting values before it is registered, so a delivery cannot
// be overwritten by them. Consumers of channels, positions and units share one priority, and the
// commit has a higher number because it must follow them.
void rtlVertHookup()
{
    noisePolicy.reset();
    receive(VERT_NOISE_POLICY_ITEM, noisePolicy);
    TheAcqConsFuncDataDispatcher.addConsFunc(POLICY_PRIORITY, VERT_NOISE_POLICY_ITEM,
                                             new ConsFuncObject(&keepPolicyAndConsume));
    units.reset();
    for (auto& u : units.record.units)
        std::strcpy(u, "V");
    receive(VERT_UNITS_ITEM, units);
    TheAcqConsFuncDataDispatcher.addConsFunc(CHANNEL_PRIORITY, VERT_UNITS_ITEM,
                                             new ConsFuncObject(&keepUnitsAndConsume));
    // One commit object for every item it follows: it runs once per delivery.
    int32_t commitIds[5];
    for (int32_t c = 0; c < 4; ++c) {
        // reset has zeroed the attenuation, and consumers divide by it, so the starting values go
        // in again right away.
        channels[c].reset();
        initialChannelValues(channels[c].record);
        receive(VERT_CHANNEL_ITEM + c, channels[c]);
        TheAcqConsFuncDataDispatcher.addConsFunc(CHANNEL_PRIORITY, VERT_CHANNEL_ITEM + c, new ChannelConsumer(c));
        commitIds[c] = VERT_CHANNEL_ITEM + c;
    }
    positions.reset();
    receive(VERT_POSITIONS_ITEM, positions);
    TheAcqConsFuncDataDispatcher.addConsFunc(CHANNEL_PRIORITY, VERT_POSITIONS_ITEM,
                                             new ConsFuncObject(&keepPositionsAndConsume));
    commitIds[4] = VERT_POSITIONS_ITEM;
    // Units and noise policy are not among the five items: their consumers touch neither the
    // transform mask nor the deferred list.
    TheAcqConsFuncDataDispatcher.addConsFunc(COMMIT_PRIORITY, commitIds, 5, new ConsFuncObject(&rtlVertCommit));
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->registerWithLogger(kCalLogClient, &calLogConversion);
    transformMask = accumulationMask = 0;
    lastPolicy = CALinitialized;
}

namespace {

// What the channel and position records asked while the compensation's steps owned
// the channels' stages: a table delivered then (the set-up it reset) would switch
// the stages under its measurements. Applied once the steps are over.
uint32_t heldChannelChanges[4];
// Bit n stands for channel n, as in the position record. Only the bits are held; the values stay
// in the receiving record, where a later delivery replaces them.
uint32_t heldPositionChanges;

bool compensationOwnsChannels() { return spcActivePhaseRegister() != nullptr; }

}  // namespace

// Applies one channel record in a fixed order: accessory, table settings, volts per division,
// offset, then the path refresh that builds on all of them. Hardware work is collected on
// vertDeferList and goes out with rtlVertCommit, so a caller outside the normal delivery must run
// the commit itself.
void consumeVertSynchDataOfChannel(int32_t channel)
{
    VertChannelRecord& r = channels[channel].record;
    if (compensationOwnsChannels()) {
        // Bits add up over several deliveries: 0x01 followed by 0x20 is held as 0x21 and later
        // applied once, with the newest values.
        heldChannelChanges[channel] |= r.changeWord;
        return;
    }
    // Takes the held bits and clears them in one step, so they are applied once. On a replay the
    // record's own word may already be cleared, and these bits alone drive the work.
    r.changeWord |= std::exchange(heldChannelChanges[channel], 0u);
    const uint32_t bit = 1u << channel;
    // Table applications and path refreshes see one accessory state.
    const bool locked = theProbeMonitor != nullptr;
    if (locked)
        monopolizeProbeCharacteristics();
    // The accessory comes before the settings, so that these are applied against the new accessory
    // and not against cached data of the old one.
    if (r.changeWord & kChangedAccessory) {
        vertInvalidateChannelCache(channel);
        if (contexts[channel] != nullptr)
            contexts[channel]->refreshAccessory();
    }
    accumulationMask |= bit;
    for (int i = 0; i < 4; ++i)
        if (r.changeWord & (1u << i)) {
            if (contexts[channel] != nullptr)
                contexts[channel]->applySetting(r.codes[i], &vertDeferList);
            if (VertSliverDebug & 1)
                SYS_logMsg("New table-driven setting: %d\n", static_cast<_Vx_usr_arg_t>(r.codes[i]));
        }
    if (r.changeWord & kChangedVoltsPerDiv) {
        transformMask |= bit;
        // The attenuation is divided out to get the scale at the channel's own input: 1 V per
        // division behind a factor of 10 asks for 0.1.
        requestVoltsPerDiv(channel, r.acqGain / r.externalAtten);
        rtlMapperHelper->publishChange(kTriggerChangeNotice);
        rtlMapperHelper->publishChange(kTriggerChangeNotice);
    }
    if (r.changeWord & kChangedOffset) {
        transformMask |= bit;
        // An offset of 2 behind an attenuation of 10 becomes 0.2. A value that is not a number, or
        // an attenuation that is zero, negative or tiny, gives offset 0 instead of an infinite or
        // undefined one.
        const float atten = r.externalAtten;
        const float offset =
            std::isnan(r.offset) || std::isnan(atten) || atten < 9.9e-11f ? 0.0f : r.offset / atten;
        setOffset(channel, &vertDeferList, offset);
    }
    // The mask grows over the delivery, so when channels 0 and 2 both changed, the second call
    // passes 0x5 and covers both.
    TheTimebase.resetAcqDataAccumulation(static_cast<int32_t>(accumulationMask));
    refreshPath(channel, &vertDeferList);
    if (locked)
        relinquishProbeCharacteristics();
}

// Sets the changed positions and refreshes their paths. The transforms wait for the commit, which
// finds the channels in transformMask.
void consumePositionData()
{
    VertPositionsRecord& r = positions.record;
    if (compensationOwnsChannels()) {
        heldPositionChanges |= r.changeWord;
        return;
    }
    r.changeWord |= std::exchange(heldPositionChanges, 0u);
    transformMask |= r.changeWord;
    accumulationMask |= 0x10;
    for (int32_t c = 3; c >= 0; --c)
        if (r.changeWord & (1u << c)) {
            setPosition(c, r.channel[c].acqPosition);
            refreshPath(c, &vertDeferList);
        }
    const int32_t answer = TheTimebase.resetAcqZizIR();
    // 0x10 was set above, so the mask is not zero here and the answer alone chooses: non-zero
    // resets the accumulation, zero goes to the display's reset.
    if (answer != 0 && accumulationMask != 0)
        TheTimebase.resetAcqDataAccumulation(static_cast<int32_t>(accumulationMask));
    else
        dsyAcqReset(answer);
    // vertApplyHeldChannelData can call this again without a new delivery, and old bits must not
    // be applied a second time.
    r.changeWord = 0;
}

// Bit n of the change word is channel n, the same layout as the accumulation mask, so the word is
// passed on as it is.
void consumeVertUnitsData() { TheTimebase.resetAcqDataAccumulation(static_cast<int32_t>(units.record.changeWord)); }

// Closes a delivery. The masks are cleared here, so bits set by one delivery do not leak into the
// next.
void rtlVertCommit()
{
    for (int32_t c = 3; c >= 0; --c)
        if (transformMask & (1u << c)) {
            vertUpdateInputTransform(c);
            vertUpdateDisplayTransform(c);
        }
    transformMask = accumulationMask = 0;
    trace("Flushing Vertical HW.\n");
    raxConsumeDeferredList(&vertDeferList);
}

// To be called once the compensation's steps are over; before that, the consumers would only hold
// the bits again. No delivery triggers the commit in this case, so it is run here, once for
// everything that was held.
void vertApplyHeldChannelData()
{
    bool held = heldPositionChanges != 0;
    for (int32_t c = 3; c >= 0; --c)
        if (heldChannelChanges[c] != 0) {
            held = true;
            consumeVertSynchDataOfChannel(c);
        }
    if (heldPositionChanges != 0)
        consumePositionData();
    if (held)
        rtlVertCommit();
}

NoiseChanger::NoiseChanger() : Spawnable("VolumeCtl", 1) {}

// Runs in its own task, so the consumer that started it does not wait for the upload. The progress
// flag is turned off last, when the upload call has returned.
void NoiseChanger::run()
{
    vertUploadTables();
    traceTurningOff();
    sendProgressOff();
}

// The starting code is ignored, ON selects the noisy policy and any other code the normal one.
void changeNoisiness()
{
    const uint32_t code = noisePolicy.record;
    if (code == CALinitialized)
        return;
    // Set before the checks below, so a command that arrives during calibration still changes the
    // policy. Only the upload is skipped, and as lastPolicy stays as it was, repeating the command
    // later is not taken for a duplicate.
    noisyGainPolicy = code == ON ? 1 : 0;
    const char* name = code == ON ? "Noisy" : "Normal";
    if (VertChannelContext::ignoreSetups) {
        trace("%s gain policy command ignored during cal.\n", name);
        return;
    }
    if (code == lastPolicy) {
        trace("Duplicate %s gain policy ignored.\n", name);
        // No task is started for a duplicate, so the progress flag has to be turned off here.
        traceTurningOff();
        sendProgressOff();
        return;
    }
    trace("New nosiness policy: %s.\n", name);
    lastPolicy = code;
    noiseChangersStarted.fetch_add(1);
    (new NoiseChanger)->start(128, 8080);
}

uint32_t vertNoiseChangersStarted() { return noiseChangersStarted.load(); }

float getChannelAcqScale(int32_t channel) { return channels[channel].record.acqGain; }
float getChannelExternAtten(int32_t channel) { return channels[channel].record.externalAtten; }

// Reads the receiving records and not the kept copies, so the commit works with the values just
// delivered.
VertTransformInputs vertTransformInputs(int32_t channel)
{
    const VertChannelRecord& r = channels[channel].record;
    VertTransformInputs in{};
    in.acqVoltsPerDiv = r.acqGain;
    in.displayVoltsPerDiv = r.gain;
    in.offset = r.offset;
    in.acqPosition = positions.record.channel[channel].acqPosition;
    in.displayPosition = positions.record.channel[channel].position;
    std::memcpy(in.units, units.record.units[channel], sizeof in.units);
    // Forces an end to the string even if the delivered one filled its whole field.
    in.units[sizeof in.units - 1] = 0;
    return in;
}

// These readers return copies made under the lock, so a caller in another task never sees a
// half-written record.
VertReceived<VertChannelRecord> vertChannelReceived(int32_t channel) { return channels[channel].read(); }
VertReceived<VertPositionsRecord> vertPositionsReceived() { return positions.read(); }
VertReceived<VertUnitsRecord> vertUnitsReceived() { return units.read(); }
// There is no kept record for this item: the strings come from the probe monitor. Without a
// monitor the result is all zeros, and seenChanges stays zero in either case.
VertReceived<VertProbeSettingsRecord> vertProbeSettingsReceived()
{
    VertReceived<VertProbeSettingsRecord> r{};
    if (theProbeMonitor == nullptr)
        return r;
    for (int32_t c = 0; c < 4; ++c)
        std::memcpy(r.record.settings[c], theProbeMonitor->recalledSettings(c), sizeof r.record.settings[c]);
    r.deliveries = theProbeMonitor->settingsDeliveries();
    return r;
}
VertReceived<uint32_t> vertNoisePolicyReceived() { return noisePolicy.read(); }

// Prints the kept copies, so it shows what was last delivered, not what is still held back from
// the hardware. Channels are numbered from 1 here and from 0 in the code.
void showVertChannels()
{
    for (int32_t c = 0; c < 4; ++c) {
        const VertReceived<VertChannelRecord> r = vertChannelReceived(c);
        std::printf("ch%d: codes %02x %02x %02x %02x atten %g offset %g acqGain %g gain %g "
                    "(%u deliveries, changes seen %#x)\n",
                    static_cast<int>(c + 1), r.record.codes[0], r.record.codes[1], r.record.codes[2],
                    r.record.codes[3], static_cast<double>(r.record.externalAtten),
                    static_cast<double>(r.record.offset), static_cast<double>(r.record.acqGain),
                    static_cast<double>(r.record.gain), static_cast<unsigned>(r.deliveries),
                    static_cast<unsigned>(r.seenChanges));
    }
    std::fflush(stdout);
}

// The command's consumer starts the calibration task; it runs ahead of the
// vertical updates (priority 4).
void rtlSpcHookup() { acqReceiveInto(0x420000, RTL_RESET_ACQ, spcCommand, &doSPCCommand, 4); }

VertReceivedWord keepSpcCommandWord()
{
    keepSpcCommand();
    return spcCommand.read();
}

VertReceivedWord spcCommandReceived() { return spcCommand.read(); }
// Zero deliveries tells a missing monitor, or one that has had no command yet, apart from a
// delivered command whose value is 0.
VertReceivedWord probeWelcomeReceived()
{
    if (theProbeMonitor == nullptr)
        return VertReceivedWord{0, 0};
    return VertReceivedWord{static_cast<uint32_t>(theProbeMonitor->deliveredCommands()),
                            theProbeMonitor->commandDeliveries()};
}

// All four words are fetched before the first is printed, which keeps them close together in time;
// each is still read on its own.
void showVertCalWords()
{
    const struct {
        const char* name;
        VertReceivedWord word;
    } rows[] = {{"spc command  ", spcCommandReceived()},
                {"cal status   ", calStatusReceived()},
                {"cold start   ", coldstartReceived()},
                {"probe welcome", probeWelcomeReceived()}};
    for (const auto& r : rows)
        std::printf("%s = %#x (%u deliveries)\n", r.name, static_cast<unsigned>(r.word.value),
                    static_cast<unsigned>(r.word.deliveries));
}

SHELL_FUNC(showVertCalWords);
SHELL_FUNC(showVertChannels);
