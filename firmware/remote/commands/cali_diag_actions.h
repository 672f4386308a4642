// The hand-written actions of the calibration and diagnostics group: requests to
// the calibration and diagnostics manager written through the channel's batch and
// its results read back; the calibration voltage reference and probe-compensation
// output; the diagnostic items one by one.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// A calibration status as the group answers it: pass 0, initialized 1, running 2,
// warm-up 3, anything else (fail, temperature drift) -1.
int32_t calEnumToIndex(uint32_t calStatus);

// Item numbers of the diagnostic results.
constexpr int32_t kDiagItemCount = 16;

void calQA(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void calHFstep(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void calProbeRun(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void calProbeQA(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibCalibrate(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibCalResultsSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibCalBackdoorGet(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibCalBackdoorGetEnum(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                            ParseStatusSrun&);
void calMarginsQA(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibSetCVR(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibGetCVR(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibSetProbeComp(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibTest(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibTestStop(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagExecute(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagStop(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagStateExecute(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagSelectAll(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagPowerupExec(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagItem(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagItemName(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagItemResult(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
void gpibDiagItemFailures(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                          ParseStatusSrun&);
void gpibDiagItemSubitems(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                          ParseStatusSrun&);
