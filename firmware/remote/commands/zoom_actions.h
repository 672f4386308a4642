// The hand-written actions of the zoom command group: the per-zoom and per-waveform
// elements of the zoom factors, resetting them, the zoom state, the graticule split
// as a percentage and the horizontal lock that no longer exists.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// How a header addresses its element.
enum ZoomHeaderForm : int32_t {
    ZoomPerZoom = 0,   // :ZOOm:ZOOM<n>:<waveform>:...
    ZoomOlder = 1,     // :ZOOm[:<waveform>]:..., always zoom 1
};
// The older form's element rules.
enum ZoomOlderRule : int32_t {
    ZoomWaveformOfKeyword = 0,
    ZoomLastSelected = 1,
    ZoomElementZero = 2,
};

// Adds the number to the batch at the header's element of the parameter.
void zoomSetWfmInfo(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, uint32_t parameter, int32_t form, int32_t rule);
void zoomGetWfmInfo(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter, int32_t form, int32_t rule);
// The element a header addresses (exposed for tests of the element rules).
int32_t zoomWfmElement(HeaderSrun* header, int32_t form, int32_t rule);

// :ZOOm RESET|RESETLive (every zoom) and :ZOOm:ZOOM<n> RESET|RESETLive (zoom n).
void zoomResetFactors(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
// :ZOOm:STATE: OFF or 0 off, ON, PREView or another number on; a transaction of its own.
void gpibZoomStateSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
// :ZOOm:GRAticule:SIZE 50, 80 or 100; another number is error 120.
void zoomSetGratSize(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void zoomGetGratSize(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
// :ZOOm:HORizontal:LOCk? answers NONE (NONe without verbose).
void zoomObsoleteGetHorzLock(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);

// The rows' element actions, one pair per parameter and header form.
#define ZOOM_WFM_INFO_ACTIONS(name)                                                                               \
    void zoomSet##name(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);              \
    void zoomGet##name(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);
ZOOM_WFM_INFO_ACTIONS(HorzPos)
ZOOM_WFM_INFO_ACTIONS(HorzScale)
ZOOM_WFM_INFO_ACTIONS(VertPos)
ZOOM_WFM_INFO_ACTIONS(VertScale)
#undef ZOOM_WFM_INFO_ACTIONS
#define ZOOM_WFM_INFO_ACTIONS(prefix, name)                                                                       \
    void prefix##Set##name(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);          \
    void prefix##Get##name(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,               \
                           ParseStatusSrun&);
ZOOM_WFM_INFO_ACTIONS(zoomOld, HorzPos)
ZOOM_WFM_INFO_ACTIONS(zoomOld, HorzScale)
ZOOM_WFM_INFO_ACTIONS(zoomOld, VertPos)
ZOOM_WFM_INFO_ACTIONS(zoomOld, VertScale)
ZOOM_WFM_INFO_ACTIONS(zoomLast, VertPos)
ZOOM_WFM_INFO_ACTIONS(zoomLast, VertScale)
#undef ZOOM_WFM_INFO_ACTIONS
