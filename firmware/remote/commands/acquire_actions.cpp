#include "remote/commands/acquire_actions.h"

#include <cstdint>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/acquire_ids.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

using namespace acquireIds;

// What :ACQuire:NUMEnv INFInite stands for.
constexpr int32_t kInfiniteEnvelopes = 2000000000;

DTO* firstArgument(DTOListSrun* arguments)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(0) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

void addAnswer(DTOListSrun* responses, bool on, ParseStatusSrun& status)
{
    auto* answer = new BoolDTO(on ? TrueSrun : FalseSrun);
    answer->makeDynamic();
    responses->add(answer, status);
}

// The enumerator a parameter holds; 0 when it cannot be read (event 220 is queued).
uint32_t enumerator(uint32_t parameterId)
{
    NrfDTO value;
    gpibGet(parameterId, &value, -1);
    return static_cast<uint32_t>(value.convertToLongLong());
}

}  // namespace

void acquireSetState(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = firstArgument(arguments);
    bool run = false;
    if (EnumDTO* keyword = argument->asEnumDTO())
        run = keyword->isMatch("ON") || keyword->isMatch("RUN");
    else if (NrfDTO* number = argument->asNrfDTO())
        run = number->convertToLong() != 0;
    else
        SYS_ASSERT(!"acquireSetState: neither a keyword nor a number");
    gpibSetNumber(acqMgr_runStop, run ? ACQrun : ACQstop, driver, -1, GpibTerminatingSet);
    status.setSuccess();
}

void acquireGetState(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    addAnswer(responses, enumerator(acqMgr_runStop) != ACQstop, status);
}

void acquireSetNumEnv(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = firstArgument(arguments);
    if (argument->asEnumDTO() != nullptr) {
        NrfDTO infinite(static_cast<double>(kInfiniteEnvelopes), IntegerOutputSrun);
        gpibSet(horzCmdr_numEnvelopes, &infinite, driver, -1, GpibAddToBatch, GpibLookAhead);
    } else {
        NrfDTO* number = argument->asNrfDTO();
        SYS_ASSERT(number != nullptr);
        gpibSet(horzCmdr_numEnvelopes, number, driver, -1, GpibAddToBatch, GpibLookAhead);
    }
    status.setSuccess();
}

void acquireCountGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    gpibSetNumber(acqMgr_acqCountGet, START, driver, -1, GpibAddToBatch);
    // The read sends the request first and waits for it, so the count is fresh.
    gpibSimpleGet(processor, arguments, responses, driver, header, status, acqMgr_acqCount, -1,
                  GpibSuffixMinusOne);
}

void acquireRepetSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    BoolDTO* on = firstArgument(arguments)->asBoolDTO();
    SYS_ASSERT(on != nullptr);
    gpibSetNumber(acqMgr_UIrepet, on->isTrue() ? ACQet : ACQit, driver, -1, GpibAddToBatch);
    status.setSuccess();
}

void acquireRepetGet(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    addAnswer(responses, enumerator(acqMgr_UIrepet) == ACQet, status);
}
