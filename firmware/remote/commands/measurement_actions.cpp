/*
 * Carries out the measurement commands: it starts an immediate measurement and waits for it, reads
 * values and statistics, and sets sources, edges, mid levels, gating and the statistics mode.
 * formOf turns the header's second keyword into an element, and the last keyword's suffix picks
 * the first or second of a pair of parameters. Element 0 is the immediate measurement, so the
 * suffix of MEAS<x> is used unshifted. A value is read together with a qualifier, which the table
 * turns into an event for the channel.
 */
#include "remote/commands/measurement_actions.h"

#include <cstring>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "remote/commands/measurement_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "tickLib.h"

// Searched from the top by qualifier, so the rows need no order, as the 14 near the end shows;
// each qualifier appears once. The event cannot be computed from the qualifier: 10 gives 546, 11
// gives 548 and 13 gives 547. A new row needs kGpibMeasQualifierRows raised with it.
const GpibMeasQualifier CvxGpibMeasQualifiers[kGpibMeasQualifierRows] = {
    {4, 540},   {5, 541},   {6, 542},   {7, 543},   {8, 544},   {9, 545},   {10, 546},  {11, 548},
    {12, 549},  {13, 547},  {15, 2200}, {16, 2201}, {17, 2202}, {18, 2203}, {19, 2204}, {20, 2205},
    {21, 2206}, {22, 2207}, {23, 2208}, {24, 2209}, {25, 2210}, {26, 2211}, {27, 2212}, {28, 2213},
    {29, 2214}, {30, 2215}, {31, 2216}, {32, 2217}, {33, 2218}, {34, 2219}, {35, 2220}, {36, 2221},
    {37, 2222}, {38, 2223}, {39, 2226}, {14, 2225}, {40, 2228}, {41, 2229}, {42, 2227}, {43, 2230},
};

namespace {

using namespace measurementIds;

constexpr int32_t kEventInvalidEnumeration = 141;
constexpr int32_t kEventNoStatistics = 2231;
// Answered in place of a statistic when there is none to give.
constexpr double kNoValue = 9.9E37;
constexpr int32_t kImmedWaitSeconds = 90;   // beyond the executor's own read time-out

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// Compares only as many characters as the prefix has, so IMM fits a longer keyword too. Case
// counts, which is why the prefixes are in capitals. A missing keyword matches nothing.
bool startsWith(const KeywordSrun* keyword, const char* prefix)
{
    return keyword != nullptr && std::strncmp(keyword->text(), prefix, std::strlen(prefix)) == 0;
}

// Which measurement a header addresses: keyword 1 is IMMed, MEAS<x> or (the All
// form) REFLevel.
struct Form {
    MeasCmdIsImmed immed;
    MeasCmdElemOrArray array;
    int32_t element;   // 0, x, or -1 for the All form
};

// MEAS3 gives element 3, IMMed element 0 and REFLevel element -1 with the array mark. A second
// keyword that starts with neither IMM nor REFL is taken as MEAS<x>.
Form formOf(const HeaderSrun* header)
{
    const KeywordSrun* second = header->keyword(1);
    if (startsWith(second, "IMM"))
        return {MeasCmdImmed, MeasCmdElement, 0};
    if (startsWith(second, "REFL"))
        return {MeasCmdImmed, MeasCmdArray, -1};
    return {MeasCmdSlot, MeasCmdElement, header->suffix(1)};
}

// The suffix of the header's last keyword (SOUrce<n>, EDGE<n>, MID<n>).
int32_t lastSuffix(const HeaderSrun* header) { return header->suffix(header->numKeywords() - 1); }

// For a value already in hand; answerResult instead lets gpibGet fill the answer it sends.
void answerNumber(DTOListSrun* responses, double value, ParseStatusSrun& status)
{
    auto* answer = new NrfDTO(value, EngineeringOutputSrun);
    answer->makeDynamic();
    responses->add(answer, status);
}

void answerResult(DTOListSrun* responses, uint32_t parameter, int32_t element, ParseStatusSrun& status)
{
    auto* answer = new NrfDTO();
    answer->setOutputFormat(EngineeringOutputSrun);
    answer->makeDynamic();
    gpibGet(parameter, answer, element);
    responses->add(answer, status);
}

// out starts at 0.0, which is the result if getDoubleValue does not write it.
double readReal(uint32_t parameter, int32_t element)
{
    NrfDTO value;
    gpibGet(parameter, &value, element);
    double out = 0.0;
    value.getDoubleValue(out);
    return out;
}

// The mid level parameter of a row: MID1 or MID2, absolute or percent, one
// measurement or (set of the All form) all of them.
uint32_t midParameter(const HeaderSrun* header, bool allForm)
{
    // The unit stands just before MID<n>, as the last keyword but one. Anything that does not
    // start with PERC counts as absolute.
    const bool percent = startsWith(header->keyword(header->numKeywords() - 2), "PERC");
    const bool second = lastSuffix(header) == 2;
    if (allForm)
        return percent ? (second ? measMgr_mid2RefPercentAll : measMgr_midRefPercentAll)
                       : (second ? measMgr_mid2RefAbsoluteAll : measMgr_midRefAbsoluteAll);
    return percent ? (second ? measMgr_mid2RefPercent : measMgr_midRefPercent)
                   : (second ? measMgr_mid2RefAbsolute : measMgr_midRefAbsolute);
}

}  // namespace

// 0 means there is nothing to report. Qualifier 1 and a qualifier without a row both end there: 13
// gives 547, while 3 gives 0.
int32_t gpibMeasQualifierEvent(int32_t qualifier)
{
    if (qualifier == 1)
        return 0;
    for (const GpibMeasQualifier& row : CvxGpibMeasQualifiers)
        if (row.qualifier == qualifier)
            return row.event;
    return 0;
}

// Notes the channel itself, so it does not rely on the caller having done so.
void gpibMeasReportQualifier(int32_t qualifier, CPSrun* processor, GenericDriverSrun* driver)
{
    const int32_t event = gpibMeasQualifierEvent(qualifier);
    if (event == 0)
        return;
    gpibNoteChannel(processor, driver);
    gpibReportChannelEvent(driver, event, nullptr);
}

// Value and qualifier are separate reads, and an update between them could pair a new value with
// an old qualifier. So the value is read between two qualifier reads and taken once these agree.
// If the qualifier reads 1, 4 and 4, the second try ends the loop with the second value and 4,
// provided that many tries are allowed.
GpibMeasResult gpibMeasReadResult(const std::function<int32_t()>& readQualifier,
                                  const std::function<double()>& readValue)
{
    GpibMeasResult result{0.0, readQualifier(), 0};
    // A run time that publishes faster than the reads could keep an unbounded loop
    // going for ever: after the last try the value goes out with the qualifier read after it.
    while (result.tries < kGpibMeasValueTries) {
        ++result.tries;
        // The qualifier read after one value serves as the one before the next, so a further try
        // costs a single extra qualifier read.
        const int32_t before = result.qualifier;
        result.value = readValue();
        result.qualifier = readQualifier();
        if (result.qualifier == before)
            break;
    }
    return result;
}

void measTakeImmedMeas(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    // The pending settings of the immediate measurement go first; the measurement
    // is taken in the transaction of the start alone, which the channel waits for.
    gpibSetNumber(measMgr_doImmedMeas, START, driver, -1, GpibTerminatingSet, GpibLookAhead);
    // The math executor takes it once the transaction is applied and publishes
    // value, qualifier and DONE in one update: until DONE the value is the last
    // measurement's. A measurement without data times out in the executor, which
    // publishes that result too; the bound only keeps a lost one from hanging the
    // channel.
    const int32_t limit = kImmedWaitSeconds * sysClkRateGet();
    // One poll per tick, with the limit in ticks as well: at 60 ticks a second, 90 seconds allow
    // 5400 polls.
    for (int32_t waited = 0;
         waited < limit && static_cast<uint32_t>(gpibGetNumber(measMgr_doImmedMeas, -1)) == START; ++waited)
        SYS_taskDelay(1);
    gpibSimpleGet(processor, arguments, responses, driver, header, status, measMgr_value, 0, GpibIndexIsElement);
    // Plain reads are enough here, without gpibMeasReadResult, because value and qualifier were
    // published together with DONE.
    gpibMeasReportQualifier(static_cast<int32_t>(gpibGetNumber(measMgr_errorState, 0)), processor, driver);
    status.setSuccess();
}

void measGetMeasValue(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    // For IMMed this is 0, so the query answers the last immediate measurement without starting a
    // new one.
    const int32_t element = formOf(header).element;
    const GpibMeasResult result = gpibMeasReadResult(
        [element] { return static_cast<int32_t>(gpibGetNumber(measMgr_errorState, element)); },
        [element] { return readReal(measMgr_value, element); });
    gpibMeasReportQualifier(result.qualifier, processor, driver);
    answerNumber(responses, result.value, status);
    status.setSuccess();
}

void gpibMeasGetStatistic(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int32_t element = formOf(header).element;
    const KeywordSrun* last = header->keyword(header->numKeywords() - 1);
    // The standard deviation is the fallback: a last keyword that fits none of the four prefixes
    // reads it.
    uint32_t statistic = measMgr_stdDev;
    if (startsWith(last, "COUN"))
        statistic = measMgr_count;
    else if (startsWith(last, "MAX"))
        statistic = measMgr_max;
    else if (startsWith(last, "MEAN"))
        statistic = measMgr_mean;
    else if (startsWith(last, "MIN"))
        statistic = measMgr_min;
    // It is enough that either the statistics or this measurement's display is off. The query
    // still succeeds, with event 2231 and 9.9E37, so the peer has a number to read.
    if (gpibGetEnumerator(measMgr_statisticMode) == OFF || gpibGetEnumerator(measMgr_displayState, element) == OFF) {
        gpibReportChannelEvent(driver, kEventNoStatistics, nullptr);
        answerNumber(responses, kNoValue, status);
        status.setSuccess();
        return;
    }
    answerResult(responses, statistic, element, status);
    status.setSuccess();
}

void gpibMeasStateSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    BoolDTO* on = argumentAt(arguments, 0)->asBoolDTO();
    SYS_ASSERT(on != nullptr);
    // Switching a measurement on queues the overall display state ahead of it. Switching one off
    // leaves that state alone, so the other measurements are not affected.
    if (on->isTrue())
        gpibSetNumber(measMgr_allDisplayState, GPIBon, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetNumber(measMgr_displayState, on->isTrue() ? ON : OFF, driver, formOf(header).element, GpibTerminatingSet,
                  GpibLookAhead);
    status.setSuccess();
}

void measSetSource(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    const bool second = lastSuffix(header) == 2;
    // Only the first source can be the histogram. The refusal comes before any write, so the
    // second source keeps its setting.
    if (second && keyword->isMatch("HISTOGRAM")) {
        status.setError(kEventInvalidEnumeration, "Invalid Enumeration", nullptr);
        return;
    }
    // The suffix of SOUrce picks the parameter and the measurement picks the element: MEAS2 with
    // SOUrce2 writes element 2 of measMgr_source2.
    gpibSetEnum(processor, arguments, driver, header, status, second ? measMgr_source2 : measMgr_source1,
                formOf(header).element, GpibIndexIsElement, GpibTerminatingSet, GpibLookAhead);
}

void measGetSource(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetEnum(processor, arguments, responses, driver, header, status,
                lastSuffix(header) == 2 ? measMgr_source2 : measMgr_source1, formOf(header).element,
                GpibIndexIsElement);
}

void measSetDelayEdge(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    // Unlike a source, an edge only joins the batch and does not end it.
    gpibSetEnum(processor, arguments, driver, header, status,
                lastSuffix(header) == 2 ? measMgr_delayEdge2 : measMgr_delayEdge1, formOf(header).element,
                GpibIndexIsElement, GpibAddToBatch, GpibLookAhead);
}

void measGetDelayEdge(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetEnum(processor, arguments, responses, driver, header, status,
                lastSuffix(header) == 2 ? measMgr_delayEdge2 : measMgr_delayEdge1, formOf(header).element,
                GpibIndexIsElement);
}

void measSetRefMidLev(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    const Form form = formOf(header);
    // Parameter and element must come from the same form: an All parameter goes with -1, a plain
    // one with 0 or x.
    gpibSet(midParameter(header, form.array == MeasCmdArray), number, driver, form.element, GpibAddToBatch,
            GpibLookAhead);
    status.setSuccess();
}

void measGetRefMidLev(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    // The All parameters are only written. A percent MID2 query of the All form therefore reads
    // measMgr_mid2RefPercent at element 0, which is why midParameter is given false.
    const Form form = formOf(header);
    // The All form answers the immediate measurement's level.
    gpibSimpleGet(processor, arguments, responses, driver, header, status, midParameter(header, false),
                  form.array == MeasCmdArray ? 0 : form.element, GpibIndexIsElement);
}

void gpibMeasGatingSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    uint32_t gating = MEASgatingOff;
    if (NrfDTO* number = argument->asNrfDTO()) {
        double value = 0.0;
        number->getDoubleValue(value);
        // Tested as a real number, so 0.5 also turns cursor gating on; a conversion to an integer
        // first could lose it.
        gating = value != 0.0 ? MEASgatingCursor : MEASgatingOff;
    } else {
        EnumDTO* keyword = argument->asEnumDTO();
        SYS_ASSERT(keyword != nullptr);
        // ON is another word for CURSOR, and ZOOM without a number means ZOOM1. The other
        // keywords, a numbered ZOOM among them, go to gpibSetEnum.
        if (keyword->isMatch("CURSOR") || keyword->isMatch("ON"))
            gating = MEASgatingCursor;
        else if (keyword->isMatch("ZOOM") && !keyword->getValue().hasSuffix())
            gating = ZOOM1;
        else {
            gpibSetEnum(processor, arguments, driver, header, status, measMgr_gating, 0, GpibIndexIsElement,
                        GpibTerminatingSet, GpibLookAhead);
            // Returns without setSuccess, so the status stays as gpibSetEnum leaves it.
            return;
        }
    }
    gpibSetNumber(measMgr_gating, gating, driver, 0, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibStatisticsModeSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    // Both keywords are stored as MEASall, so the setting no longer tells which of the two was
    // sent.
    if (keyword->isMatch("MINMAX") || keyword->isMatch("MEANSTDDEV")) {
        gpibSetNumber(measMgr_statisticMode, MEASall, driver, -1, GpibTerminatingSet, GpibLookAhead);
        status.setSuccess();
        return;
    }
    gpibSetEnum(processor, arguments, driver, header, status, measMgr_statisticMode, -1, GpibIndexIsElement,
                GpibTerminatingSet, GpibLookAhead);
}
