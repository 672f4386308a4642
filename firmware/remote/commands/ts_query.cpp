#include "remote/commands/ts_query.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "acquisition/horizontal/time_stamp.h"
#include "hostlink/gpib/gpib_actions.h"
#include "paramdb/values/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "tickLib.h"
#include "remote/commands/horizontal_ids.h"
#include "remote/parser/arguments/async_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

namespace {

using namespace horizontalIds;

constexpr const char* kNotAvailable = "timestamp not available";
constexpr int kTextSize = 64;
constexpr unsigned kFractionDigits = 12;
// How long a channel waits for the executor's results after its query started.
constexpr auto kResultsWait = std::chrono::seconds(10);
// How long an all-frames query waits for the executor to end it, in seconds.
constexpr int32_t kReleaseWaitSeconds = 10;

constexpr uint32_t kWaveforms[] = {WFMch1, WFMch2,   WFMch3,   WFMch4,   WFMmath1, WFMmath2,
                                   WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3,  WFMref4};
constexpr int32_t kWaveformCount = 12;

// The saved context of the running query. Every channel can ask, so the asking
// channel holds queryLock for its whole query; the results function, which runs
// while that channel waits, reaches the context under stateLock.
std::mutex queryLock;
std::mutex stateLock;
std::condition_variable resultsArrived;
bool waiting = false;
bool answered = false;

DTOListSrun* tsQueryOutputlist = nullptr;
ParseStatusSrun tsQueryStatus;
CPSrun* tsCp = nullptr;
GenericDriverSrun* tsDriver = nullptr;
DTOListSrun* tsInputlist = nullptr;
DTOListSrun* tsOutputlist = nullptr;
HeaderSrun tsHeader;
WfmFacade* tsQueryPtrResultPtr = nullptr;
int32_t tsFirstFrame = 0;
int32_t tsLastFrame = 0;
int32_t tsOffset = 0;
BoolSrun tsAvailable = TrueSrun;

enum class Kind { Selected, Ref, Frame, All, Delta, Between };

uint32_t kindEnumerator(Kind kind)
{
    switch (kind) {
    case Kind::Selected: return TREVANISHTSselected;
    case Kind::Ref: return TREVANISHTSref;
    case Kind::Frame: return TREVANISHTSframe;
    case Kind::All: return TREVANISHTSall;
    case Kind::Delta: return TREVANISHTSdelta;
    case Kind::Between: return TREVANISHTSbetween;
    }
    return TREVANISHTSframe;
}

int32_t indexOfEnumerator(uint32_t waveform)
{
    for (int32_t i = 0; i < kWaveformCount; ++i)
        if (kWaveforms[i] == waveform)
            return i;
    SYS_ASSERT(!"time-stamp query: not a waveform");
    return 0;
}

// The waveform keyword of the header: CH n is n-1, MATH n n+3, REF n n+7.
int32_t waveformIndex(HeaderSrun* header, int keyword)
{
    const KeywordSrun* word = header->keyword(keyword);
    SYS_ASSERT(word != nullptr);
    const int32_t n = gpibComputeElement(header, keyword, GpibSuffixIsElement);
    const char* text = word->text();
    if (std::strncmp(text, "CH", 2) == 0)
        return n - 1;
    if (std::strncmp(text, "MATH", 4) == 0)
        return n + 3;
    SYS_ASSERT(std::strncmp(text, "REF", 3) == 0);
    return n + 7;
}

bool waveformOn(int32_t index) { return gpibGetEnumerator(wfmMgr_activationState, index) == 1; }

void holdSet(uint32_t parameter, NrfDTO* value, GenericDriverSrun* driver)
{
    gpibSet(parameter, value, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
}

void holdNumber(uint32_t parameter, int64_t value, GenericDriverSrun* driver)
{
    NrfDTO number;
    number.setLongLongValue(value);
    holdSet(parameter, &number, driver);
}

NrfDTO* frameArgument(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    NrfDTO* number = argument != nullptr ? argument->asNrfDTO() : nullptr;
    SYS_ASSERT(number != nullptr);
    return number;
}

// Sets the frame argument lowered by one, then gives it back its value.
void holdFrameLowered(uint32_t parameter, NrfDTO* frame, GenericDriverSrun* driver)
{
    double value = 0.0;
    frame->getDoubleValue(value);
    frame->setDoubleValue(value - 1.0);
    holdSet(parameter, frame, driver);
    frame->setDoubleValue(value);
}

void writeAllFramesResponse(ParseStatusSrun& status)
{
    auto* lines = new AsyncDTO(
        tsCp,
        [](CPSrun* processor, DriverSrun* driver, ParseStatusSrun& s, intptr_t a0, intptr_t a1, intptr_t a2,
           intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
            trevanishFormatter(processor, driver, s, reinterpret_cast<int32_t*>(a0), reinterpret_cast<int32_t*>(a1),
                               reinterpret_cast<int32_t*>(a2), reinterpret_cast<BoolSrun*>(a3));
        },
        4, &tsFirstFrame, &tsLastFrame, &tsOffset, &tsAvailable);
    lines->makeDynamic();
    tsQueryOutputlist->add(lines, status);
    SYS_ASSERT(status.isSuccess());
    tsCp->answerSent = 1;
    tsHeader.setAbsolute(TrueSrun);
    tsCp->outputHeaderAndParameters(&tsHeader, tsInputlist, tsQueryOutputlist, tsDriver, status, FalseSrun);
    SYS_ASSERT(status.isSuccess());
}

void addText(DTOListSrun* responses, const char* text, ParseStatusSrun& status)
{
    auto* answer = new StringBufDTO(text, static_cast<int>(std::strlen(text)));
    answer->makeDynamic();
    responses->add(answer, status);
}

// One query: the context, the source's state, the batched settings, then the
// executor's query as a transaction of its own and the wait for its results.
void runQuery(Kind kind, CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
              GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status, int keyword)
{
    gpibNoteChannel(processor, driver);
    status.setSuccess();
    std::unique_lock<std::mutex> query(queryLock);
    {
        std::lock_guard<std::mutex> state(stateLock);
        tsQueryOutputlist = responses;
        tsQueryStatus = status;
        if (kind == Kind::All) {
            tsCp = processor;
            tsDriver = driver;
            tsInputlist = arguments;
            tsOutputlist = responses;
            tsHeader.cloneOf(*header);
        }
        answered = false;
    }

    const int32_t source = kind == Kind::Ref ? indexOfEnumerator(gpibGetEnumerator(trevanish_refWfm, -1))
                                              : waveformIndex(header, keyword);
    bool active = waveformOn(source);
    if (active && kind == Kind::Delta)
        active = waveformOn(indexOfEnumerator(gpibGetEnumerator(trevanish_refWfm, -1)));

    if (!active) {
        if (kind != Kind::All) {
            gpibTrevanishTSWfmNotActive(responses, status);
            return;
        }
        double f1 = 0.0, f2 = 0.0;
        frameArgument(arguments, 0)->getDoubleValue(f1);
        frameArgument(arguments, 1)->getDoubleValue(f2);
        std::lock_guard<std::mutex> state(stateLock);
        tsFirstFrame = static_cast<int32_t>(f1);
        tsLastFrame = std::max(static_cast<int32_t>(f1), static_cast<int32_t>(f2));
        tsAvailable = FalseSrun;
        ParseStatusSrun written = tsQueryStatus;
        writeAllFramesResponse(written);
        return;
    }

    holdNumber(trevanish_tsQueryType, kindEnumerator(kind), driver);
    holdNumber(trevanish_tsQuerySrc, kWaveforms[source], driver);
    if (kind == Kind::Frame) {
        if (arguments != nullptr && arguments->count() > 0) {
            holdFrameLowered(trevanish_tsQueryStart, frameArgument(arguments, 0), driver);
            holdFrameLowered(trevanish_tsQueryStop, frameArgument(arguments, 0), driver);
        } else {
            holdNumber(trevanish_tsQueryStart, 0, driver);
            holdNumber(trevanish_tsQueryStop, 0, driver);
        }
    } else if (kind == Kind::Between) {
        holdFrameLowered(trevanish_tsQueryStart, frameArgument(arguments, 0), driver);
        holdFrameLowered(trevanish_tsQueryStop, frameArgument(arguments, 1), driver);
    } else if (kind == Kind::All) {
        holdSet(trevanish_tsQueryStart, frameArgument(arguments, 0), driver);
        holdSet(trevanish_tsQueryStop, frameArgument(arguments, 1), driver);
    }

    std::unique_lock<std::mutex> state(stateLock);
    waiting = true;
    state.unlock();
    NrfDTO start;
    start.setLongLongValue(TREVANISHTSquery);
    const bool sent = gpibSet(saveRecallWfm_mode, &start, driver, -1, GpibTerminatingSet, GpibLookAhead) == 0;
    state.lock();
    if (sent)
        resultsArrived.wait_for(state, kResultsWait, [] { return answered; });
    waiting = false;
    const bool allAnswered = sent && answered && kind == Kind::All;
    state.unlock();
    // An all-frames answer keeps the frames' read until the executor has seen it
    // written and ended the query: the next query's start must find it ended, or
    // setting the same mode again would start nothing.
    const int32_t limit = kReleaseWaitSeconds * sysClkRateGet();
    for (int32_t waited = 0; allAnswered && waited < limit &&
                             static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_mode, -1)) == TREVANISHTSquery;
         ++waited)
        SYS_taskDelay(1);
}

}  // namespace

void gpibTrevanishTSWfmNotActive(DTOListSrun* responses, ParseStatusSrun& status)
{
    addText(responses, kNotAvailable, status);
}

void sendTSQueryResults(int32_t type, int32_t gmtSeconds, double fraction, WfmFacade* facade, int32_t start,
                        int32_t stop)
{
    std::lock_guard<std::mutex> state(stateLock);
    if (!waiting || answered)
        return;
    const int16_t bias = dbDirty != nullptr ? dbDirty->getShort(realDateTime_timeZone, dbErrorSilent, 0) : 0;
    tsOffset = -60 * static_cast<int32_t>(bias);
    if (static_cast<uint32_t>(type) == TREVANISHTSall) {
        tsFirstFrame = std::min(start, stop) - 1;
        tsLastFrame = std::max(start, stop) - 1;
        tsQueryPtrResultPtr = facade;
        tsAvailable = TrueSrun;
        ParseStatusSrun written = tsQueryStatus;
        writeAllFramesResponse(written);
    } else {
        char text[kTextSize];
        const TimeStamp stamp{gmtSeconds, fraction};
        const uint32_t kind = static_cast<uint32_t>(type);
        if (kind == TREVANISHTSdelta || kind == TREVANISHTSbetween) {
            convertTimeStampDeltaToASCII(text, &stamp, 0, kFractionDigits);
        } else {
            TimeStamp local{};
            calcTtimeStampGmtToLocal(&stamp, &local, tsOffset);
            convertTimeStampAbsToASCII(text, &local, kFractionDigits);
        }
        ParseStatusSrun added = tsQueryStatus;
        addText(tsQueryOutputlist, text, added);
        SYS_ASSERT(added.isSuccess());
    }
    answered = true;
    resultsArrived.notify_all();
}

void sendTSQueryResultsByHandle(int32_t type, int32_t gmtSeconds, double fraction, int32_t facadeHandle,
                                int32_t start, int32_t stop)
{
    sendTSQueryResults(type, gmtSeconds, fraction, wfmHandleLookup(facadeHandle), start, stop);
}

void trevanishFormatter(CPSrun*, DriverSrun* driver, ParseStatusSrun&, int32_t* first, int32_t* last,
                        int32_t* offset, BoolSrun* available)
{
    SYS_ASSERT(*available == FalseSrun || tsQueryPtrResultPtr != nullptr);
    for (int32_t i = *first; i <= *last; ++i) {
        char text[kTextSize];
        char line[2 * kTextSize];
        int length = 0;
        if (*available == TrueSrun) {
            const auto frame = static_cast<uint32_t>(i);
            const TimeStamp stamp{tsQueryPtrResultPtr->getTimeStampGmtSeconds(frame, 0) + *offset,
                                  tsQueryPtrResultPtr->getTimeStampFractionalSeconds(frame, 0)};
            convertTimeStampAbsToASCII(text, &stamp, kFractionDigits);
            length = std::snprintf(line, sizeof line, "\"%d: %s\"%s", static_cast<int>(i + 1), text,
                                   i < *last ? "," : "");
        } else {
            length = std::snprintf(line, sizeof line, "\"%d: %s\"%s", static_cast<int>(i), kNotAvailable,
                                   i < *last ? "," : "");
        }
        driver->putBufCopy(line, length);
    }
}

void gpibTrevanishSelTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    runQuery(Kind::Selected, processor, arguments, responses, driver, header, status, 4);
}

void gpibTrevanishRefTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    runQuery(Kind::Ref, processor, arguments, responses, driver, header, status, -1);
}

void gpibTrevanishFrameTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                               GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    // :HORizontal:TIMEStamp:<wfm>? names its waveform in keyword 2 and asks for frame 1.
    const int keyword = header->numKeywords() == 3 ? 2 : 4;
    runQuery(Kind::Frame, processor, keyword == 2 ? nullptr : arguments, responses, driver, header, status, keyword);
}

void gpibTrevanishAllTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    runQuery(Kind::All, processor, arguments, responses, driver, header, status, 4);
}

void gpibTrevanishDeltaTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                               GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    runQuery(Kind::Delta, processor, arguments, responses, driver, header, status, 4);
}

void gpibTrevanishBetweenTSQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                                 GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    runQuery(Kind::Between, processor, arguments, responses, driver, header, status, 4);
}
