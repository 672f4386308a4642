// The mask segments as the database holds them: one block per segment, a 32-bit
// vertex count followed by count (x, y) pairs of 32-bit floats, big-endian as
// every stored and transmitted format. Blocks come from clients too, so every
// reader takes the count only as far as the block's length and the 50 vertices
// a segment holds reach; writers need a block buffer of kMaskSegmentBytes at least.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

constexpr int32_t kMaskSegments = 16;
constexpr int32_t kMaskMaxVertices = 50;
constexpr int32_t kMaskSegmentBytes = 4 + 8 * kMaskMaxVertices;   // 404
// A coordinate at least this large stands for beyond the screen edge.
constexpr float kMaskBeyondEdge = 1000000.0f;

// The vertices a block holds (0-50).
int32_t maskSegmentCount(const dbmsBlock& block);
// Vertex v (1..count) of a block.
void maskSegmentVertex(const dbmsBlock& block, int32_t v, float* x, float* y);
void setMaskSegmentVertex(dbmsBlock& block, int32_t v, float x, float y);
// Sets the count (0-50) and the block length that goes with it.
void setMaskSegmentCount(dbmsBlock& block, int32_t count);

// A standard's vertex array (two float counts, then the pairs) into a block;
// a count above 50 is an assertion.
void loadStandardSegment(const float* vertices, dbmsBlock& block);

// The editing support of the mask constraint functions. Everything runs in the
// transaction manager's task, where an assertion would stop every setting: a
// source or scale they cannot convert with answers false, and the constraint
// refuses the edit.

// The current scales of the mask source (working values): vertical scale,
// position (div) and offset, and of the time base: s/div, the horizontal
// reference as a fraction and the delay (s, 0 without delay mode). False for a
// source that is neither a channel, a math waveform nor a reference.
bool getMaskScales(double* vScale, double* vPosition, double* vOffset, double* hScale, double* hReference,
                   double* hDelay);

// The conversion of a standard mask's normalized units into seconds and volts:
// the finite extents of the 16 blocks, then the vertical and horizontal
// transforms; one conversion at a time (the state is shared).
void initMaskMinMaxVertices(const dbmsBlock mask[kMaskSegments]);
void initMaskYXform(double maskScaleV, double vScale, double vPosition, double vOffset);
void initMaskXXform(double maskScaleH, double hScale, double hReference, double hDelay);
// The three with the scales of getMaskScales; false when those cannot be read
// or a transform has no scale (nothing then may be converted).
bool initMaskXforms(const dbmsBlock mask[kMaskSegments], double maskScaleV, double maskScaleH);
// Beyond-edge coordinates become the screen edges. Without a scale: NaN and an
// error message.
double convertNXToTime(float x);
double convertNYToVolts(float y);

// The starting triangle of a new segment, one division wide and two high,
// pointing left at the screen centre; false (block untouched) when the scales
// cannot be read.
bool createNewUserSegment(dbmsBlock* segment);
// Segment s (0-15) of one 16-block mask into the same segment of another: the
// count (as far as the block's length and 50 vertices reach), the length and
// the vertices.
void copyMaskSegment(int segment, const dbmsBlock* from, dbmsBlock* to);
// Count 0; the length stays.
void zeroMaskSegmentPointCount(int segment, dbmsBlock* mask);
// The same for blocks held one by one (the constraints' arguments).
inline void copyMaskSegment(const dbmsBlock& from, dbmsBlock& to) { copyMaskSegment(0, &from, &to); }
// An emptied segment as the database keeps it: count 0, length 4.
inline void emptyMaskSegment(dbmsBlock& block)
{
    zeroMaskSegmentPointCount(0, &block);
    block.length = 4;
}
