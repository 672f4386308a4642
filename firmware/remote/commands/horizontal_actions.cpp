#include "remote/commands/horizontal_actions.h"

#include <cstdint>
#include <cstring>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/horizontal_ids.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace horizontalIds;

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// The waveform keyword of the header: CH n is n-1, MATH n n+3, REF n n+7.
int32_t waveformIndex(HeaderSrun* header, int keyword)
{
    const KeywordSrun* word = header->keyword(keyword);
    SYS_ASSERT(word != nullptr);
    const int32_t n = gpibComputeElement(header, keyword, GpibSuffixIsElement);
    if (std::strncmp(word->text(), "CH", 2) == 0)
        return n - 1;
    if (std::strncmp(word->text(), "MATH", 4) == 0)
        return n + 3;
    SYS_ASSERT(std::strncmp(word->text(), "REF", 3) == 0);
    return n + 7;
}

void setFrame(uint32_t parameter, int keyword, DTOListSrun* arguments, GenericDriverSrun* driver,
              HeaderSrun* header, ParseStatusSrun& status)
{
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    gpibSet(parameter, number, driver, waveformIndex(header, keyword), GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void getFrame(uint32_t parameter, int keyword, DTOListSrun* responses, HeaderSrun* header,
              ParseStatusSrun& status)
{
    auto* answer = new NrfDTO(0.0, IntegerOutputSrun);
    gpibGet(parameter, answer, waveformIndex(header, keyword));
    answer->makeDynamic();
    status.setSuccess();
    responses->add(answer, status);
}

// The keyword of SELECTED is keyword 3, of FRAMESTart and NUMFRames keyword 4.
constexpr int kSelectedKeyword = 3;
constexpr int kOverlayKeyword = 4;

}  // namespace

void horizSetRollMode(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(keyword != nullptr);
    NrfDTO mode;
    mode.setLongLongValue(keyword->isMatch("OFF") ? OFF : TRIGauto);
    gpibSet(acqMgr_rollMode, &mode, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}

void gpibHorizFitToScreenGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                             HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    auto* answer = new NrfDTO(1.0, EngineeringOutputSrun);
    answer->makeDynamic();
    status.setSuccess();
    responses->add(answer, status);
}

void gpibHorizSetMainUnits(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                           HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* first = argumentAt(arguments, 0);
    if (StringBufDTO* text = first->asStringBufDTO()) {
        gpibSet(horzCmdr_timeUnits, text, driver, -1, GpibAddToBatch, GpibLookAhead);
        status.setSuccess();
        return;
    }
    gpibVerifyBackdoorAccess(header, status, 1);
    if (!status.isSuccess())
        return;
    // The multiplier and offset are read-only remotely: only the text is taken.
    if (arguments->count() > 1) {
        StringBufDTO* text = arguments->fetch(1)->asStringBufDTO();
        SYS_ASSERT(text != nullptr);
        gpibSet(horzCmdr_timeUnits, text, driver, -1, GpibAddToBatch, GpibLookAhead);
    }
    status.setSuccess();
}

void gpibSelFrameSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setFrame(trevanish_selFrame, kSelectedKeyword, arguments, driver, header, status);
}

void gpibSelFrameGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getFrame(trevanish_selFrame, kSelectedKeyword, responses, header, status);
}

void gpibTrevanishOverlayFrameStartSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                       HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setFrame(trevanish_startFrame, kOverlayKeyword, arguments, driver, header, status);
}

void gpibTrevanishOverlayFrameStartGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses,
                                       GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getFrame(trevanish_startFrame, kOverlayKeyword, responses, header, status);
}

void gpibTrevanishOverlayNumFramesSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    setFrame(trevanish_numFrames, kOverlayKeyword, arguments, driver, header, status);
}

void gpibTrevanishOverlayNumFramesGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses,
                                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    getFrame(trevanish_numFrames, kOverlayKeyword, responses, header, status);
}
