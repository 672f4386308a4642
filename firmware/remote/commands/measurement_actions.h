// The hand-written actions of the measurement group: the immediate measurement,
// a slot's result read together with its qualifier (which becomes an event), the
// statistics queries that refuse while statistics are off, the sources, delay
// edges and mid reference levels chosen by a keyword's suffix, the gating
// keywords and the statistics-mode synonyms.
#pragma once
#include <cstdint>
#include <functional>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// One row of the qualifier table: a result qualifier and the event it raises.
struct GpibMeasQualifier {
    int32_t qualifier;
    int32_t event;
};
inline constexpr int kGpibMeasQualifierRows = 40;
extern const GpibMeasQualifier CvxGpibMeasQualifiers[kGpibMeasQualifierRows];

// The event of a qualifier (the first row that has it), 0 for 1 (valid) or one without a row.
int32_t gpibMeasQualifierEvent(int32_t qualifier);
// Queues the qualifier's event on the processor that answers the query.
void gpibMeasReportQualifier(int32_t qualifier, CPSrun* processor, GenericDriverSrun* driver);

// Reads of a slot's result that the measurement run time may publish between:
// qualifier, value, qualifier again, until both qualifiers agree, at most
// kGpibMeasValueTries times; the value last read and the qualifier that followed it.
inline constexpr int kGpibMeasValueTries = 16;
struct GpibMeasResult {
    double value;
    int32_t qualifier;
    int tries;
};
GpibMeasResult gpibMeasReadResult(const std::function<int32_t()>& readQualifier,
                                  const std::function<double()>& readValue);

// The constants of a row, read off its header: the immediate measurement
// (element 0) or slot x, absolute or percent, one measurement or the All form.
enum MeasCmdIsImmed : int32_t { MeasCmdImmed = 0, MeasCmdSlot = 1 };
enum MeasCmdAbsOrPct : int32_t { MeasCmdAbsolute = 0, MeasCmdPercent = 1 };
enum MeasCmdElemOrArray : int32_t { MeasCmdElement = 0, MeasCmdArray = 1 };

void measTakeImmedMeas(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status);
void measGetMeasValue(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void gpibMeasGetStatistic(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                          GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibMeasStateSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void measSetSource(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status);
void measGetSource(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status);
void measSetDelayEdge(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void measGetDelayEdge(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void measSetRefMidLev(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void measGetRefMidLev(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void gpibMeasGatingSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
void gpibStatisticsModeSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status);
