#include "remote/commands/vertical_actions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/vertical_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "vertical/accessories/kv_enum_remote.h"
#include "vertical/probes/accessory_port.h"

namespace {

using namespace verticalIds;

constexpr int32_t kProbeSetError = 280;
constexpr int32_t kIicWriteError = 240;
constexpr int kProbeTextSize = 256;
constexpr int kProbeMaxOptions = 10;

// The bandwidth keywords in hertz; FULl travels as a float (999999986991104).
constexpr double kTwentyMHz = 2.0E7;
constexpr double kTwoFiftyMHz = 2.5E8;
constexpr double kFullBandwidth = 1.0E15;

// Upper bounds of the termination choices, ohms.
constexpr float kFiftyOhmMax = 62.0f;
constexpr float kSeventyFiveOhmMax = 500037.0f;

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// CH<x> is keyword 0 of every channel header: its port and element are x-1.
int32_t channelOf(HeaderSrun* header) { return gpibComputeElement(header, 0, GpibSuffixMinusOne); }

void addNumber(DTOListSrun* responses, double value, NumericOutputTypesSrun format, ParseStatusSrun& status)
{
    auto* answer = new NrfDTO(value, format);
    answer->makeDynamic();
    responses->add(answer, status);
}

void addText(DTOListSrun* responses, const char* text, ParseStatusSrun& status)
{
    auto* answer = new StringBufDTO(text, static_cast<int>(std::strlen(text)));
    answer->makeDynamic();
    responses->add(answer, status);
}

void setWaveformState(DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status, int32_t first)
{
    BoolDTO* on = argumentAt(arguments, 0)->asBoolDTO();
    SYS_ASSERT(on != nullptr);
    const int32_t element = first + gpibComputeElement(header, 1, GpibSuffixMinusOne);
    gpibSetNumber(wfmMgr_state, on->isTrue() ? ON : OFF, driver, element, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void getWaveformState(DTOListSrun* responses, HeaderSrun* header, ParseStatusSrun& status, int32_t first)
{
    const int32_t element = first + gpibComputeElement(header, 1, GpibSuffixMinusOne);
    auto* answer = new BoolDTO(gpibGetEnumerator(wfmMgr_state, element) != OFF ? TrueSrun : FalseSrun);
    answer->makeDynamic();
    responses->add(answer, status);
}

uint8_t byteArgument(DTOListSrun* arguments, int i)
{
    NrfDTO* number = argumentAt(arguments, i)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    unsigned char value = 0;
    number->getUcharValue(value);
    return value;
}

// A string argument's text, cut at its received length.
std::string textOf(DTO* argument)
{
    StringBufDTO* text = argument->asStringBufDTO();
    SYS_ASSERT(text != nullptr);
    int length = 0;
    const char* buffer = text->value(length);
    return buffer != nullptr ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

VerticalProbeAccess& verticalProbeAccess()
{
    static VerticalProbeAccess access{&KvEnumRemote::probeSet,   &KvEnumRemote::probeQuery,
                                      &KvEnumRemote::probeQueryOptions, &ProbeIIC::writeByte,
                                      &ProbeIIC::write2Bytes,  &ProbeIIC::readByte,
                                      &ProbeIIC::readRomByte};
    return access;
}

void vertSetBandwidth(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    double hertz = 0.0;
    if (EnumDTO* keyword = argument->asEnumDTO())
        hertz = keyword->isMatch("TWENTY") ? kTwentyMHz : keyword->isMatch("TWOFIFTY") ? kTwoFiftyMHz : kFullBandwidth;
    else if (NrfDTO* number = argument->asNrfDTO())
        number->getDoubleValue(hertz);
    else
        SYS_ASSERT(!"vertSetBandwidth: neither a keyword nor a number");
    NrfDTO value(static_cast<double>(static_cast<float>(hertz)), EngineeringOutputSrun);
    gpibSet(signalPathMgr_bandwidthReq, &value, driver, channelOf(header), GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void vertSetTermination(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                        ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    float ohms = 0.0f;
    number->getFloatValue(ohms);
    const uint32_t termination =
        ohms <= kFiftyOhmMax ? VERT50ohm : ohms <= kSeventyFiveOhmMax ? VERT75ohm : VERT1Mohm;
    gpibSetNumber(signalPathMgr_terminationReq, termination, driver, channelOf(header), GpibAddToBatch,
                    GpibLookAhead);
    status.setSuccess();
}

void vertGetTermination(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const uint32_t termination = gpibGetEnumerator(signalPathMgr_termination, channelOf(header));
    double ohms = -1.0;
    if (termination == VERT50ohm)
        ohms = 50.0;
    else if (termination == VERT75ohm)
        ohms = 75.0;
    else if (termination == VERT1Mohm)
        ohms = 1.0E6;
    addNumber(responses, ohms, EngineeringOutputSrun, status);
}

void vertSetChannelWfm(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setWaveformState(arguments, driver, header, status, 0);
}

void vertSetMathWfm(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setWaveformState(arguments, driver, header, status, 4);
}

void vertSetRefWfm(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setWaveformState(arguments, driver, header, status, 8);
}

void vertGetChannelWfm(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getWaveformState(responses, header, status, 0);
}

void vertGetMathWfm(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getWaveformState(responses, header, status, 4);
}

void vertGetRefWfm(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getWaveformState(responses, header, status, 8);
}

void vertSelectControl(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    char text[16];
    const char* word = keyword->getValue().getUpperCaseForm(text, sizeof text);
    SYS_ASSERT(word != nullptr);
    // CH n is n-1, MATH n n+3, REF n n+7.
    const size_t letters = std::strcspn(word, "0123456789");
    const int32_t n = std::atoi(word + letters);
    int32_t index = n - 1;
    if (std::strncmp(word, "MATH", letters) == 0)
        index = n + 3;
    else if (std::strncmp(word, "REF", letters) == 0)
        index = n + 7;
    SYS_ASSERT(index >= 0 && index < 12);
    // Selecting a waveform turns it on: held, then sent ahead of the selection.
    gpibSetNumber(wfmMgr_state, ON, driver, index, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetEnum(processor, arguments, driver, header, status, wfmMgr_lastSelectedWFM, -1, GpibSuffixMinusOne,
                GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibKvProbeSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int port = channelOf(header);
    for (int i = 0; arguments != nullptr && i < arguments->count(); ++i) {
        const std::string text = textOf(arguments->fetch(i));
        std::vector<std::string> tokens;
        size_t at = 0;
        while (tokens.size() < 2) {
            const size_t begin = text.find_first_not_of(' ', at);
            if (begin == std::string::npos)
                break;
            const size_t end = text.find(' ', begin);
            tokens.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
            if (end == std::string::npos)
                break;
            at = end;
        }
        if (tokens.size() < 2) {
            status.setError(kProbeSetError, "Probe Set Error - Illegal String", 1);
            return;
        }
        switch (verticalProbeAccess().set(port, tokens[0].c_str(), tokens[1].c_str())) {
        case KvEnumRemote::kSet:
            break;
        case KvEnumRemote::kNoSuchEnumeration:
            status.setError(kProbeSetError, "Probe Set Error - Unrecognized String", 1);
            return;
        case KvEnumRemote::kNoSuchValue:
            status.setError(kProbeSetError, "Probe Set Error - Unrecognized Value", 1);
            return;
        default:
            status.setError(kProbeSetError, "Probe Set Error - Unknown Internal Error", 1);
            return;
        }
    }
    status.setSuccess();
}

void gpibKvProbeQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int port = channelOf(header);
    status.setSuccess();
    if (arguments != nullptr && arguments->count() > 0) {
        for (int i = 0; i < arguments->count(); ++i) {
            StringBufDTO* name = arguments->fetch(i)->asStringBufDTO();
            SYS_ASSERT(name != nullptr);
            char answer[kProbeTextSize] = {};
            verticalProbeAccess().query(port, textOf(name).c_str(), answer, kProbeTextSize);
            // With headers the echoed arguments carry the answers in their places.
            if (processor->headerFlag)
                name->setValue(answer, -1, TrueSrun, TrueSrun);
            else
                addText(responses, answer, status);
        }
        return;
    }
    std::vector<std::vector<char>> texts(kProbeMaxOptions, std::vector<char>(kProbeTextSize, '\0'));
    char* buffers[kProbeMaxOptions];
    for (int i = 0; i < kProbeMaxOptions; ++i)
        buffers[i] = texts[static_cast<size_t>(i)].data();
    int count = 0;
    verticalProbeAccess().queryOptions(port, kProbeMaxOptions, kProbeTextSize, buffers, &count);
    for (int i = 0; i < count && i < kProbeMaxOptions; ++i)
        addText(responses, buffers[i], status);
}

void gpibIicWriteByte(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (verticalProbeAccess().writeByte(channelOf(header), byteArgument(arguments, 0), byteArgument(arguments, 1)) != 1) {
        status.setError(kIicWriteError, nullptr, 0);
        return;
    }
    status.setSuccess();
}

void gpibIicWrite2Bytes(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                        ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (verticalProbeAccess().write2Bytes(channelOf(header), byteArgument(arguments, 0), byteArgument(arguments, 1),
                              byteArgument(arguments, 2)) != 1) {
        status.setError(kIicWriteError, nullptr, 0);
        return;
    }
    status.setSuccess();
}

void gpibIicReadByte(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    status.setSuccess();
    const int value = verticalProbeAccess().readByte(channelOf(header), byteArgument(arguments, 0));
    addNumber(responses, value, IntegerOutputSrun, status);
}

void gpibIicReadRomByte(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                        GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    status.setSuccess();
    const int value =
        verticalProbeAccess().readRomByte(channelOf(header), byteArgument(arguments, 0), byteArgument(arguments, 1));
    addNumber(responses, value, IntegerOutputSrun, status);
}
