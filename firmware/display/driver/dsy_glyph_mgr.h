// The glyph manager: per on-screen object a handle keeps the glyph as last drawn
// and the glyph as last requested. An update redraws only when the request
// differs from the screen beyond the glyph's hysteresis, erases by drawing the
// old glyph again with XOR, and reports the new position to the parameter
// database (the up-map) so the PC can pick the object. Updates are serialised by
// semGlyphMgr; force update, update-all and the erases are for the display
// executor's task only.
#pragma once
#include <cstddef>
#include <cstdint>

struct DsyGlyph;

struct DsyGlyphMgrHandle {
    DsyGlyphMgrHandle* next;
    DsyGlyphMgrHandle* prev;
    DsyGlyph* drawn;       // owned copy as on the screen, or null
    DsyGlyph* requested;   // owned copy as last requested, or null
};

// Head of the handle list; new handles go to the head.
extern DsyGlyphMgrHandle* FirstGlyphMgrListItem;

// Null when memory is exhausted.
DsyGlyphMgrHandle* dsyGlyphMgrCreateHandle();
// Unlinks the handle and frees it with its glyph copies (nothing is erased);
// -1 when it is not in the list.
int32_t dsyGlyphMgrDeleteHandle(DsyGlyphMgrHandle* handle);
void dsyGlyphMgrDeleteAllHandles();
// Requests the glyph in text plane 0 (XOR); 0, or -1 for exhausted memory.
int32_t dsyGlyphMgrUpdate(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph);
// The same in text plane 1 with the copy rule (histogram lines).
int32_t dsyGlyphMgrUpdateTxt1(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph);
// Redraws the request when it differs from the screen: no hysteresis, lock or up-map.
int32_t dsyGlyphMgrForceUpdate(DsyGlyphMgrHandle* handle);
// Clears both text planes and redraws every request, then the measurement
// indicators; returns their result.
int32_t dsyGlyphMgrUpdateAll();
int32_t dsyGlyphMgrErase(DsyGlyphMgrHandle* handle);
// Clears text plane 0 and forgets every drawn glyph; the requests stay.
void dsyGlyphMgrEraseAll();
// Reports the glyph's position through the immediate up-data queue.
void dsyGlyphPositionUpmap(const DsyGlyph* glyph);

// Record size of a glyph type (0-10).
size_t dsyGlyphSize(uint16_t type);
// 1 when both are OFF or the records are identical byte for byte.
int32_t dsyGlyphsEqual(const DsyGlyph* a, const DsyGlyph* b);
void dsyCopyGlyph(DsyGlyph* destination, const DsyGlyph* source);
// 1 when the new simple glyph only moved, within its own hysteresis.
int32_t dsyGlyphHysteresisCheck(const DsyGlyph* newGlyph, const DsyGlyph* current);
// A zero-filled record of the type, or null when memory is exhausted.
DsyGlyph* dsyAllocateGlyphStruct(uint16_t type);
// 1 when two simple glyphs differ in nothing but their position.
int32_t simpleGlyphsNotLocationEqual(const DsyGlyph* a, const DsyGlyph* b);

// The pair of position parameters of an up-map kind (1-15).
struct DsyUpmapKind {
    uint32_t posX;
    uint32_t posY;
    bool indexed;   // written at the glyph's upmapIndex
};
constexpr uint32_t DSY_UPMAP_KINDS = 16;   // kind 0: no up-map
extern const DsyUpmapKind dsyUpmapKinds[DSY_UPMAP_KINDS];
