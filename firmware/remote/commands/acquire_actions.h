// The hand-written actions of the acquisition command group: run and stop, the
// envelope count with its INFInite keyword, the acquisition count read after a
// fresh count request, and the repetitive-sampling switch over the sampling mode.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// :ACQuire:STATE: OFF and STOP stop, ON and RUN run; a number runs unless it
// rounds to 0. Sent as a transaction of its own.
void acquireSetState(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
// 1 unless the acquisition is stopped.
void acquireGetState(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
// :ACQuire:NUMEnv: INFInite writes 2000000000, a number itself.
void acquireSetNumEnv(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
// :ACQuire:NUMACq?: requests a fresh count, then answers it.
void acquireCountGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
// :ACQuire:REPEt: on is equivalent-time sampling, off interpolated.
void acquireRepetSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
// 1 only for equivalent-time sampling; real time answers 0 as interpolated does.
void acquireRepetGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
