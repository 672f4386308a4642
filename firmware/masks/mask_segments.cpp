/*
 * Stores mask polygons as byte blocks and converts normalized masks into the time and voltage of
 * the mask source. A block holds a four-byte vertex count followed by eight bytes per vertex, x
 * then y, with vertices numbered from 1. The accessors keep count and length within bounds, and
 * the copy, create and load functions work on the same layout. For a conversion, initMaskXforms
 * must succeed first: it fills the file-level scales, offsets and screen edges that
 * convertNXToTime and convertNYToVolts then read, so only one mask can be converted at a time.
 */
#include "masks/mask_segments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "masks/standard_masks.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "waveform/wfm_slot_id.h"
#include "waveform/wfm_slot_interface.h"

namespace {

// Blocks are big-endian whatever the processor: the bytes 0, 0, 1, 2 read as 258. Going byte by
// byte also spares the data any alignment.
uint32_t getWord(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void putWord(uint8_t* p, uint32_t w)
{
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

float getFloat(const uint8_t* p)
{
    const uint32_t w = getWord(p);
    float f;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&f, &w, 4);
    return f;
}

void putFloat(uint8_t* p, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    putWord(p, w);
}

// The conversion state of initMaskXforms (one constraint at a time uses it).
double dMaxX = -1000000.0, dMinX = 1000000.0, dMaxY = -1000000.0, dMinY = 1000000.0;
// A scale of 0 means that no usable conversion has been set up, and converted refuses to work with
// it.
double dXScale = 0.0, dXOffset = 0.0, dYScale = 0.0, dYOffset = 0.0;
float fXGratMin = 0.0f, fXGratMax = 0.0f, fYGratMin = 0.0f, fYGratMax = 0.0f;

constexpr uint32_t kDelayModeOn = 0x00268004u;   // ON
constexpr uint32_t maskCount_source = 0x018800F0u;
constexpr uint32_t signalPathMgr_gain = 0x0053405Cu;
constexpr uint32_t signalPathMgr_offset = 0x0054C05Cu;
constexpr uint32_t signalPathMgr_position = 0x0055805Cu;
constexpr uint32_t mathMgr_vertScale = 0x00B740E0u;
constexpr uint32_t mathMgr_vertOffset = 0x00B6C060u;
constexpr uint32_t mathMgr_vertPosition = 0x00B700E0u;
constexpr uint32_t refMgr_vertScale = 0x00B24160u;
constexpr uint32_t refMgr_vertOffset = 0x00B1C060u;
constexpr uint32_t refMgr_vertPosition = 0x00B20060u;
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260u;
constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060u;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070u;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0u;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160u;

// The mask sources: channels, math waveforms, references, four each.
constexpr uint32_t kMaskSources[12] = {0x00448004u, 0x0044C004u, 0x00450004u, 0x00454004u,   // WFMch1-4
                                       0x00484004u, 0x00488004u, 0x0048C004u, 0x006AC004u,   // WFMmath1-4
                                       0x004A0004u, 0x004A4004u, 0x004A8004u, 0x004AC004u};  // WFMref1-4

// Turns one normalized coordinate into a physical one. A zero scale is logged and gives NaN, so
// callers have to check for that before storing the result.
double converted(float n, double scale, double offset, float edgeMin, float edgeMax, const char* what)
{
    if (scale == 0.0) {
        SYS_logMsg("mask conversion: %s is 0, the edit is refused\n", reinterpret_cast<_Vx_usr_arg_t>(what));
        return std::nan("");
    }
    // Coordinates this far out mean beyond the screen and not a position, so they land on the
    // screen edge instead of being scaled.
    if (n >= kMaskBeyondEdge)
        return edgeMax;
    if (n <= -kMaskBeyondEdge)
        return edgeMin;
    return static_cast<float>(n * scale + offset);
}

}  // namespace

// Gives the number of vertices that can really be read: the stored count, limited by what the
// length holds and by the maximum, and never negative. A stored count of 50 in a block of 36 bytes
// gives (36 - 4) / 8 = 4.
int32_t maskSegmentCount(const dbmsBlock& block)
{
    if (block.data == nullptr || block.length < 4)
        return 0;
    const int64_t stored = static_cast<int32_t>(getWord(block.data));
    const int64_t room = (block.length - 4) / 8;
    int64_t count = stored < room ? stored : room;
    if (count > kMaskMaxVertices)
        count = kMaskMaxVertices;
    return count < 0 ? 0 : static_cast<int32_t>(count);
}

void maskSegmentVertex(const dbmsBlock& block, int32_t v, float* x, float* y)
{
    SYS_ASSERT(v >= 1 && v <= maskSegmentCount(block));
    // Vertex 1 follows the count word directly, so vertex 3 starts at byte 20.
    const uint8_t* p = block.data + 4 + 8 * (v - 1);
    *x = getFloat(p);
    *y = getFloat(p + 4);
}

void setMaskSegmentVertex(dbmsBlock& block, int32_t v, float x, float y)
{
    // Checked against the maximum and not the present count, so vertices can be written in any
    // order relative to the count. The storage behind data must therefore have room for the
    // vertex, whatever length says.
    SYS_ASSERT(v >= 1 && v <= kMaskMaxVertices && block.data != nullptr);
    uint8_t* p = block.data + 4 + 8 * (v - 1);
    putFloat(p, x);
    putFloat(p + 4, y);
}

void setMaskSegmentCount(dbmsBlock& block, int32_t count)
{
    SYS_ASSERT(count >= 0 && count <= kMaskMaxVertices && block.data != nullptr);
    putWord(block.data, static_cast<uint32_t>(count));
    // The length follows the count, 28 bytes for 3 vertices, because maskSegmentCount would
    // otherwise cut the count to the old length.
    block.length = 4 + 8 * count;
}

void copyMaskSegment(int segment, const dbmsBlock* from, dbmsBlock* to)
{
    SYS_ASSERT(segment >= 0 && segment < kMaskSegments);
    const dbmsBlock& f = from[segment];
    dbmsBlock& t = to[segment];
    // A client's block may claim more vertices than it holds or than the 404
    // bytes of the target take.
    const int32_t count = maskSegmentCount(f);
    // memmove allows source and target to share storage.
    if (count > 0)
        std::memmove(t.data + 4, f.data + 4, static_cast<size_t>(8 * count));
    putWord(t.data, static_cast<uint32_t>(count));
    // The source's length is kept up to the target's capacity, but it never falls below what the
    // copied vertices need. An empty source without data thus becomes a 4-byte block with a count
    // of 0.
    const int32_t length = std::min(f.length, kMaskSegmentBytes);
    t.length = std::max(length, 4 + 8 * count);
}

// Only the count word changes; the length and the old vertex bytes stay in place.
void zeroMaskSegmentPointCount(int segment, dbmsBlock* mask)
{
    SYS_ASSERT(segment >= 0 && segment < kMaskSegments && mask[segment].data != nullptr);
    putWord(mask[segment].data, 0);
}

// Makes a triangle around the screen centre, one division to each side and one up and down at its
// right edge. Without usable scales it returns false and leaves the segment untouched.
bool createNewUserSegment(dbmsBlock* segment)
{
    double vs, vp, vo, hs, hr, hd;
    if (!getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd))
        return false;
    // The value at the screen's centre line: at 0.5 V per division, position 1 and offset 0 it is
    // -0.5 V.
    const double yc = vo - vp * vs;
    // The time at the centre column: with the reference at 0.1, 1 us per division and no delay it
    // is 4 us.
    const double xc = hd + (5.0 - 10.0 * hr) * hs;
    setMaskSegmentCount(*segment, 3);
    setMaskSegmentVertex(*segment, 1, static_cast<float>(xc - hs), static_cast<float>(yc));
    setMaskSegmentVertex(*segment, 2, static_cast<float>(xc + hs), static_cast<float>(yc - vs));
    setMaskSegmentVertex(*segment, 3, static_cast<float>(xc + hs), static_cast<float>(yc + vs));
    return true;
}

void loadStandardSegment(const float* vertices, dbmsBlock& block)
{
    // The table starts with its count, element 1 is not read, and vertex v sits at 2v and 2v + 1,
    // so the first pair is at elements 2 and 3.
    const auto count = static_cast<int32_t>(vertices[0]);
    SYS_ASSERT(count >= 0 && count <= kMaskMaxVertices);
    setMaskSegmentCount(block, count);
    for (int32_t v = 1; v <= count; ++v)
        setMaskSegmentVertex(block, v, vertices[2 * v], vertices[2 * v + 1]);
}

// Reads the scales from the dirty view of the database. The outputs may be used only when it
// returns true; an unknown source leaves them unset.
bool getMaskScales(double* vScale, double* vPosition, double* vOffset, double* hScale, double* hReference,
                   double* hDelay)
{
    const uint32_t source = dbDirty->getEnum(maskCount_source, dbErrorAssert, kMaskSources[0]);
    int32_t found = -1;
    for (int32_t i = 0; i < 12 && found < 0; ++i)
        if (kMaskSources[i] == source)
            found = i;
    if (found < 0) {
        SYS_logMsg("mask source 0x%08X has no vertical scale, the edit is refused\n",
                   static_cast<_Vx_usr_arg_t>(source));
        return false;
    }
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(slotIdFromDbWfmEnum(source), &kind, &number);
    // Slot numbers start at 1 and database indexes at 0, so channel 2 reads index 1.
    const auto i = static_cast<uint32_t>(number - 1);
    switch (kind) {
    case WFM_SLOT_CH:
        *vScale = dbDirty->getFloatAt(signalPathMgr_gain, i, dbErrorAssert, 1.0f);
        *vOffset = dbDirty->getFloatAt(signalPathMgr_offset, i, dbErrorAssert, 0.0f);
        *vPosition = dbDirty->getFloatAt(signalPathMgr_position, i, dbErrorAssert, 0.0f);
        break;
    case WFM_SLOT_MATH:
        *vScale = dbDirty->getDoubleAt(mathMgr_vertScale, i, dbErrorAssert, 1.0);
        *vOffset = dbDirty->getDoubleAt(mathMgr_vertOffset, i, dbErrorAssert, 0.0);
        *vPosition = dbDirty->getDoubleAt(mathMgr_vertPosition, i, dbErrorAssert, 0.0);
        break;
    case WFM_SLOT_REF:
        *vScale = dbDirty->getDoubleAt(refMgr_vertScale, i, dbErrorAssert, 1.0);
        *vOffset = dbDirty->getDoubleAt(refMgr_vertOffset, i, dbErrorAssert, 0.0);
        *vPosition = dbDirty->getDoubleAt(refMgr_vertPosition, i, dbErrorAssert, 0.0);
        break;
    default: return false;
    }
    *hScale = dbDirty->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 1e-6);
    // The reference is stored in percent and returned as a fraction, 50 as 0.5. Delay mode has a
    // reference of its own, and outside it the delay counts as 0.
    if (dbDirty->getEnum(tposMgr_mainDelayMode, dbErrorAssert, 0) != kDelayModeOn) {
        *hReference = dbDirty->getDouble(tposMgr_mainHRef, dbErrorAssert, 50.0) / 100.0;
        *hDelay = 0.0;
    } else {
        *hReference = dbDirty->getDouble(tposMgr_mainDelayHRef, dbErrorAssert, 50.0) / 100.0;
        *hDelay = dbDirty->getDouble(horzCmdr_mainDTPos, dbErrorAssert, 0.0);
    }
    return true;
}

// Finds the extent of all segments together, so that they are scaled as one mask. Vertices marked
// as beyond the edge would stretch it and are left out, for x and y separately: a point with x off
// the screen still contributes its y.
void initMaskMinMaxVertices(const dbmsBlock mask[kMaskSegments])
{
    dMaxX = dMaxY = -1000000.0;
    dMinX = dMinY = 1000000.0;
    for (int32_t s = 0; s < kMaskSegments; ++s)
        for (int32_t v = 1; v <= maskSegmentCount(mask[s]); ++v) {
            float x, y;
            maskSegmentVertex(mask[s], v, &x, &y);
            if (x > -kMaskBeyondEdge && x < kMaskBeyondEdge) {
                dMaxX = x >= dMaxX ? x : dMaxX;
                dMinX = x < dMinX ? x : dMinX;
            }
            if (y > -kMaskBeyondEdge && y < kMaskBeyondEdge) {
                dMaxY = y >= dMaxY ? y : dMaxY;
                dMinY = y < dMinY ? y : dMinY;
            }
        }
}

void initMaskYXform(double maskScaleV, double vScale, double vPosition, double vOffset)
{
    // The finite height spans six divisions, centred on the screen's centre line.
    const double h = 3.0 * (maskScaleV != 0.0 ? maskScaleV : vScale);
    dYScale = 2.0 * h / (dMaxY - dMinY);
    dYOffset = vOffset - vPosition * vScale + h - dMaxY * dYScale;
    // The edges lie four divisions from the centre line and use the source's scale, since they
    // describe the screen and not the mask.
    fYGratMax = static_cast<float>((4.0 - vPosition) * vScale + vOffset);
    fYGratMin = static_cast<float>((-4.0 - vPosition) * vScale + vOffset);
}

void initMaskXXform(double maskScaleH, double hScale, double hReference, double)
{
    // The finite width spans ten divisions of the mask's scale about the screen
    // centre. The user mask is drawn with time zero at its horizontal position
    // and no delay term, as the standard mask is drawn about the centre column
    // whatever the delay: a delay term here would move the copy off the place
    // the standard was shown.
    const double a = 5.0 * maskScaleH;
    // The time at the screen centre. With the reference at 0.5 it is 0, and a mask from 0 to 1 at
    // 1 ns per division then spans -5 ns to 5 ns.
    const double t0 = (0.5 - hReference) * 10.0 * hScale;
    dXScale = 2.0 * a / (dMaxX - dMinX);
    dXOffset = t0 - a - dMinX * dXScale;
    fXGratMin = static_cast<float>(t0 - 5.0 * hScale);
    fXGratMax = static_cast<float>(t0 + 5.0 * hScale);
}

bool initMaskXforms(const dbmsBlock mask[kMaskSegments], double maskScaleV, double maskScaleH)
{
    double vs, vp, vo, hs, hr, hd;
    if (!getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd))
        return false;
    // The extent must come first, because both transforms divide by it.
    initMaskMinMaxVertices(mask);
    initMaskYXform(maskScaleV, vs, vp, vo);
    initMaskXXform(maskScaleH, hs, hr, hd);
    // A horizontal mask scale of 0 has no fallback; for a mask of some width it gives a dXScale of
    // 0 and ends here as false.
    return dXScale != 0.0 && dYScale != 0.0;
}

// Valid only after initMaskXforms returned true; the constants used are those of the mask it was
// last given.
double convertNXToTime(float x) { return converted(x, dXScale, dXOffset, fXGratMin, fXGratMax, "dXScale"); }

double convertNYToVolts(float y) { return converted(y, dYScale, dYOffset, fYGratMin, fYGratMax, "dYScale"); }
