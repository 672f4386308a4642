/*
 * Handles the trigger commands whose keywords or channel suffixes do not map straight onto one
 * parameter. A set handler turns the header's channel or the first argument into a parameter and
 * value, then adds them to the driver's batch; a query handler reads the stored enumerators back
 * and translates them into a keyword or a whole number. The suffix functions decide which CH
 * numbers a header may carry, and the handlers' asserts rely on that check having run first.
 * Paired settings are queued so that the first one waits for the second.
 */
#include "remote/commands/trigger_actions.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "remote/commands/comm_ids.h"
#include "remote/commands/trigger_ids.h"
#include "remote/commands/triggerSerial_ids.h"
#include "remote/commands/triggerVideo_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

// The header keyword whose suffix names the channel: CH<n> of :TRIGger:A:LOGIc:...
constexpr int32_t kChannelKeyword = 4;
constexpr const char* kCommandNotFound = "Command not found";

// Handlers count on the parser having delivered an argument, so a missing one is an assert and not
// an event for the user.
DTO* firstArgument(DTOListSrun* arguments)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(0) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// Without a header the result is 0, which none of the channel tables below knows, so the caller's
// assert catches it.
int32_t channelOf(HeaderSrun* header)
{
    return header != nullptr ? header->suffix(kChannelKeyword) : 0;
}

// The enumerator a parameter holds; false when it cannot be read (the read
// reports its event).
bool readEnumerator(uint32_t parameterId, uint32_t& value)
{
    NrfDTO number;
    if (gpibGet(parameterId, &number, -1) != 0)
        return false;
    value = static_cast<uint32_t>(number.convertToLongLong());
    return true;
}

// Answers one keyword as the enumeration queries do: with long keywords on, the
// keyword is upper case first, so its short form is the whole word.
void answerKeyword(DTOListSrun* responses, const char* keyword, ParseStatusSrun& status)
{
    std::string word = keyword;
    CPSrun* port = gpibPortProcessor();
    if (port != nullptr && port->verboseFlag) {
        for (char& c : word)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    }
    // The response's only allowed keyword is the word itself, so setValue matches it against
    // itself. The outcome goes into a local status and the caller's status is set separately. With
    // verbose on, "TIMe" becomes "TIME" here; with it off, the mixed case is kept to mark the
    // short form.
    auto* response = new EnumDTO(word.c_str());
    ParseStatusSrun matched;
    response->setValue(word.c_str(), matched);
    response->makeDynamic();
    if (responses != nullptr)
        responses->add(response);
    else
        delete response;
    status.setSuccess();
}

// Serves both bit-rate queries, which differ only in the parameter they pass. The response is made
// on the heap for the list, and deleted here when there is no list to take it.
void answerWholeNumber(DTOListSrun* responses, uint32_t parameterId, ParseStatusSrun& status)
{
    auto* rate = new NrfDTO();
    gpibGet(parameterId, rate, -1);
    // A double would be answered in the floating form; a bit rate reads as a count.
    rate->setOutputFormat(IntegerOutputSrun);
    rate->makeDynamic();
    if (responses != nullptr)
        responses->add(rate);
    else
        delete rate;
    status.setSuccess();
}

// Each channel's threshold is a parameter of its own and not an element of one array. 0 stands for
// no such channel.
uint32_t logicThreshold(int32_t channel)
{
    using namespace triggerIds;
    switch (channel) {
    case 1: return trigMgr_UImainLogicCh1Threshold;
    case 2: return trigMgr_UImainLogicCh2Threshold;
    case 3: return trigMgr_UImainLogicCh3Threshold;
    case 4: return trigMgr_UImainLogicCh4Threshold;
    default: return 0;
    }
}

// Only channels 1 to 3 have a logic input here, unlike the thresholds with four. The range has to
// stay in step with gpibVerifyCh1to3Suffix, or the handlers' asserts are reached.
uint32_t logicInput(int32_t channel)
{
    using namespace triggerIds;
    switch (channel) {
    case 1: return trigMgr_commonInputCh1;
    case 2: return trigMgr_commonInputCh2;
    case 3: return trigMgr_commonInputCh3;
    default: return 0;
    }
}

// Writes both thresholds from one logic family keyword: ECL gives -1.1 and -1.5, and any other
// keyword gives 2.0 and 0.8. A further family in the grammar would need its own case here, or it
// would get the second pair.
void setPair(DTOListSrun* arguments, GenericDriverSrun* driver, uint32_t high, uint32_t low, ParseStatusSrun& status)
{
    EnumDTO* family = firstArgument(arguments)->asEnumDTO();
    SYS_ASSERT(family != nullptr);
    const bool ecl = family->isMatch("ECL");
    NrfDTO highValue, lowValue;
    highValue.setFloatValue(ecl ? -1.1f : 2.0f);
    lowValue.setFloatValue(ecl ? -1.5f : 0.8f);
    // The high threshold waits in the batch for the low one: the pair goes together.
    gpibSet(high, &highValue, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSet(low, &lowValue, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

}  // namespace

void trigMainLogicSetThreshold(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                               HeaderSrun* header, ParseStatusSrun& status)
{
    const uint32_t parameter = logicThreshold(channelOf(header));
    SYS_ASSERT(parameter != 0);   // the suffix check lets only 1 to 4 through
    // The channel has already been used to choose the parameter: CH3 writes
    // trigMgr_UImainLogicCh3Threshold. The status is left to gpibSimpleSet.
    gpibSimpleSet(processor, arguments, driver, header, status, parameter, -1, GpibSuffixMinusOne, GpibAddToBatch);
}

void trigMainLogicGetThreshold(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                               GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    // Uses the same table as the set, so a query reads the parameter its command wrote.
    const uint32_t parameter = logicThreshold(channelOf(header));
    SYS_ASSERT(parameter != 0);
    gpibSimpleGet(processor, arguments, responses, driver, header, status, parameter, -1, GpibSuffixMinusOne);
}

void trigMainLogicSetInput(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                           HeaderSrun* header, ParseStatusSrun& status)
{
    using namespace triggerIds;
    gpibNoteChannel(processor, driver);
    const uint32_t parameter = logicInput(channelOf(header));
    SYS_ASSERT(parameter != 0);
    EnumDTO* keyword = firstArgument(arguments)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    // Don't care is the starting value, so any keyword other than HIGH and LOW stores it. CH2 with
    // LOW puts TRIGinputLow in trigMgr_commonInputCh2.
    uint32_t value = TRIGinputDontCare;
    if (keyword->isMatch("HIGH"))
        value = TRIGinputHigh;
    else if (keyword->isMatch("LOW"))
        value = TRIGinputLow;
    gpibSetNumber(parameter, value, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void trigMainLogicGetInput(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                           HeaderSrun* header, ParseStatusSrun& status)
{
    using namespace triggerIds;
    gpibNoteChannel(processor, driver);
    const uint32_t parameter = logicInput(channelOf(header));
    SYS_ASSERT(parameter != 0);
    uint32_t value = 0;
    // The failed read has reported its own event, so nothing is added to the responses.
    if (!readEnumerator(parameter, value))
        return;
    const char* keyword = value == TRIGinputHigh      ? "HIGH"
                          : value == TRIGinputLow     ? "LOW"
                          : value == TRIGinputDontCare ? "X"
                                                       : nullptr;
    if (keyword == nullptr) {
        // Stored through another way in; the channel goes on serving.
        SYS_logMsg("trigMainLogicGetInput: no keyword for 0x%lx\n", static_cast<_Vx_usr_arg_t>(value));
        return;
    }
    answerKeyword(responses, keyword, status);
}

void trigMainPulseRuntThresholdSetBoth(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                       HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setPair(arguments, driver, triggerIds::trigMgr_UIruntHighThreshold, triggerIds::trigMgr_UIruntLowThreshold,
            status);
}

void trigMainPulseSlewrateThresholdSetBoth(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                           HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setPair(arguments, driver, triggerIds::trigMgr_UItransitionHighThreshold,
            triggerIds::trigMgr_UItransitionLowThreshold, status);
}

// A missing header counts as suffix 0 and is refused like 4 is, with the undefined header event.
// Passing this check is what makes logicInput certain to find a parameter.
void gpibVerifyCh1to3Suffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex)
{
    const int32_t suffix = header != nullptr ? header->suffix(keywordIndex) : 0;
    if (suffix >= 1 && suffix <= 3)
        status.setSuccess();
    else
        status.setError(kEventUndefinedHeader, kCommandNotFound, 1);
}

// The count works both ways. With countOnly set it is an output and receives 3; otherwise it is an
// input holding the suffix to write, used as it stands, so 2 makes the keyword CH2.
void gpibGenerateCh1to3Suffix(HeaderSrun* header, int32_t* count, int countOnly, ParseStatusSrun& status,
                              int32_t keywordIndex)
{
    if (countOnly)
        *count = 3;
    else if (header != nullptr && header->keyword(keywordIndex) != nullptr)
        header->keyword(keywordIndex)->setSuffix(*count);
    status.setSuccess();
}

void trigLogicInputCheck(HeaderSrun* header, ParseStatusSrun& status)
{
    gpibVerifyCh1to3Suffix(header, status, kChannelKeyword);
}

// Binds the general function to the channel keyword and adapts the argument types; countOrIndex is
// passed by address so that the count gets back to the caller.
void trigLogicInputSuffixes(HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly, ParseStatusSrun& status)
{
    gpibGenerateCh1to3Suffix(header, &countOrIndex, countOnly == TrueSrun, status, kChannelKeyword);
}

void gpibTriggerDelayEdgeCouplingSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                     HeaderSrun*, ParseStatusSrun& status)
{
    using namespace triggerIds;
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = firstArgument(arguments)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    uint32_t value = TRIGmainTrigger;   // ATRIGger and MAINTrigger
    // Only DC and NOISErej are tested; every other keyword keeps the main trigger value set above.
    if (keyword->isMatch("DC"))
        value = TRIGdc;
    else if (keyword->isMatch("NOISErej"))
        value = TRIGnoiseRej;
    gpibSetNumber(trigMgr_delayActualCoupling, value, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibTriggerDelayByGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                           HeaderSrun* header, ParseStatusSrun& status)
{
    using namespace triggerIds;
    gpibNoteChannel(processor, driver);
    // Sets from earlier in the same message may still be waiting in the batch. Ending it first
    // lets the three reads below see them; if that fails, its status is the result and nothing is
    // answered.
    gpibTerminateBatch(header, status);
    if (!status.isSuccess())
        return;
    uint32_t delayMode = 0, bState = 0, method = 0;
    // The reads stop at the first failure, so one query does not report several events.
    if (!readEnumerator(tposMgr_mainDelayMode, delayMode) || !readEnumerator(trigMgr_delayedState, bState) ||
        !readEnumerator(trigMgr_actualBy, method))
        return;
    const char* answer;
    // With the delay mode other than ON, the method alone decides. With it ON, the B state comes
    // first: B off answers RUNSAfter whatever the method is, and B on answers EVENTSTime for
    // events and TIMe for anything else. Every path sets an answer, so no null check follows.
    if (delayMode != ON)
        answer = method == TRIGdelayByTime ? "TIMe" : "EVENTS";
    else if (bState == ON && method == TRIGdelayByEvents)
        answer = "EVENTSTime";
    else if (bState == ON)
        answer = "TIMe";
    else
        answer = "RUNSAfter";
    answerKeyword(responses, answer, status);
}

void trigSerialBitrateGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    answerWholeNumber(responses, triggerSerialIds::trigMgr_serialBitRate, status);
}

void trigCommBitrateGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    answerWholeNumber(responses, commIds::trigMgr_commBitRate, status);
}

void trigVideoSetField(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    using namespace triggerVideoIds;
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = firstArgument(arguments)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    // One keyword feeds two parameters: what the trigger acts on, and which field. ODD selects
    // TRIGvideoOnField here, and the same argument is then passed on for the field parameter.
    const uint32_t on = keyword->isMatch("ALLLines")  ? TRIGvideoOnLineAll
                        : keyword->isMatch("NUMERic") ? TRIGvideoOnLine
                                                      : TRIGvideoOnField;
    // Held in the batch: the field set below decides when both go.
    gpibSetNumber(trigMgr_videoTriggerOn, on, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetEnum(processor, arguments, driver, header, status, trigMgr_triggerVideoOnField, -1, GpibSuffixMinusOne,
                GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void trigVideoGetField(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun*, ParseStatusSrun& status)
{
    using namespace triggerVideoIds;
    gpibNoteChannel(processor, driver);
    uint32_t on = 0, field = 0;
    if (!readEnumerator(trigMgr_videoTriggerOn, on) || !readEnumerator(trigMgr_triggerVideoOnField, field))
        return;
    const char* answer = nullptr;
    // The field counts only while triggering on a field: a stored even field answers EVEN then,
    // but NUMERic once the trigger is on a line.
    if (on == TRIGvideoOnLine)
        answer = "NUMERic";
    else if (on == TRIGvideoOnLineAll)
        answer = "ALLLines";
    else if (on == TRIGvideoOnField)
        answer = field == TRIGvideoOnFieldAll    ? "ALLFields"
                 : field == TRIGvideoOnFieldEven ? "EVEN"
                 : field == TRIGvideoOnFieldOdd  ? "ODD"
                                                 : nullptr;
    if (answer == nullptr) {
        // A value outside both lists: said in the event queue, as the generic query does.
        SYS_logMsg("trigVideoGetField: no keyword for 0x%lx, 0x%lx\n", static_cast<_Vx_usr_arg_t>(on),
                   static_cast<_Vx_usr_arg_t>(field));
        status.setError(kEventParameterError, kNoKeywordText, nullptr);
        return;
    }
    answerKeyword(responses, answer, status);
}
