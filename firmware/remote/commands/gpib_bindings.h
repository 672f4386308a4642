// The generic bindings of the command tables: one interpreter per binding kind,
// which calls the generic action of the GPIB control layer with the constants of
// its row. A record word can only name a function, so each row's interpreter is
// the instantiation of the kind's template on the row's constants.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

typedef void (*GpibCheckFunction)(HeaderSrun* header, ParseStatusSrun& status);

// The constants of one row.
struct GpibBinding {
    uint32_t parameter;      // 0 for none
    int32_t element;         // keyword index (rules 0 and 1), the element (rule 2), or -1
    int32_t rule;            // GpibSuffixToElemRule
    int32_t termination;     // GpibCmdBatchTermination of the set
    int32_t baseElement;     // label: element = base + suffix of keyword `element` - 1
    int32_t setCommand;      // relative: DbmsSetCmdType
    // Header checks, run in this order; the first error stops the command.
    int8_t flush;            // gpibTerminateBatch
    int8_t gate;             // -1 none, else gpibVerifyBackdoorAccess with this flush flag
    int32_t channelKeyword;  // -1 none, else gpibVerifyChannelSuffix on that keyword
    int32_t singleKeyword;   // -1 none, else gpibVerifySingleSuffix on that keyword ...
    int32_t singleSuffix;    // ... with this suffix
    GpibCheckFunction check; // a hand-written check, or null
};

// The interpreters behind the templates.
void gpibRunEnumSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
void gpibRunEnumGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                    GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunSimpleSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void gpibRunSimpleGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunOnOffSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
void gpibRunOnOffGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunEclTtlSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void gpibRunLabelSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
void gpibRunLabelGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunUnitsGet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                     GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunRelativeSet(const GpibBinding& b, CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status);
void gpibRunChecks(const GpibBinding& b, HeaderSrun* header, ParseStatusSrun& status);
void gpibRunChannelGenerator(const GpibBinding& b, HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                             ParseStatusSrun& status);
void gpibRunSingleGenerator(const GpibBinding& b, HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                            ParseStatusSrun& status);

// Sets (IABCommandActionSrun).
#define GPIB_BINDING_SET(name, run)                                                                       \
    template <const GpibBinding* B>                                                                       \
    void name(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,              \
              ParseStatusSrun& status)                                                                    \
    {                                                                                                     \
        run(*B, cp, args, driver, header, status);                                                        \
    }
// Queries (IABQueryActionSrun).
#define GPIB_BINDING_GET(name, run)                                                                       \
    template <const GpibBinding* B>                                                                       \
    void name(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,          \
              HeaderSrun* header, ParseStatusSrun& status)                                                \
    {                                                                                                     \
        run(*B, cp, args, responses, driver, header, status);                                             \
    }

GPIB_BINDING_SET(gpibEnumSetBinding, gpibRunEnumSet)
GPIB_BINDING_GET(gpibEnumGetBinding, gpibRunEnumGet)
GPIB_BINDING_SET(gpibSimpleSetBinding, gpibRunSimpleSet)
GPIB_BINDING_GET(gpibSimpleGetBinding, gpibRunSimpleGet)
GPIB_BINDING_SET(gpibOnOffSetBinding, gpibRunOnOffSet)
GPIB_BINDING_GET(gpibOnOffGetBinding, gpibRunOnOffGet)
GPIB_BINDING_SET(gpibEclTtlSetBinding, gpibRunEclTtlSet)
GPIB_BINDING_SET(gpibLabelSetBinding, gpibRunLabelSet)
GPIB_BINDING_GET(gpibLabelGetBinding, gpibRunLabelGet)
GPIB_BINDING_GET(gpibUnitsGetBinding, gpibRunUnitsGet)
GPIB_BINDING_SET(gpibRelativeSetBinding, gpibRunRelativeSet)

#undef GPIB_BINDING_SET
#undef GPIB_BINDING_GET

// Header check (IABSuffixValidatorSrun).
template <const GpibBinding* B>
void gpibCheckBinding(HeaderSrun* header, ParseStatusSrun& status)
{
    gpibRunChecks(*B, header, status);
}

// Header-string generators (IABSuffixGeneratorSrun).
template <const GpibBinding* B>
void gpibChannelGeneratorBinding(HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                                 ParseStatusSrun& status)
{
    gpibRunChannelGenerator(*B, header, countOrIndex, countOnly, status);
}
template <const GpibBinding* B>
void gpibSingleGeneratorBinding(HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly,
                                ParseStatusSrun& status)
{
    gpibRunSingleGenerator(*B, header, countOrIndex, countOnly, status);
}
