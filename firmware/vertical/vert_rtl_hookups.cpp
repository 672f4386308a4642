#include "vertical/vert_rtl_hookups.h"

#include <atomic>
#include <cstdio>

#include "mapper/acq_rtl_data.h"
#include "shellSym.h"

namespace {

constexpr SchedPriority UPDATE_PRIORITY = 5;

// A receiving record and what the consumer function kept of it. The record is
// written by the net manager's copy; the kept value by the pass, read elsewhere.
struct KeptWord {
    uint32_t record = 0;
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> deliveries{0};

    void keep()
    {
        value.store(record);
        deliveries.fetch_add(1);
    }
    VertReceivedWord read() const { return VertReceivedWord{value.load(), deliveries.load()}; }
};

KeptWord spcCommand, calStatus, coldstart, probeWelcome;

void keepSpcCommand() { spcCommand.keep(); }
void keepCalStatus() { calStatus.keep(); }
void keepColdstart() { coldstart.keep(); }
void keepProbeWelcome() { probeWelcome.keep(); }

void receiveInto(int32_t identifier, KeptWord& word, ConsFuncObject::Function keep)
{
    word.record = 0;
    word.value.store(0);
    word.deliveries.store(0);
    TheAcqRtlDataList.addRtlData(*new AcqRtlData(RTL_RESET_ASYNC, identifier, &word.record, sizeof word.record));
    TheAcqConsFuncDataDispatcher.addConsFunc(UPDATE_PRIORITY, identifier, new ConsFuncObject(keep));
}

}  // namespace

void rtlVertHookup() {}

void rtlSpcHookup() { receiveInto(0x420000, spcCommand, &keepSpcCommand); }

void calStatusMonitorHookup()
{
    receiveInto(0x420001, calStatus, &keepCalStatus);
    receiveInto(0x420003, coldstart, &keepColdstart);
}

void probeMonitorHookup() { receiveInto(0x400200, probeWelcome, &keepProbeWelcome); }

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
