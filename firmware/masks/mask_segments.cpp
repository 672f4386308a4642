#include "masks/mask_segments.h"

#include <cmath>
#include <cstring>

#include "masks/standard_masks.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

namespace {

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
    std::memcpy(&f, &w, 4);
    return f;
}

void putFloat(uint8_t* p, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    putWord(p, w);
}

// The transform of initMaskXforms.
double secondsPerUnit = 0.0;
double voltsPerUnit = 1.0;

float mapped(float v, double scale)
{
    return std::fabs(v) >= kMaskBeyondEdge ? v : static_cast<float>(v * scale);
}

constexpr uint32_t maskPre_horzScale = 0x018D0060u;
constexpr uint32_t maskPre_horzPosition = 0x018CC0DCu;
constexpr uint32_t maskPre_horzDelay = 0x018C8060u;
constexpr uint32_t maskPre_vertScale = 0x018E805Cu;
constexpr uint32_t maskPre_vertPosition = 0x018E405Cu;
constexpr uint32_t maskPre_vertOffset = 0x018E00DCu;

}  // namespace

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
    const uint8_t* p = block.data + 4 + 8 * (v - 1);
    *x = getFloat(p);
    *y = getFloat(p + 4);
}

void setMaskSegmentVertex(dbmsBlock& block, int32_t v, float x, float y)
{
    SYS_ASSERT(v >= 1 && v <= kMaskMaxVertices && block.data != nullptr);
    uint8_t* p = block.data + 4 + 8 * (v - 1);
    putFloat(p, x);
    putFloat(p + 4, y);
}

void setMaskSegmentCount(dbmsBlock& block, int32_t count)
{
    SYS_ASSERT(count >= 0 && count <= kMaskMaxVertices && block.data != nullptr);
    putWord(block.data, static_cast<uint32_t>(count));
    block.length = 4 + 8 * count;
}

void copyMaskSegment(const dbmsBlock& from, dbmsBlock& to)
{
    const int32_t count = maskSegmentCount(from);
    if (count > 0)
        std::memmove(to.data + 4, from.data + 4, static_cast<size_t>(8 * count));
    setMaskSegmentCount(to, count);
}

void zeroMaskSegmentPointCount(dbmsBlock& block)
{
    setMaskSegmentCount(block, 0);
}

void createNewUserSegment(dbmsBlock& block, double horzScale, double vertScale)
{
    const auto h = static_cast<float>(horzScale * 0.5), v = static_cast<float>(vertScale * 0.5);
    setMaskSegmentCount(block, 3);
    setMaskSegmentVertex(block, 1, -h, -v);
    setMaskSegmentVertex(block, 2, 0.0f, v);
    setMaskSegmentVertex(block, 3, h, -v);
}

void loadStandardSegment(const float* vertices, dbmsBlock& block)
{
    const auto count = static_cast<int32_t>(vertices[0]);
    SYS_ASSERT(count >= 0 && count <= kMaskMaxVertices);
    setMaskSegmentCount(block, count);
    for (int32_t v = 1; v <= count; ++v)
        setMaskSegmentVertex(block, v, vertices[2 * v], vertices[2 * v + 1]);
}

void getMaskScales(double* horzScale, double* horzPosition, double* horzDelay, double* vertScale,
                   double* vertPosition, double* vertOffset)
{
    *horzScale = dbDirty->getDouble(maskPre_horzScale, dbErrorAssert, 1.0);
    *horzPosition = dbDirty->getFloat(maskPre_horzPosition, dbErrorAssert, 50.0f);
    *horzDelay = dbDirty->getDouble(maskPre_horzDelay, dbErrorAssert, 0.0);
    *vertScale = dbDirty->getFloat(maskPre_vertScale, dbErrorAssert, 1.0f);
    *vertPosition = dbDirty->getFloat(maskPre_vertPosition, dbErrorAssert, 0.0f);
    *vertOffset = dbDirty->getFloat(maskPre_vertOffset, dbErrorAssert, 0.0f);
}

void initMaskXforms(int32_t standard, double bitWidth, double vertScale)
{
    secondsPerUnit = bitWidth;
    float amplitude = 0.0f;
    if (standard != 0)
        rd_stan_mask_field(standard, stanFieldAmplitude, &amplitude);
    // Electrical pulse masks are in volts already; a normalized eye spans five
    // divisions from one logic level to the other.
    voltsPerUnit = amplitude != 0.0f ? 1.0 : vertScale * 5.0;
}

float convertNXToTime(float nx) { return mapped(nx, secondsPerUnit); }
float convertNYToVolts(float ny) { return mapped(ny, voltsPerUnit); }
