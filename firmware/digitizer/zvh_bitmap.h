// The fast raster bitmap buffers and the movement of finished maps into the channel
// slots. The display's transfer fills buffer zvhBitMapBufferCounter; buffer 2 is the
// one unpacked into the slots' pixel maps.
//
// A map is 200 rows of 16-bit big-endian words; each row holds, per raster stream in
// stream order, either a blank marker (one word with the bits 0x7F0F set) or a data
// row: a header (bits 0xFE0F set), 125 data words of four 4-bit pixels (most
// significant nibble first) and, with tags (the chopped format), 125 tag words.
// A slot's pixel map: 500 columns x 200 rows of 64-bit counts (high, then low 32-bit
// word), column-major: entry (c, r) is entry c x 200 + r.
#pragma once
#include <atomic>
#include <cstdint>

class WfmFacade;

constexpr int ZVH_BITMAP_BUFFERS = 3;
constexpr int32_t ZVH_BITMAP_BYTES = 201600;
constexpr int32_t ZVH_BITMAP_WORDS = ZVH_BITMAP_BYTES / 2;
constexpr int ZVH_MAP_ROWS = 200;
constexpr int ZVH_MAP_COLUMNS = 500;
constexpr int ZVH_ROW_DATA_WORDS = 125;
constexpr int ZVH_STREAMS = 4;
constexpr int32_t ZVH_PIXEL_ENTRIES = ZVH_MAP_ROWS * ZVH_MAP_COLUMNS;

struct ZvhPixel {
    uint32_t high;
    uint32_t low;
};

extern uint8_t bitMapBuffers[ZVH_BITMAP_BUFFERS][ZVH_BITMAP_BYTES];
extern int32_t zvhBitMapBufferCounter;
extern int16_t zvhBlankList[ZVH_BITMAP_BUFFERS][ZVH_STREAMS];
// Maps may be moved into slots [1]; the unpack buffer is in use [0] (shared by the
// executor and the display's tasks); locked buffers kept out of the cycle; XY and XYZ
// delays in ticks; header print switch.
extern int32_t zvhEnableSlotUpdate;
extern std::atomic<int32_t> zvhMoveBufferLocked;
extern int32_t zvhSkippedLockedBuf;
extern int32_t zvhXYdelayCount;
extern int32_t zvhXYdelayCount1;
extern int32_t zvhXYZdelayCount;
extern int32_t zvhXYZdelayCount1;
extern int32_t zvhBlankDebug;

void* zvhGetBitMapBufPtr();
void* zvhGetUnpackBitMapPtr();
int32_t zvhGetUnpackBitMapIndex();
int32_t zvhGetNumberOfRasters();
int32_t zvhTagsActive();
// 16-bit words of one map of every stream (at most the buffer).
int32_t zvhGetMapWords();
void zvhInitBitMapBufferCounter();
// Advances the buffer counter unless input is pending; a locked unpack buffer is
// skipped (counted in zvhSkippedLockedBuf) so that no map is transferred into it
// while it is unpacked.
void zvhCycleBitMapBuffers();
int32_t zvhTimeToUnpackBitMap();
void zvhLockMoveBitMap();
void zvhUnlockMoveBitMap();
// Probes the first row of the buffer just filled (buffer zvhBitMapBufferCounter):
// blank streams, or -1 when a header was bad.
int32_t zvhNumberOfBlankMapsProbeBuffers(const void* firstRow, int32_t streams);
// Unpacks one stream of a map into a pixel map, replacing or adding. Positions come
// from the arguments (a, c before the stream, b, e the other streams); nothing
// outside the map is read: false when the geometry leaves it (rows beyond unpacked).
bool zvhMoveBitMapToSlot(const void* map, ZvhPixel* pixels, int32_t a, int32_t b, int32_t c, int32_t e,
                         int32_t tags, int32_t channel);
bool zvhAddBitMapToSlot(const void* map, ZvhPixel* pixels, int32_t a, int32_t b, int32_t c, int32_t e,
                        int32_t tags, int32_t channel);
void zvhClearBitMapSlot(ZvhPixel* pixels);
// Moves the unpack buffer's map(s) of channel (0-3) into the slot's pixel map.
void moveZvhAcq(int32_t channel, WfmFacade* waveform);

// Counts for tests and the shell: maps moved into slots, buffers that were due,
// unpacks cut short by a geometry leaving the buffer; the lit entries of channel's
// (0-3) slot pixel map after its last move.
int32_t zvhBitmapMoves();
int32_t zvhDueBuffers();
int32_t zvhUnpacksCut();
int32_t zvhSlotLitPixels(int32_t channel);
