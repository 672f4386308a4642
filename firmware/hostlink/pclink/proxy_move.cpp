/*
 * Turns pixel positions sent by the PC into writes of instrument settings. A move of a held object
 * enters at proxyMoveObject, which makes the position relative to the graticule and picks a setter
 * by the object's kind; a drawn box enters at proxyAreaSelect and becomes a histogram box, a pair
 * of cursors or a zoom. Both paths share the pane geometry, the zoom chain and the two pixel
 * converters, which yield a voltage or a time for one of twelve waveforms: 0-3 channels, 4-7 math,
 * 8-11 references. Settings are read through db() and written through one setter pointer, and
 * proxyMoveUseAccess replaces the two together.
 */
#include "proxy_move.h"

#include "platform/fuzzy_compare.h"
#include "display/zoom_constraint_lib.h"
#include "paramdb/dbms_ids.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "proxy.h"
#include "proxy_object_ids.h"
#include "proxy_objects.h"

namespace {

// Enumerators.
constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;
constexpr uint32_t kZoomAcq = 0x004C4004;
// Indexed by the zero-based zoom number. proxyAreaSelect also searches it backwards to turn the
// last activated zoom into an index.
constexpr uint32_t kZoomEnum[4] = {0x01704004, 0x01708004, 0x0170C004, 0x01710004};   // ZOOM1..ZOOM4
constexpr uint32_t kZoomVertical = 0x00A24004, kZoomHorizontal = 0x00A20004;
constexpr uint32_t kBaseTime = 0x00AF0004, kBaseSpectralMag = 0x00AF4004, kBaseSpectralPhase = 0x00AF8004;
constexpr uint32_t kGrat5050 = 0x00F74084, kGrat2080 = 0x00F70084, kGrat100 = 0x01588004;
constexpr uint32_t kCursorHBar = 0x0005C004, kCursorVBar = 0x0007C004, kCursorSplit = 0x00864084,
                   kCursorScreen = 0x016A4004;
constexpr uint32_t kMeasGatingCursor = 0x00C58004;
constexpr uint32_t kHistoLimits = 0x00AD8004, kHistoHoriz = 0x00570004, kHistoVert = 0x0066C004;

// Parameters.
using namespace pickid;

// Trigger levels by kind 19-36: the parameter naming the source (0: the logic
// threshold's own channel) and the level.
struct TrigLevelRow {
    uint32_t source;
    uint32_t level;
};
constexpr uint32_t kMainLevel = 0x017100DC;   // trigMgr_UImainTriggerLevel
constexpr uint32_t kPulseSource = 0x00EBC070;
constexpr uint32_t kCommSource = 0x01B64070;
// The row is kind - 19, so the order of the rows is part of the contract. Source 0 marks the rows
// whose waveform comes from the kind itself: 28-31 give waveforms 0-3.
constexpr TrigLevelRow kTrigLevels[18] = {
    {0x00EB8070, 0x010500DC},     // 19 delayEdgeSource, UIdelayedTriggerLevel
    {0x00D80070, kMainLevel},     // 20 mainEdgeSource
    {kPulseSource, kMainLevel},   // 21
    {kPulseSource, 0x017300DC},   // 22 UIruntHighThreshold
    {kPulseSource, 0x017340DC},   // 23 UIruntLowThreshold
    {kPulseSource, 0x017400DC},   // 24 UItransitionHighThreshold
    {kPulseSource, 0x017440DC},   // 25 UItransitionLowThreshold
    {0x00E10070, 0x00E0C05C},     // 26 setHoldDataSource, setHoldDataLevel
    {0x00E08070, 0x00E0405C},     // 27 setHoldClockSource, setHoldClockLevel
    {0, 0x017200DC},              // 28-31 UImainLogicCh1..4Threshold
    {0, 0x017240DC},
    {0, 0x017280DC},
    {0, 0x0172C0DC},
    {0x01994070, kMainLevel},     // 32 serialDataSource
    {0x01984070, 0x01A6805C},     // 33 serialClockSource, serialClockLevel
    {kCommSource, kMainLevel},    // 34
    {kCommSource, 0x01A3005C},    // 35 commAmiHighThreshold
    {kCommSource, 0x01A3405C},    // 36 commAmiLowThreshold
};

// Must stay in falling order: calcVertZoomFactor takes the first entry that is not above the
// ratio. 1 is missing because it is that function's fallback.
constexpr double kVertFactors[] = {100, 90, 80, 70, 60, 50, 40, 30, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11,
                                   10,  9,  8,  7,  6,  5,  4,  3,  2,  1.9, 1.8, 1.7, 1.6, 1.5, 1.4, 1.3,
                                   1.2, 1.1};
// Falling order again, since calcHorzZoomFactor stops at the first factor under which the box
// still fits.
constexpr int32_t kHorzFactors[] = {200, 100, 50, 20, 10, 5, 2};

void defaultSet(uint32_t paramId, int32_t elem, uint32_t size, void* data)
{
    cvxProxySetParameter(paramId, elem, size, data);
}

// Null stands for dbCheckPoint, which is looked up on each read and not stored here.
IsdbFacadeInterface* reader = nullptr;
ProxyMoveSetter setter = &defaultSet;

IsdbFacadeInterface* db()
{
    IsdbFacadeInterface* r = reader != nullptr ? reader : dbCheckPoint;
    SYS_ASSERT(r != nullptr);
    return r;
}

// A numeric value of whatever type the parameter has.
double num(uint32_t id, int32_t elem = -1)
{
    IsdbFacadeInterface* r = db();
    // The element number, not the type, decides between the scalar and the indexed call, so a list
    // parameter must be given its element.
    const bool scalar = elem < 0;
    // Meaningful just for elem >= 0; the default of -1 would become 4294967295, and the scalar
    // branches leave it alone.
    const uint32_t e = static_cast<uint32_t>(elem);
    switch (DBMS_GET_ID_TYPE(id)) {
    case evalFloat:
    case evalFloatList: return scalar ? r->getFloat(id, dbErrorAssert, 0) : r->getFloatAt(id, e, dbErrorAssert, 0);
    case evalDouble:
    case evalDoubleList:
        return scalar ? r->getDouble(id, dbErrorAssert, 0) : r->getDoubleAt(id, e, dbErrorAssert, 0);
    case evalLong:
    case evalLongList: return scalar ? r->getLong(id, dbErrorAssert, 0) : r->getLongAt(id, e, dbErrorAssert, 0);
    case evalShort: return scalar ? r->getShort(id, dbErrorAssert, 0) : r->getShortAt(id, e, dbErrorAssert, 0);
    default: SYS_ASSERT(0); return 0;
    }
}

uint32_t enumOf(uint32_t id, int32_t elem = -1)
{
    return elem < 0 ? db()->getEnum(id, dbErrorAssert, 0)
                    : db()->getEnumAt(id, static_cast<uint32_t>(elem), dbErrorAssert, 0);
}

// One direct set of a number in the parameter's own width.
void setNum(uint32_t id, int32_t elem, double value)
{
    // The setter gets an address and a byte count, so the value must first be in the exact width
    // of the parameter. The address is that of a local and is good only for the duration of the
    // call.
    switch (DBMS_GET_ID_TYPE(id)) {
    case evalFloat:
    case evalFloatList: {
        float v = static_cast<float>(value);
        setter(id, elem, sizeof v, &v);
        break;
    }
    case evalDouble:
    case evalDoubleList: {
        double v = value;
        setter(id, elem, sizeof v, &v);
        break;
    }
    case evalLong:
    case evalLongList: {
        // Drops the fraction towards zero: 4.9 is written as 4.
        int32_t v = static_cast<int32_t>(value);
        setter(id, elem, sizeof v, &v);
        break;
    }
    default: SYS_ASSERT(0);
    }
}

void setEnum(uint32_t id, int32_t elem, uint32_t value) { setter(id, elem, sizeof value, &value); }

bool zoomOn() { return enumOf(zoomMgr_state) == kOn; }

// Height and offset (rows below the graticule top) of the main (inZoom 0) or the
// zoom pane (1), read through the movers' own view of the settings.
void proxyPaneGeometry(int32_t inZoom, int32_t* height, int32_t* offset)
{
    *height = PROXY_GRAT_HEIGHT;
    *offset = 0;
    // With zoom off both panes answer the full graticule at offset 0, so callers that must not act
    // on a closed zoom pane test zoomOn() themselves.
    if (!zoomOn())
        return;
    // Both splits leave four rows between the panes and end at the same row: 200 + 4 + 200 and 80
    // + 4 + 320 are each 404.
    const uint32_t split = enumOf(zoomMgr_graticuleSplit);
    if (split == kGrat5050) {
        *height = 200;
        *offset = inZoom != 0 ? 204 : 0;
    } else if (split == kGrat2080) {
        *height = inZoom != 0 ? 320 : 80;
        *offset = inZoom != 0 ? 84 : 0;
    } else if (split != kGrat100) {
        // An unknown split is treated like the full-height one: the defaults set at the top stay
        // in force.
        SYS_logMsg("CvxProxy: unknown graticule split %#lx, full height taken\n", static_cast<_Vx_usr_arg_t>(split));
    }
}

int32_t proxyWaveformIndex(uint32_t waveform) { return wfmEnumToObjectType(waveform); }

// The four zooms' settings the chain computations take.
struct ZoomSettings {
    float horzPos[4];
    int32_t horzFactors[4];
    uint32_t sources[4];
    // Four zooms times twelve waveforms, at 12 * zoom + waveform: waveform 5 in zoom index 1 is
    // element 17. horzPos, horzFactors and sources have one entry per zoom, because all waveforms
    // in a zoom share them.
    double vertPos[48];
    float vertFactors[48];
};

// Fetches all four zooms, not just the one in question, because a zoom can take another zoom as
// its source. One call costs 12 + 96 = 108 database reads.
void readZooms(ZoomSettings* z)
{
    for (int32_t k = 0; k < 4; ++k) {
        z->horzPos[k] = static_cast<float>(num(zoomMgr_horzPos, k));
        z->horzFactors[k] = static_cast<int32_t>(num(zoomMgr_horzScale, k));
        z->sources[k] = enumOf(zoomMgr_source, k);
    }
    for (int32_t k = 0; k < 48; ++k) {
        z->vertPos[k] = num(zoomMgr_vertPos, k);
        z->vertFactors[k] = static_cast<float>(num(zoomMgr_vertScale, k));
    }
}

int32_t validZoom(int32_t zoomIndex)
{
    SYS_ASSERT(zoomIndex >= 0 && zoomIndex < 4);
    return zoomIndex;
}

struct VertSettings {
    double scale, position, offset;
};

// Scale is in units per division and position in divisions, while offset is in the waveform's own
// units. Math waveforms have no offset setting, so theirs is 0.
VertSettings vertical(int32_t kind)
{
    SYS_ASSERT(kind >= 0 && kind < 12);
    const int32_t c = kind % 4;
    if (kind < 4)
        return {num(signalPathMgr_gain, c), num(signalPathMgr_position, c), num(signalPathMgr_offset, c)};
    if (kind < 8)
        return {num(mathMgr_vertScale, c), num(mathMgr_vertPosition, c), 0.0};
    return {num(refMgr_vertScale, c), num(refMgr_vertPosition, c), num(refMgr_acqVertOffset, c)};
}

// The zoom kinds 20-27 and 11-14 share: the corners must span an area.
bool spansArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 != x2 && y1 != y2; }

// A PC coordinate far beyond the screen places an object no further than this
// does, and keeps the pixel arithmetic inside 32 bits.
int32_t nearScreen(int32_t v)
{
    constexpr int32_t kFar = 100000;
    return v < -kFar ? -kFar : v > kFar ? kFar : v;
}

}  // namespace

// Null for either argument brings back its default, independently of the other.
void proxyMoveUseAccess(IsdbFacadeInterface* r, ProxyMoveSetter s)
{
    reader = r;
    setter = s != nullptr ? s : &defaultSet;
}

// Answers how many of the ten horizontal divisions the waveform fills. The result can be 0 for a
// channel whose main view size is neither 8 nor 10, so a caller that divides by it has to check
// first.
int32_t getViewSize(int32_t kind)
{
    if (kind < 0) {
        SYS_logMsg("getViewSize: bad waveform source to get number of divs.\n");
        SYS_ASSERT(0);
    }
    SYS_ASSERT(kind < 12);
    const int32_t c = kind % 4;
    int32_t taken = 0;
    if (kind >= 8) {
        taken = static_cast<int32_t>(num(refMgr_viewSize, c));
    } else if (kind >= 4) {
        taken = static_cast<int32_t>(num(mathMgr_viewSize, c));
    } else {
        const double v = num(acqMgr_mainViewSize);
        // The size is stored as a floating value, hence the tolerant compare; anything but 10 or 8
        // becomes 0 and falls through to the rules below.
        taken = fuzzyDoubleCompare(v, 10.0) == 0 ? 10 : fuzzyDoubleCompare(v, 8.0) == 0 ? 8 : 0;
    }
    if (taken == 8 || taken == 10)
        return taken;
    if (enumOf(acqMgr_trevanishMode) != kOn)
        return 10;
    // Reached only with trevanish mode on and no view size of 8 or 10: the short records of 250
    // and 50 points fill 5 and 1 divisions.
    const int32_t length = static_cast<int32_t>(num(horzCmdr_mainRLen));
    if (length == 250)
        return 5;
    if (length == 50)
        return 1;
    return taken;
}

double convertPixelLocationToVoltage(int32_t kind, int32_t y, int32_t inZoom, int32_t zoomIndex)
{
    const VertSettings w = vertical(kind);
    int32_t h = 0, offset = 0;
    proxyPaneGeometry(inZoom, &h, &offset);
    // The pane is eight divisions high with zero in its middle row, and rows count downwards. With
    // h = 200, y = 50, scale 0.5, position 1 and offset 0: 8 * 50 / 200 = 2 divisions above the
    // middle, less 1, times 0.5 gives 0.5.
    if (inZoom == 0)
        return w.scale * (8.0 * (h / 2 - y) / h - w.position) + w.offset;
    y -= offset;
    ZoomSettings z;
    readZooms(&z);
    float f = 1.0f;
    double q = 0.0;
    // Folds the chain of zooms into one factor f and one position q relative to the acquisition. q
    // counts zoomed divisions, which is why it is multiplied by the reduced scale below, whereas
    // the waveform's own position uses the full scale.
    zOnZVParam2Acq(z.vertPos, z.vertFactors, z.sources, validZoom(zoomIndex), kind, &f, &q);
    const double scaled = w.scale / (f > 0.0f ? f : 1.0f);
    return scaled * (8.0 * (h / 2 - y) / h) - (w.position * w.scale - w.offset) - q * scaled;
}

double convertPixelLocationToTime(int32_t kind, int32_t x, int32_t inZoom, int32_t zoomIndex)
{
    SYS_ASSERT(kind >= 0 && kind < 12);
    const int32_t c = kind % 4;
    const bool delayed = enumOf(tposMgr_mainDelayMode) != kOff;
    double s = 0, h = 0, d = 0;
    if (kind >= 8) {
        s = num(refMgr_horzTDiv, c);
        // A reference carries its own horizontal shift, centred on 50 percent; moving it right of
        // centre moves its time zero right by as much.
        h = num(refMgr_hRef, c) - (50.0 - num(refMgr_horzPosition, c));
        d = num(refMgr_trigPositionDelay, c);
    } else {
        s = kind < 4 ? num(horzCmdr_mainTDiv) : num(mathMgr_horzTDiv, c);
        h = num(delayed ? tposMgr_mainDelayHRef : tposMgr_mainHRef);
        d = delayed ? num(horzCmdr_mainDTrigPosition) : 0.0;
        // A spectrum starts at its low edge. Read here in the committed view: this
        // task runs beside a transaction, whose working values are not yet the user's.
        if (kind >= 4) {
            const uint32_t base = enumOf(mathMgr_baseType, c);
            if (base == kBaseSpectralMag || base == kBaseSpectralPhase) {
                // Zero reference and a delay equal to the low edge make the left end of the
                // spectrum the starting value: centre 100 and span 50 give 75 there when the view
                // fills ten divisions.
                h = 0.0;
                d = num(spectral_centerFreq, c) - num(spectral_freqSpan, c) / 2.0;
            } else {
                SYS_ASSERT(base == kBaseTime);
            }
        }
    }
    const int32_t v = getViewSize(kind);
    // Distance from the left edge of the graticule to the reference point, in time. A view
    // narrower than ten divisions is centred, so half of the unused part comes first: h = 20 and v
    // = 5 give 1 + 2.5 = 3.5 divisions.
    const double a = s * ((h / 100.0) * v + (10.0 - v) / 2.0);
    if (inZoom == 0)
        return s * 10.0 * x / PROXY_GRAT_WIDTH - a + d;
    ZoomSettings z;
    readZooms(&z);
    int32_t f = 1;
    float q = 50.0f;
    zOnZHParam2Acq(z.horzPos, z.horzFactors, z.sources, validZoom(zoomIndex), &f, &q);
    // q is the percentage of the unzoomed ten divisions that lies in the middle of the zoom pane.
    double position = q;
    // The reference's shift is already inside a with the opposite sign, scaled by the view size;
    // for a ten-division view the two cancel.
    if (kind >= 8)
        position -= 50.0 - num(refMgr_horzPosition, c);
    const double zs = s / (f > 0 ? f : 1);
    // Left edge of the pane is its centre less five zoomed divisions. With s = 1, f = 10, q = 50,
    // a = 5 and d = 0 the pane runs from -0.5 at x = 0 to 0.5 at the full width.
    return zs * 10.0 * x / PROXY_GRAT_WIDTH + (position / 100.0) * s * 10.0 - a - zs * 5.0 + d;
}

// Answers where the waveform would sit in the zoom pane if this zoom's own vertical position were
// 0; setHandlePosition subtracts it. Each step multiplies in one zoom's scale and adds the
// position of what feeds it. Zoom index 1 with scale 2, fed by zoom index 0 with position 0.5 and
// scale 5, over a waveform at 0.3: 2 * 0.5 + 10 * 0.3 = 4.
double getZoomPosition(int32_t kind, int32_t zoomIndex)
{
    SYS_ASSERT(kind >= 0 && kind < 12);
    double product = 1.0, sum = 0.0;
    int32_t zoom = validZoom(zoomIndex);
    // Sources can be set remotely: a chain longer than the four zooms is a loop.
    for (int32_t step = 0; step < 4; ++step) {
        product *= num(zoomMgr_vertScale, kind + 12 * zoom);
        const uint32_t source = enumOf(zoomMgr_source, zoom);
        const int32_t next = zoomSourceNumber(source);
        // A source number of 1-4 names another zoom; zero or less means the acquisition, where the
        // waveform's own position closes the sum.
        if (next <= 0) {
            sum += product * vertical(kind).position;
            break;
        }
        sum += product * num(zoomMgr_vertPos, kind + 12 * (next - 1));
        zoom = next - 1;
    }
    return sum;
}

// Rounds down to a listed step so that the box still fits the pane: 2.5 gives 2, and anything
// below 1.1 gives 1.
double calcVertZoomFactor(double ratio)
{
    for (double f : kVertFactors)
        if (f <= ratio)
            return f;
    return 1.0;
}

// Largest factor whose share of the full width still holds the box. For 60 pixels of 500, factor
// 10 leaves 50 and is too narrow, factor 5 leaves 100 and is taken.
int32_t calcHorzZoomFactor(int32_t width, int32_t full)
{
    for (int32_t f : kHorzFactors)
        if (width <= full / f)
            return f;
    return 1;
}

// For math waveforms the write goes to mathMgr_UIvertPosition, a different parameter from the
// mathMgr_vertPosition that vertical() reads.
void setWfmPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, double position)
{
    SYS_ASSERT(kind >= 0 && kind < 12);
    if (inZoom != 0)
        setNum(zoomMgr_vertPos, kind + 12 * validZoom(zoomIndex), position);
    else if (kind < 4)
        setNum(signalPathMgr_position, kind, position);
    else if (kind < 8)
        setNum(mathMgr_UIvertPosition, kind - 4, position);
    else
        setNum(refMgr_vertPosition, kind - 8, position);
}

void setHandlePosition(const ProxyGrab& grab, int32_t y)
{
    // The grab may date from when the zoom pane was still open; with zoom now off the move is
    // dropped without an error.
    if (grab.inZoom != 0 && !zoomOn())
        return;
    int32_t h = 0, offset = 0;
    proxyPaneGeometry(grab.inZoom, &h, &offset);
    double z = 0.0;
    if (grab.inZoom != 0) {
        setEnum(zoomMgr_lastActivatedZoom, -1, kZoomEnum[validZoom(grab.zoomIndex)]);
        setEnum(zoomMgr_selectedAxis, -1, kZoomVertical);
        y -= offset;
        z = getZoomPosition(grab.kind, grab.zoomIndex);
    }
    // The top row is +4 divisions and the bottom -4. For h = 200, y = 50 and z = 1.5 the pane
    // position is 4 - 2 = 2, and 0.5 is stored.
    setWfmPosition(grab.kind, grab.inZoom, grab.zoomIndex, 4.0 - 8.0 * y / h - z);
}

void setCursorPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, int32_t x, int32_t y)
{
    if (enumOf(cursorMgr_state) == kOff)
        return;
    const uint32_t function = enumOf(cursorMgr_function);
    // The second source counts for the second vertical bar in split mode and for every second
    // cursor (13, 15, 17) in screen mode; otherwise both cursors of a pair measure the first
    // source.
    const bool second = (kind == 15 && function == kCursorSplit) ||
                        ((kind == 13 || kind == 15 || kind == 17) && function == kCursorScreen);
    const int32_t w = proxyWaveformIndex(enumOf(second ? cursorMgr_source2 : cursorMgr_source1));
    if (inZoom != 0 && !zoomOn())
        return;
    switch (kind) {
    case 12:
    case 13: setNum(cursorHBarReadOut[kind - 12], -1, convertPixelLocationToVoltage(w, y, inZoom, zoomIndex)); break;
    case 14:
    case 15: setNum(cursorVBarReadOut[kind - 14], -1, convertPixelLocationToTime(w, x, inZoom, zoomIndex)); break;
    case 16:
    // Kinds 16 and 17 move in both directions, so one drag writes a time and a voltage.
    case 17:
        setNum(cursorVBarReadOut[kind - 16], -1, convertPixelLocationToTime(w, x, inZoom, zoomIndex));
        setNum(cursorHBarReadOut[kind - 16], -1, convertPixelLocationToVoltage(w, y, inZoom, zoomIndex));
        break;
    default: SYS_ASSERT(0);
    }
}

void setTrigLevPosition(int32_t kind, int32_t inZoom, int32_t zoomIndex, int32_t y)
{
    if (inZoom != 0 && !zoomOn())
        return;
    if (kind < 19 || kind > 36) {
        SYS_logMsg("setTrigLevPosition: bad object ID\n");
        SYS_ASSERT(0);
        return;
    }
    const TrigLevelRow& row = kTrigLevels[kind - 19];
    // For kinds 28-31 the channel is kind - 28; for the others it follows whatever source the
    // trigger setting names at this moment, and the pixel is scaled by that waveform.
    const int32_t w = row.source == 0 ? kind - 28 : proxyWaveformIndex(enumOf(row.source));
    setNum(row.level, -1, convertPixelLocationToVoltage(w, y, inZoom, zoomIndex));
}

void setZoomBoxIndicatorPosition(int32_t kind, int32_t x)
{
    SYS_ASSERT(37 <= kind && 40 >= kind);   // ZOOM_IND1 <= whichZoomInd && ZOOM_IND4 >= whichZoomInd
    const int32_t k = kind - 37;
    setEnum(zoomMgr_lastActivatedZoom, -1, kZoomEnum[k]);
    setEnum(zoomMgr_selectedAxis, -1, kZoomHorizontal);
    // x already has the graticule's left edge taken off, so a quarter of the width is 25 percent.
    setNum(zoomMgr_horzPos, k, x * 100.0 / PROXY_GRAT_WIDTH);
}

void setSelectedVertexPosition(int32_t x, int32_t y)
{
    // The vertex is measured on the mask's source waveform and in the main graticule, whatever
    // pane was touched.
    const int32_t w = proxyWaveformIndex(enumOf(maskCount_source));
    setNum(maskEdit_vertexY, -1, convertPixelLocationToVoltage(w, y, 0, 0));
    setNum(maskEdit_vertexX, -1, convertPixelLocationToTime(w, x, 0, 0));
}

uint32_t setHRefPosition(int32_t x)
{
    const int32_t v = getViewSize(0);
    // The percentage below divides by v, so zero divisions must be refused here.
    if (v <= 0) {
        SYS_logMsg("CvxProxy: caret not moved, channel 1 fills %ld divisions\n", static_cast<_Vx_usr_arg_t>(v));
        return PROXY_OBJ_REJECTED;
    }
    // A division is 50 pixels wide. For v = 5 the view starts at pixel 125, and x = 250 is (250 -
    // 125) * 100 / 250 = 50 percent.
    const int32_t left = static_cast<int32_t>((10.0 - v) / 2.0 * 50.0);
    const double percent = (x - left) * 100.0 / (50.0 * v);
    const bool delayed = enumOf(tposMgr_mainDelayMode) != kOff;
    setNum(delayed ? tposMgr_mainDelayHRef : tposMgr_mainHRef, -1, percent);
    return 0;
}

uint32_t proxyMoveObject(const ProxyGrab& grab, int32_t x, int32_t y)
{
    // The limit comes before the subtraction, so an extreme coordinate cannot overflow in it.
    x = nearScreen(x) - PROXY_GRAT_LEFT;
    y = nearScreen(y) - PROXY_GRAT_TOP;
    const int32_t k = grab.kind;
    if (k == 42) {
        SYS_logMsg("processSetObjectCommand: Set request with no object.\n");
        SYS_ASSERT(0);
        return PROXY_OBJ_HELD_STATE;
    }
    // Handled apart from the rest because it is the one move that can be refused, and its result
    // has to reach the caller.
    if (k == 18)
        return setHRefPosition(x);
    // What remains after these ranges goes to setHandlePosition, which needs a waveform kind of
    // 0-11; any other number ends in an assert further down.
    if (k >= 12 && k <= 17)
        setCursorPosition(k, grab.inZoom, grab.zoomIndex, x, y);
    else if (k >= 19 && k <= 36)
        setTrigLevPosition(k, grab.inZoom, grab.zoomIndex, y);
    else if (k >= 37 && k <= 40)
        setZoomBoxIndicatorPosition(k, x);
    else if (k == 41)
        setSelectedVertexPosition(x, y);
    else
        setHandlePosition(grab, y);
    return 0;
}

void doZoom(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t h, int32_t i, int32_t source, bool zoomOnZoom)
{
    validZoom(i);
    SYS_ASSERT(y2 != y1 && h > 0);
    const int32_t w = proxyWaveformIndex(enumOf(wfmMgr_lastSelectedWFM));
    // Opening zoom from the off state clears all four zooms first, so that just the requested one
    // appears. The test has to come before zoomMgr_state is switched on below.
    if (!zoomOn())
        for (int32_t k = 0; k < 4; ++k)
            setEnum(zoomMgr_multiState, k, kOff);
    setEnum(zoomMgr_multiState, i, kOn);
    setEnum(zoomMgr_state, -1, kOn);
    setEnum(zoomMgr_lastActivatedZoom, -1, kZoomEnum[i]);

    // Middle of the box as a percentage of the width: 100 to 200 on a graticule 500 wide gives 30.
    double c = ((x2 - x1) / 2.0 + x1) * 100.0 / PROXY_GRAT_WIDTH;
    const double m = (y2 - y1) / 2.0 + y1;
    double factor = calcVertZoomFactor(static_cast<double>(h) / (y2 - y1));
    double sv = 1.0, sh = 1.0, sq = 0.0;
    // source == i leaves the zoom's source setting as it is, since pointing a zoom at itself would
    // make a loop.
    if (zoomOnZoom && source == i) {
        // A box drawn in the zoom's own pane composes with what it shows.
        sv = num(zoomMgr_vertScale, 12 * i + w);
        sh = num(zoomMgr_horzScale, i);
        const double hp = num(zoomMgr_horzPos, i);
        const double vp = num(zoomMgr_vertPos, 12 * i + w);
        // Both scales are divisors below, so a stored value of zero or less is taken as 1.
        if (sv <= 0)
            sv = 1.0;
        if (sh <= 0)
            sh = 1.0;
        // The total magnification, not the increment, has to land on a listed step. With sv = 1.5
        // and factor 3 the product 4.5 becomes 4, the factor 2.667, and sv * factor stores 4
        // again.
        factor = calcVertZoomFactor(sv * factor) / sv;
        // The pane shows 100 / sh percent around hp, so a distance from its middle shrinks by sh:
        // hp = 40, sh = 5 and c = 30 give 36.
        c = hp + (c - 50.0) / sh;
        sq = vp * factor;
    } else if (zoomOnZoom) {
        setEnum(zoomMgr_source, i, kZoomEnum[validZoom(source)]);
    } else {
        setEnum(zoomMgr_source, i, kZoomAcq);
    }
    // Brings the middle of the box to the middle of the pane. For h = 200 and m = 150 the box lies
    // 2 divisions below centre, and with factor 2 the traces must rise by 4.
    const double position = (m / h * 8.0 - 4.0) * factor + sq;
    setNum(zoomMgr_horzScale, i, calcHorzZoomFactor(x2 - x1, PROXY_GRAT_WIDTH) * static_cast<int32_t>(sh));
    setNum(zoomMgr_horzPos, i, c);
    // All twelve waveforms get the same scale and position, though in the zoom-on-own-pane case
    // both were worked out from the last selected waveform's values.
    for (int32_t k = 0; k < 12; ++k) {
        setNum(zoomMgr_vertScale, 12 * i + k, sv * factor);
        setNum(zoomMgr_vertPos, 12 * i + k, position);
    }
}

uint32_t proxyAreaSelect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t opType)
{
    // The low byte is the operation and the next byte the zoom the box was drawn in: 0x0118 is
    // operation 24, which sets up zoom index 0 with zoom index 1 as its source.
    const int32_t kind = static_cast<int32_t>(opType & 0xFFu);
    const int32_t sourceZoom = static_cast<int32_t>((opType >> 8) & 0xFFu);
    const bool known = (kind >= 1 && kind <= 5 && kind != 3) || (kind >= 10 && kind <= 14) ||
                       (kind >= 20 && kind <= 31);
    // The source zoom matters to operations 24-27 alone, so other operations may carry any value
    // in that byte.
    if (!known || (kind >= 24 && kind <= 27 && sourceZoom > 3)) {
        SYS_logMsg("Proxy::processAreaSelectCommand: Unkown request %#lx\n", static_cast<_Vx_usr_arg_t>(opType));
        return PROXY_OBJ_REJECTED;
    }
    const bool zooming = (kind >= 11 && kind <= 14) || (kind >= 20 && kind <= 27);
    // Tested on the limited coordinates, because two different corners far off the screen can both
    // become 100000 and so leave no width. Refusal comes before the first write, and doZoom relies
    // on it for y2 != y1.
    if (zooming && !spansArea(nearScreen(x1), nearScreen(y1), nearScreen(x2), nearScreen(y2))) {
        SYS_logMsg("CvxProxy: area select %#lx without width or height refused\n",
                   static_cast<_Vx_usr_arg_t>(opType));
        return PROXY_OBJ_REJECTED;
    }
    const uint32_t waveform = enumOf(wfmMgr_lastSelectedWFM);
    const int32_t w = proxyWaveformIndex(waveform);
    x1 = nearScreen(x1) - PROXY_GRAT_LEFT;
    x2 = nearScreen(x2) - PROXY_GRAT_LEFT;
    y1 = nearScreen(y1) - PROXY_GRAT_TOP;
    y2 = nearScreen(y2) - PROXY_GRAT_TOP;
    int32_t h = PROXY_GRAT_HEIGHT;
    const bool zoom = zoomOn();
    if (zoom) {
        // The pane of the first corner.
        int32_t zh = 0, zoff = 0;
        proxyPaneGeometry(1, &zh, &zoff);
        // With the full-height split there is no boundary and the zoom pane is taken. Otherwise
        // the first corner decides for both: in the 50/50 split row 210 is row 6 of the zoom pane,
        // while row 203 still counts as main.
        const bool inZoomPane = enumOf(zoomMgr_graticuleSplit) == kGrat100 || y1 > zoff - 1;
        int32_t offset = 0;
        proxyPaneGeometry(inZoomPane ? 1 : 0, &h, &offset);
        if (y1 >= offset) {
            y1 -= offset;
            y2 -= offset;
        }
    }

    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 5: {
        // Percentages of the pane chosen above, with y counted from its top.
        double xs[2] = {x1 * 100.0 / PROXY_GRAT_WIDTH, x2 * 100.0 / PROXY_GRAT_WIDTH};
        double ys[2] = {y1 * 100.0 / h, y2 * 100.0 / h};
        if ((kind == 4 || kind == 5) && zoom) {
            // Drawn in the last activated zoom's pane: back to the main graticule.
            int32_t z = 0;
            const uint32_t last = enumOf(zoomMgr_lastActivatedZoom);
            for (int32_t k = 0; k < 4; ++k)
                if (kZoomEnum[k] == last)
                    z = k;
            double hf = num(zoomMgr_horzScale, z), hp = num(zoomMgr_horzPos, z);
            double vf = num(zoomMgr_vertScale, 12 * z + w), vp = num(zoomMgr_vertPos, 12 * z + w);
            for (int32_t k = 0; k < 2; ++k) {
                xs[k] = hp + (xs[k] - 50.0) / hf;
                // Undoes the position doZoom stores: vp = 4 and vf = 2 put the pane's middle at (2
                // + 4) * 12.5 = 75 percent of the main height, and distances from the middle
                // shrink by vf.
                ys[k] = (vp / vf + 4.0) * 100.0 / 8.0 + (ys[k] - 50.0) / vf;
            }
        }
        // Order matters: the mode goes off first and the wanted one is set last, so source and
        // limits change while the histogram is off.
        setEnum(histogram_mode, -1, kOff);
        setEnum(histogram_source, -1, objectTypeToWfmEnum(w));
        setEnum(histogram_boxXYlock, -1, kHistoLimits);
        setEnum(histogram_countReset, -1, kOn);
        setNum(histogram_boxX1Pcnt, -1, xs[0]);
        setNum(histogram_boxX2Pcnt, -1, xs[1]);
        setNum(histogram_boxY1Pcnt, -1, ys[0]);
        setNum(histogram_boxY2Pcnt, -1, ys[1]);
        setEnum(histogram_displayState, -1, kOn);
        setEnum(histogram_mode, -1, kind == 2 || kind == 4 ? kHistoHoriz : kHistoVert);
        break;
    }
    case 10:
        // setCursorPosition returns at once while cursors are off, so they must be on before the
        // two calls below. Horizontal bars have no time to gate with and are replaced by vertical
        // ones; other functions already in use are kept.
        if (enumOf(cursorMgr_function) == kCursorHBar || enumOf(cursorMgr_state) == kOff) {
            setEnum(cursorMgr_function, -1, kCursorVBar);
            setEnum(cursorMgr_state, -1, kOn);
        }
        setEnum(measMgr_gating, 0, kMeasGatingCursor);
        setCursorPosition(14, 0, 0, x1, y1);
        setCursorPosition(15, 0, 0, x2, y2);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        doZoom(x1, y1, x2, y2, h, kind - 11, 0, false);
        // Gating names the zoom after doZoom has set it up; operations 20-23 make the same zoom
        // without touching the gating.
        setEnum(measMgr_gating, 0, kZoomEnum[kind - 11]);
        break;
    case 20:
    case 21:
    case 22:
    case 23: doZoom(x1, y1, x2, y2, h, kind - 20, 0, false); break;
    case 24:
    case 25:
    case 26:
    case 27: doZoom(x1, y1, x2, y2, h, kind - 24, sourceZoom, true); break;
    // The check at the top leaves just 28-31 for this branch. It closes one zoom and ignores the
    // corners; zoomMgr_state stays as it was.
    default: setEnum(zoomMgr_multiState, kind - 28, kOff); break;
    }
    return 0;
}

uint32_t Proxy::processSetObjectCommand(const ProxyRequestData& r)
{
    // A negative heldRequest means nothing is being held, so there is no object to move. Otherwise
    // the object and pane remembered in proxyPicking are used, and the request supplies only the
    // new position.
    if (proxyPicking.heldRequest < 0)
        return PROXY_OBJ_HELD_STATE;
    return proxyMoveObject({proxyPicking.lastTouched, proxyPicking.inZoom.inZoom, proxyPicking.inZoom.zoomIndex},
                           r.x, r.y);
}

uint32_t Proxy::processAreaSelectCommand(const ProxyRequestData& r)
{
    return proxyAreaSelect(r.x1, r.y1, r.x2, r.y2, r.opType);
}
