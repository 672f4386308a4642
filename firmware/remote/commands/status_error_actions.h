// The hand-written actions of the status and error group: the enable registers
// and their stored copies, the condition registers, the event queue in number
// and text form, operation-complete synchronisation, clear status, reset,
// power-on status clear, protected user data and the short identification.
// Every action works on the status handler of the processor that runs it.
#pragma once
#include <cstdint>

#include "remote/parser/status_handler_srun.h"

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Shared answers: a number in the given output form (0: NR1).
void outputIntQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status, int32_t value, int32_t format);
void outputLongQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, int64_t value, int32_t format);
// The condition of register 2 (the event queue synchronised first) or 3.
void statusConditionQ(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status, RegisterNameSrun reg);
// The enable mask of register 2 (ESE) or 3 (SRE), and its stored copy.
void statusEnableC(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status, RegisterNameSrun reg);
void statusEnableQ(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status, RegisterNameSrun reg);
// The next event as its code and its text (primary; detail; input history).
void formatNextEvent(CPSrun* cp, DTOListSrun* responses, GenericDriverSrun* driver, ParseStatusSrun& status);
// The text of one event as formatNextEvent answers it, at most 127 characters.
int32_t gpibEventText(const EEInfoSrun& info, char* text, int32_t size);

// The bindings of the group's headers.
void eseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void eseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void sreCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void sreQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void esrQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void stbQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void deseCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void deseQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
            ParseStatusSrun& status);
void evqtyQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status);
void eventQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
             ParseStatusSrun& status);
void statusQueueNextQ(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
void alleventQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                HeaderSrun* header, ParseStatusSrun& status);
void gpibEnableOpcCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void gpibEnableOpcQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
void gpibWaitCmd(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
void gpibBusyCmd(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status);
void clsCmd(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void rstCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void pscCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void pscQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void pudCA(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void pudQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
           ParseStatusSrun& status);
void idQA(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun* header,
          ParseStatusSrun& status);
