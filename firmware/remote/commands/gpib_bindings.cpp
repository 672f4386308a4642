#include "remote/commands/gpib_bindings.h"

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/parser/ee_info_srun.h"

void gpibRunEnumSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSetEnum(cp, args, driver, header, status, b.parameter, b.element, b.rule, b.termination, GpibLookAhead);
}

void gpibRunEnumGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                    GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetEnum(cp, args, responses, driver, header, status, b.parameter, b.element, b.rule);
}

void gpibRunSimpleSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSimpleSet(cp, args, driver, header, status, b.parameter, b.element, b.rule, b.termination);
}

void gpibRunSimpleGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSimpleGet(cp, args, responses, driver, header, status, b.parameter, b.element, b.rule);
}

void gpibRunOnOffSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSetOnOff(cp, args, driver, header, status, b.parameter, b.element, b.rule, b.termination);
}

void gpibRunOnOffGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetOnOff(cp, args, responses, driver, header, status, b.parameter, b.element, b.rule);
}

void gpibRunEclTtlSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSetEclTtl(cp, args, driver, header, status, b.parameter, b.element, b.rule);
}

void gpibRunLabelSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status)
{
    gpibWfmLabelAttrSet(cp, args, driver, header, status, b.parameter, b.baseElement, b.element);
}

void gpibRunLabelGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibWfmLabelAttrGet(cp, args, responses, driver, header, status, b.parameter, b.baseElement, b.element);
}

void gpibRunUnitsGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibGetUnits(cp, args, responses, driver, header, status, b.parameter, b.element, b.rule);
}

void gpibRunRelativeSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status)
{
    gpibSetRelative(cp, args, driver, header, status, b.setCommand);
}

void gpibRunChecks(const GpibBinding& b, HeaderSrun* header, ParseStatusSrun& status)
{
    status.setSuccess();
    if (b.flush)
        gpibTerminateBatch(header, status);
    if (status.isSuccess() && b.gate >= 0)
        gpibVerifyBackdoorAccess(header, status, b.gate);
    if (status.isSuccess() && b.channelKeyword >= 0)
        gpibVerifyChannelSuffix(header, status, b.channelKeyword);
    if (status.isSuccess() && b.singleKeyword >= 0)
        gpibVerifySingleSuffix(header, status, b.singleKeyword, b.singleSuffix);
    if (status.isSuccess() && b.check != nullptr)
        b.check(header, status);
}

void gpibRunChannelGenerator(const GpibBinding& b, HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                             ParseStatusSrun& status)
{
    gpibGenerateChannelSuffix(header, &countOrIndex, countOnly == TrueSrun, status, b.channelKeyword);
}

void gpibRunSingleGenerator(const GpibBinding& b, HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                            ParseStatusSrun& status)
{
    gpibGenerateSingleSuffix(header, &countOrIndex, countOnly == TrueSrun, status, b.singleKeyword,
                             b.singleSuffix);
}
