// The hand-written actions of the miscellaneous group: identification and
// learn queries, the device trigger, date and time, the processors' response
// switches, command batching, factory initialisation, the user password, the
// reference oscillator's availability and the small commands that only write
// one start value. Signatures are those of the command records (iab_srun.h).
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Set actions.
void auxOutSetSource(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void setBatchingEnable(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
void dateSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void timeSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void ddtCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void initToFactory(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status);
void headerCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void verboseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
               ParseStatusSrun& status);
void userPasswordSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void remStatement(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status);
void mvlSecure(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void trgCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void unlockFrontPanel(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);

// Query actions.
void getBatchingEnable(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status);
void dateGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status);
void timeGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status);
void ddtQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
// A switch of the querying processor as 0 or 1; headerQA and verboseQA pass it.
void GpibGetBool(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status, int32_t value);
void headerQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
              ParseStatusSrun& status);
void verboseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
               HeaderSrun* header, ParseStatusSrun& status);
void idnQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void lrnQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void setQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void tstQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);

// The reference oscillator's headers exist only with an external reference
// input: a header check (113 "Command not found" without it) and the
// branch-query and learn membership.
void gpibVerifyExtRefAvail(HeaderSrun* header, ParseStatusSrun& status);
BoolSrun gpibIsExtRefAvail(HeaderSrun* header, CPSrun* cp);
