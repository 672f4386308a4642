#include "vertical/vert_rtl_hookups.h"

#include <cstdio>
#include <mutex>

#include "mapper/acq_kept_record.h"
#include "shellSym.h"
#include "vertical/probe_monitor.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;

AcqKeptRecord<uint32_t> spcCommand, calStatus, coldstart, probeWelcome;

void keepSpcCommand() { spcCommand.keep(); }
void keepCalStatus() { calStatus.keep(); }
void keepColdstart() { coldstart.keep(); }
void keepProbeWelcome() { probeWelcome.keep(); }

void receiveInto(int32_t identifier, AcqKeptRecord<uint32_t>& word, ConsFuncObject::Function keep)
{
    acqReceiveInto(identifier, RTL_RESET_ASYNC, word, keep, UPDATE_PRIORITY);
}

// A record of the vertical items: the receiving copy the net manager writes, and
// what the pass kept of it, with every change bit seen since start ORed together.
template <typename Record>
struct KeptRecord {
    Record record{};
    std::mutex lock;
    Record kept{};
    uint32_t deliveries = 0;
    uint32_t seenChanges = 0;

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
KeptRecord<VertProbeSettingsRecord> probeSettings;
KeptRecord<uint32_t> noisePolicy;

template <int N>
void keepChannel()
{
    channels[N].keep(channels[N].record.changeWord);
}
void keepPositions() { positions.keep(positions.record.changeWord); }
void keepUnits() { units.keep(units.record.changeWord); }
void keepProbeSettings() { probeSettings.keep(0); }
void keepNoisePolicy() { noisePolicy.keep(0); }

template <typename Record>
void receive(int32_t identifier, KeptRecord<Record>& kept, ConsFuncObject::Function keep)
{
    kept.reset();
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, identifier, &kept.record, sizeof kept.record));
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, identifier, new ConsFuncObject(keep));
}

}  // namespace

void rtlVertHookup()
{
    const ConsFuncObject::Function keepers[4] = {&keepChannel<0>, &keepChannel<1>, &keepChannel<2>,
                                                 &keepChannel<3>};
    for (int32_t c = 0; c < 4; ++c)
        receive(VERT_CHANNEL_ITEM + c, channels[c], keepers[c]);
    receive(VERT_POSITIONS_ITEM, positions, &keepPositions);
    receive(VERT_PROBE_SETTINGS_ITEM, probeSettings, &keepProbeSettings);
    receive(VERT_UNITS_ITEM, units, &keepUnits);
    receive(VERT_NOISE_POLICY_ITEM, noisePolicy, &keepNoisePolicy);
}

VertReceived<VertChannelRecord> vertChannelReceived(int32_t channel) { return channels[channel].read(); }
VertReceived<VertPositionsRecord> vertPositionsReceived() { return positions.read(); }
VertReceived<VertUnitsRecord> vertUnitsReceived() { return units.read(); }
VertReceived<VertProbeSettingsRecord> vertProbeSettingsReceived() { return probeSettings.read(); }
VertReceived<uint32_t> vertNoisePolicyReceived() { return noisePolicy.read(); }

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

void rtlSpcHookup() { receiveInto(0x420000, spcCommand, &keepSpcCommand); }

void calStatusMonitorHookup()
{
    receiveInto(0x420001, calStatus, &keepCalStatus);
    receiveInto(0x420003, coldstart, &keepColdstart);
}

void probeMonitorHookup()
{
    if (!theProbeMonitor)
        theProbeMonitor = new ProbeMonitor;
    receiveInto(0x400200, probeWelcome, &keepProbeWelcome);
}

void calStatusMonitorStartup() {}
void rtlVertOverdriveStartup() {}

VertReceivedWord spcCommandReceived() { return spcCommand.read(); }
VertReceivedWord calStatusReceived() { return calStatus.read(); }
VertReceivedWord coldstartReceived() { return coldstart.read(); }
VertReceivedWord probeWelcomeReceived() { return probeWelcome.read(); }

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
