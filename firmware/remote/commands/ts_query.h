// Frame time-stamp queries of segmented acquisition. A query sets its kind, source
// and frames in the channel's batch, then starts the save/recall executor's query
// as a transaction of its own; the executor's results come back through
// sendTSQueryResults in the transaction manager's task while the asking channel
// waits, and become the query's answer (the all-frames answer is written there
// and then, one quoted line per frame).
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class CPSrun;
class DriverSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;
class WfmFacade;

#define TS_QUERY_ACTION(name)                                                                                   \
    void name(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,     \
              HeaderSrun* header, ParseStatusSrun& status)

TS_QUERY_ACTION(gpibTrevanishSelTSQuery);
TS_QUERY_ACTION(gpibTrevanishRefTSQuery);
// :HORizontal:TREVanish:TIMEStamp:FRAme:<wfm>? <f> and :HORizontal:TIMEStamp:<wfm>? (frame 1).
TS_QUERY_ACTION(gpibTrevanishFrameTSQuery);
TS_QUERY_ACTION(gpibTrevanishAllTSQuery);
TS_QUERY_ACTION(gpibTrevanishDeltaTSQuery);
TS_QUERY_ACTION(gpibTrevanishBetweenTSQuery);

#undef TS_QUERY_ACTION

// The executor's results of the running query (type: its TREVANISHTS... kind;
// start and stop as stored, from 0). Results with no query waiting are dropped.
void sendTSQueryResults(int32_t type, int32_t gmtSeconds, double fraction, WfmFacade* facade, int32_t start,
                        int32_t stop);
// The same with the facade named by its handle (trevanish_tsQueryPtrResult).
void sendTSQueryResultsByHandle(int32_t type, int32_t gmtSeconds, double fraction, int32_t facadeHandle,
                                int32_t start, int32_t stop);

// Writes the all-frames lines, frames *first to *last (from 0): with *available
// each frame's local time from the answered facade, else "timestamp not available"
// with the frame numbers as they are.
void trevanishFormatter(CPSrun* processor, DriverSrun* driver, ParseStatusSrun& status, int32_t* first,
                        int32_t* last, int32_t* offset, BoolSrun* available);
// Adds the quoted answer "timestamp not available".
void gpibTrevanishTSWfmNotActive(DTOListSrun* responses, ParseStatusSrun& status);
