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

// Copies count, length and vertices of one segment block.
void copyMaskSegment(const dbmsBlock& from, dbmsBlock& to);
// Count 0, length 4.
void zeroMaskSegmentPointCount(dbmsBlock& block);
// A default triangle (3 vertices, 28 bytes) about the centre, one division wide
// and high at the given scales (seconds and volts per division).
void createNewUserSegment(dbmsBlock& block, double horzScale, double vertScale);
// A standard's vertex array (two float counts, then the pairs) into a block;
// a count above 50 is an assertion.
void loadStandardSegment(const float* vertices, dbmsBlock& block);

// The current mask scales (working values of the current mask): horizontal scale
// (s/div), position (%) and delay (s), vertical scale (V/div), position (div) and
// offset (V).
void getMaskScales(double* horzScale, double* horzPosition, double* horzDelay, double* vertScale,
                   double* vertPosition, double* vertOffset);

// The transform from a standard's normalized units to seconds and volts, set from
// the standard's bit width and amplitude and the current vertical scale; then
// convertNXToTime/convertNYToVolts map coordinates (beyond-edge ones unchanged).
void initMaskXforms(int32_t standard, double bitWidth, double vertScale);
float convertNXToTime(float nx);
float convertNYToVolts(float ny);
