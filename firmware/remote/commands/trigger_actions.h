// Hand-written actions of the trigger groups (A and B trigger, serial, video and
// communication trigger): the rows of tables/trigger.tbl, triggerSerial.tbl,
// triggerVideo.tbl and comm.tbl name them; the generated files declare them too.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Logic thresholds of channels 1 to 4 and logic inputs of channels 1 to 3, chosen
// by the suffix of header keyword 4.
void trigMainLogicSetThreshold(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void trigMainLogicGetThreshold(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                               ParseStatusSrun&);
void trigMainLogicSetInput(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void trigMainLogicGetInput(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
// The runt and transition threshold pairs set to a logic family's preset.
void trigMainPulseRuntThresholdSetBoth(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void trigMainPulseSlewrateThresholdSetBoth(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                                           ParseStatusSrun&);

// Channel suffixes 1 to 3: the check (error 113) and the generator (count 3).
void gpibVerifyCh1to3Suffix(HeaderSrun* header, ParseStatusSrun& status, int32_t keywordIndex);
void gpibGenerateCh1to3Suffix(HeaderSrun* header, int32_t* count, int countOnly, ParseStatusSrun& status,
                              int32_t keywordIndex);
// The logic-input rows' record functions: the two above on keyword 4.
void trigLogicInputCheck(HeaderSrun* header, ParseStatusSrun& status);
void trigLogicInputSuffixes(HeaderSrun* header, int32_t& countOrIndex, BoolSrun countOnly, ParseStatusSrun& status);

// The B trigger's coupling (MAINTrigger is ATRIGger) and the delay method as the
// older :TRIGger:DELay:BY? answers it.
void gpibTriggerDelayEdgeCouplingSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibTriggerDelayByGet(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);

// Bit rates answered as whole numbers.
void trigSerialBitrateGet(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void trigCommBitrateGet(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);

// The video field: one keyword over the trigger-on choice and the field.
void trigVideoSetField(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void trigVideoGetField(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
