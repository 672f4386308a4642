// The hand-written actions of the vertical command group: bandwidth by number or
// keyword, the input termination by resistance, the waveforms' on/off states and
// the waveform the front-panel controls act on, the named settings of a probe's
// accessories and the service-only access to its IIC devices.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

#define VERTICAL_SET_ACTION(name)                                                                               \
    void name(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,         \
              ParseStatusSrun& status)
#define VERTICAL_QUERY_ACTION(name)                                                                             \
    void name(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,     \
              HeaderSrun* header, ParseStatusSrun& status)

// :CH<x>:BANdwidth: a number as given; TWEnty 2.0E7, TWOfifty 2.5E8, FULl 1.0E15 Hz.
VERTICAL_SET_ACTION(vertSetBandwidth);
// :CH<x>:TERmination: up to 62 ohm is 50 ohm, up to 500037 ohm 75 ohm, else 1 Mohm.
VERTICAL_SET_ACTION(vertSetTermination);
// 50, 75 or 1000000; -1 for a termination without a number.
VERTICAL_QUERY_ACTION(vertGetTermination);
// :SELect:CH<x>, :SELect:MATH<x>, :SELect:REF<x>: on or off, a transaction of its own.
VERTICAL_SET_ACTION(vertSetChannelWfm);
VERTICAL_SET_ACTION(vertSetMathWfm);
VERTICAL_SET_ACTION(vertSetRefWfm);
VERTICAL_QUERY_ACTION(vertGetChannelWfm);
VERTICAL_QUERY_ACTION(vertGetMathWfm);
VERTICAL_QUERY_ACTION(vertGetRefWfm);
// :SELect:CONTROl: turns the waveform on, then selects it (two transactions).
VERTICAL_SET_ACTION(vertSelectControl);
// :CH<x>:PRObe:SET: "name value" strings, applied in order until one fails.
VERTICAL_SET_ACTION(gpibKvProbeSet);
// With names: each one's setting; without: at most 10 settings of the accessories.
VERTICAL_QUERY_ACTION(gpibKvProbeQuery);
// :CH<x>:PRObe:IIC:...: the probe port's IIC devices, bytes as received.
VERTICAL_SET_ACTION(gpibIicWriteByte);
VERTICAL_SET_ACTION(gpibIicWrite2Bytes);
VERTICAL_QUERY_ACTION(gpibIicReadByte);
VERTICAL_QUERY_ACTION(gpibIicReadRomByte);

// The probe subsystem's services the actions call: its accessories' named
// settings and its IIC messages. A test may put a fixture's in their place.
struct VerticalProbeAccess {
    int (*set)(int port, const char* name, const char* value);
    int (*query)(int port, const char* name, char* out, int size);
    int (*queryOptions)(int port, int maxCount, int size, char** out, int* count);
    int (*writeByte)(int port, uint8_t device, uint8_t b);
    int (*write2Bytes)(int port, uint8_t device, uint8_t b0, uint8_t b1);
    int (*readByte)(int port, uint8_t device);
    int (*readRomByte)(int port, uint8_t device, uint8_t offset);
};
VerticalProbeAccess& verticalProbeAccess();

#undef VERTICAL_SET_ACTION
#undef VERTICAL_QUERY_ACTION
