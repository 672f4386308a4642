// The hand-written actions of the waveform command group: curve query and curve
// command, the waveform query over every data source, the identification and
// allocation queries, the data-source list and its activity check.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// The five settings that describe a waveform kind's scales and record length.
struct WaveformParamIds {
    const char* prefix;
    uint32_t vertScale, vertUnits, horzScale, horzUnits, recordLength;
};
// By kind: 0 channel, 1 math, 2 reference.
extern const WaveformParamIds waveformParamIDlookupTable[3];

// Every listed data source is on; else false with 2244 (or 2241 for a reference
// that holds nothing) set on status.
bool gpibAreAllDataSourcesActive(ParseStatusSrun& status);

void wfmCurveQuery(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status);
void wfmCurveSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
void wfmCurveQuery2(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
void gpibWavfrm(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                HeaderSrun* header, ParseStatusSrun& status);
void wfmGetWfmId(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status);
void gpibSetDataSources(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                        ParseStatusSrun& status);
void gpibGetDataSources(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status);
void gpibAllocateQuery(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status);
