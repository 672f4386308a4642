// The glyph manager's handle list, its updates and erases, and the position
// up-map. Drawing and erasing are the same XOR operation, so overlapping glyphs
// of different handles restore each other's pixels as long as every change goes
// through here. Glyph copies come from the general heap.
#include "display/driver/dsy_glyph_mgr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_sems.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_hist_lines.h"
#include "display/meas_ind_update.h"
#include "mapper/up_data_sender.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

DsyGlyphMgrHandle* FirstGlyphMgrListItem = nullptr;

// Position parameters (16-bit, dsyMgr_dmi...PosX / PosY) by up-map kind.
const DsyUpmapKind dsyUpmapKinds[DSY_UPMAP_KINDS] = {
    {0, 0, false},
    {0x015A4050u, 0x015A8050u, true},    // 1 waveform marker: dsyMgr_dmiWfmPos
    {0x015B40D0u, 0x015B80D0u, true},    // 2 zoomed waveform marker: dsyMgr_dmiZoomWfmPos
    {0x014A4050u, 0x015A0050u, true},    // 3 cursor: dsyMgr_dmiCursorPos
    {0x015AC0D0u, 0x015B00D0u, true},    // 4 zoomed cursor: dsyMgr_dmiZoomCursorPos
    {0x00180050u, 0x011C8050u, false},   // 5 caret: dsyMgr_dmiCaretPos
    {0x019D40D0u, 0x019D80D0u, true},    // 6 trigger A level: dsyMgr_dmiTrigALevPos
    {0x019DC150u, 0x019E0150u, true},    // 7 zoomed trigger A level: dsyMgr_dmiZoomTrigALevPos
    {0x0017C050u, 0x00584050u, false},   // 8 trigger B level: dsyMgr_dmiTrigBLevPos
    {0x005900D0u, 0x005940D0u, true},    // 9 zoomed trigger B level: dsyMgr_dmiZoomTrigBLevPos
    {0x019B4050u, 0x019B8050u, true},    // 10 measurement gate: dsyMgr_dmiMeasGatePos
    {0x019C4050u, 0x019C8050u, true},    // 11 zoomed measurement gate: dsyMgr_dmiZoomMeasGatePos
    {0x019BC050u, 0x019C0050u, true},    // 12 spectral gate: dsyMgr_dmiSpectralGatePos
    {0x019CC050u, 0x019D0050u, true},    // 13 zoomed spectral gate: dsyMgr_dmiZoomSpectralGatePos
    {0x01D30050u, 0x01D34050u, false},   // 14 mask edit vertex: dsyMgr_dmiMaskEditVertexPos
    {0x01E2C050u, 0x01E30050u, true},    // 15 zoom slider: dsyMgr_dmiZoomSliderPos
};

namespace {

constexpr int32_t kPlane0 = FORM_DT_TEXT0;
constexpr int32_t kPlane1 = FORM_DT_TEXT1;

// The graticule glyph has no header beyond its type: no state, clip or up-map.
bool hasHeader(const DsyGlyph* g) { return g->usType != DSY_GL_GRAT; }
bool isOff(const DsyGlyph* g) { return hasHeader(g) && g->state == DSY_GL_OFF; }

void draw(int32_t plane, int32_t rule, const DsyGlyph* g)
{
    if (g->usType >= DSY_GL_TYPES) {
        SYS_ASSERT(0);
        return;
    }
    drawingFunction[g->usType](plane, rule, g);
}

bool inList(const DsyGlyphMgrHandle* handle)
{
    for (const DsyGlyphMgrHandle* h = FirstGlyphMgrListItem; h != nullptr; h = h->next)
        if (h == handle)
            return true;
    return false;
}

void freeGlyphs(DsyGlyphMgrHandle* h)
{
    std::free(h->drawn);
    std::free(h->requested);
    h->drawn = nullptr;
    h->requested = nullptr;
}

bool sameClip(const Rect* a, const Rect* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

bool contains(const Rect& r, int32_t x, int32_t y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// Steps 1-3 of an update: the request stored. False (lock given) when memory is out.
bool storeRequest(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    if (handle->requested == nullptr) {
        handle->requested = dsyAllocateGlyphStruct(glyph->usType);
        if (handle->requested == nullptr) {
            vx_sem_post(semGlyphMgr);
            return false;
        }
    }
    dsyCopyGlyph(handle->requested, glyph);
    return true;
}

}  // namespace

size_t dsyGlyphSize(uint16_t type)
{
    switch (type) {
    case DSY_GL_SIMPLE:
        return sizeof(DsyGlyphSimple);
    case DSY_GL_BOX:
        return sizeof(DsyGlyphBox);
    case DSY_GL_GRAT:
        return sizeof(DsyGlyphGrat);
    case DSY_GL_LINE:
        return sizeof(DsyGlyphLine);
    case DSY_GL_DOUBLE:
        return sizeof(DsyGlyphDouble);
    case DSY_GL_OBOX:
        return sizeof(DsyGlyphOBox);
    case DSY_GL_SIMPLE_REVERSE:
        return sizeof(DsyGlyphSimpleReverse);
    case DSY_GL_DOUBLE_REVERSE:
        return sizeof(DsyGlyphDoubleReverse);
    case DSY_GL_TEXT:
        return sizeof(DsyGlyphText);
    case DSY_GL_META_VLIMIT:
        return sizeof(DsyGlyphMetaVLimit);
    case DSY_GL_BLT_SIMPLE:
        return sizeof(DsyGlyphBltSimple);
    default:
        SYS_ASSERT(0);
        return 0;
    }
}

int32_t dsyGlyphsEqual(const DsyGlyph* a, const DsyGlyph* b)
{
    SYS_ASSERT(a->usType == b->usType);
    if (isOff(a) && isOff(b))
        return 1;
    return std::memcmp(a, b, dsyGlyphSize(a->usType)) == 0 ? 1 : 0;
}

void dsyCopyGlyph(DsyGlyph* destination, const DsyGlyph* source)
{
    DsyGlyph* pgDest = destination;
    const DsyGlyph* pgSrc = source;
    SYS_ASSERT(pgDest->usType == pgSrc->usType);
    std::memcpy(pgDest, pgSrc, dsyGlyphSize(pgSrc->usType));
}

int32_t simpleGlyphsNotLocationEqual(const DsyGlyph* a, const DsyGlyph* b)
{
    const DsyGlyphSimple* sa = reinterpret_cast<const DsyGlyphSimple*>(a);
    const DsyGlyphSimple* sb = reinterpret_cast<const DsyGlyphSimple*>(b);
    return sa->forced == 0 && sb->forced == 0 && a->state == b->state && a->hotX == b->hotX &&
                   a->hotY == b->hotY && sameClip(a->clip, b->clip) && a->fg == b->fg && sa->bits == sb->bits
               ? 1
               : 0;
}

int32_t dsyGlyphHysteresisCheck(const DsyGlyph* newGlyph, const DsyGlyph* current)
{
    const DsyGlyph* pgNew = newGlyph;
    const DsyGlyph* pgCurrent = current;
    SYS_ASSERT(pgNew->usType == pgCurrent->usType);
    if (pgNew->usType != DSY_GL_SIMPLE || simpleGlyphsNotLocationEqual(pgNew, pgCurrent) == 0)
        return 0;
    const DsyGlyphSimple* s = reinterpret_cast<const DsyGlyphSimple*>(pgNew);
    // Widened: a glyph placed from an out-of-range position sits at the ends of the
    // 32-bit range, where the difference overflows.
    const auto apart = [](int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b); };
    return apart(pgNew->x, pgCurrent->x) <= s->hystX && apart(pgNew->y, pgCurrent->y) <= s->hystY ? 1 : 0;
}

DsyGlyph* dsyAllocateGlyphStruct(uint16_t type)
{
    const size_t size = dsyGlyphSize(type);
    if (size == 0)
        return nullptr;
    DsyGlyph* g = static_cast<DsyGlyph*>(std::calloc(1, size));
    if (g != nullptr)
        g->usType = type;
    return g;
}

DsyGlyphMgrHandle* dsyGlyphMgrCreateHandle()
{
    DsyGlyphMgrHandle* h = static_cast<DsyGlyphMgrHandle*>(std::calloc(1, sizeof(DsyGlyphMgrHandle)));
    if (h == nullptr)
        return nullptr;
    h->next = FirstGlyphMgrListItem;
    if (FirstGlyphMgrListItem != nullptr)
        FirstGlyphMgrListItem->prev = h;
    FirstGlyphMgrListItem = h;
    return h;
}

// Owners delete their handles at run time (a mask vertex in its destructor), so
// the handle's glyph copies go with it.
int32_t dsyGlyphMgrDeleteHandle(DsyGlyphMgrHandle* handle)
{
    if (handle == nullptr || !inList(handle))
        return -1;
    if (handle->prev != nullptr)
        handle->prev->next = handle->next;
    else
        FirstGlyphMgrListItem = handle->next;
    if (handle->next != nullptr)
        handle->next->prev = handle->prev;
    freeGlyphs(handle);
    std::free(handle);
    return 0;
}

void dsyGlyphMgrDeleteAllHandles()
{
    DsyGlyphMgrHandle* h = FirstGlyphMgrListItem;
    FirstGlyphMgrListItem = nullptr;
    while (h != nullptr) {
        DsyGlyphMgrHandle* next = h->next;
        freeGlyphs(h);
        std::free(h);
        h = next;
    }
}

namespace {

// One update of a handle's glyph in a text plane: nothing when the request is the
// drawn glyph or within its hysteresis (text plane 1 then draws the glyph again,
// its copy rule being idempotent), else the drawn glyph erased, the request drawn
// and its position up-mapped.
int32_t updateIn(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph, int32_t plane, int32_t eraseRule, int32_t drawRule,
                 bool redrawWhenKept)
{
    if (handle == nullptr) {
        SYS_ASSERT(0);
        return -1;
    }
    vx_sem_wait(semGlyphMgr);
    if (!storeRequest(handle, glyph))
        return -1;
    if (handle->drawn != nullptr) {
        if (dsyGlyphsEqual(handle->drawn, handle->requested) != 0 ||
            dsyGlyphHysteresisCheck(handle->requested, handle->drawn) != 0) {
            if (redrawWhenKept)
                draw(plane, drawRule, handle->drawn);
            vx_sem_post(semGlyphMgr);
            return 0;
        }
        draw(plane, eraseRule, handle->drawn);
    } else {
        handle->drawn = dsyAllocateGlyphStruct(handle->requested->usType);
        if (handle->drawn == nullptr) {
            vx_sem_post(semGlyphMgr);
            return -1;
        }
    }
    dsyCopyGlyph(handle->drawn, handle->requested);
    draw(plane, drawRule, handle->drawn);
    dsyGlyphPositionUpmap(handle->drawn);
    vx_sem_post(semGlyphMgr);
    return 0;
}

}  // namespace

int32_t dsyGlyphMgrUpdate(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    return updateIn(handle, glyph, kPlane0, DSY_RULE_XOR, DSY_RULE_XOR, false);
}

int32_t dsyGlyphMgrUpdateTxt1(DsyGlyphMgrHandle* handle, const DsyGlyph* glyph)
{
    return updateIn(handle, glyph, kPlane1, DSY_RULE_ERASE, DSY_RULE_COPY, true);
}

int32_t dsyGlyphMgrForceUpdate(DsyGlyphMgrHandle* handle)
{
    if (handle == nullptr)
        return -1;
    if (handle->requested == nullptr)
        return 0;   // nothing requested yet
    if (handle->drawn != nullptr) {
        if (dsyGlyphsEqual(handle->drawn, handle->requested) != 0)
            return 0;
        draw(kPlane0, DSY_RULE_XOR, handle->drawn);
    } else {
        handle->drawn = dsyAllocateGlyphStruct(handle->requested->usType);
        if (handle->drawn == nullptr)
            return -1;
    }
    dsyCopyGlyph(handle->drawn, handle->requested);
    draw(kPlane0, DSY_RULE_XOR, handle->drawn);
    return 0;
}

int32_t dsyGlyphMgrUpdateAll()
{
    dsyTXClearTextPlane(kPlane0);
    dsyTXClearTextPlane(kPlane1);
    dsyTurnOffHistLines();
    for (DsyGlyphMgrHandle* h = FirstGlyphMgrListItem; h != nullptr; h = h->next) {
        if (h->requested == nullptr)
            continue;
        if (h->drawn == nullptr) {
            h->drawn = dsyAllocateGlyphStruct(h->requested->usType);
            if (h->drawn == nullptr)
                return 0;
        }
        dsyCopyGlyph(h->drawn, h->requested);
        draw(kPlane0, DSY_RULE_XOR, h->drawn);
    }
    return UpdateMeasIndicators();
}

int32_t dsyGlyphMgrErase(DsyGlyphMgrHandle* handle)
{
    if (handle == nullptr)
        return -1;
    if (handle->drawn != nullptr) {
        draw(kPlane0, DSY_RULE_XOR, handle->drawn);
        std::free(handle->drawn);
        handle->drawn = nullptr;
    }
    return 0;
}

void dsyGlyphMgrEraseAll()
{
    dsyTXClearTextPlane(kPlane0);
    for (DsyGlyphMgrHandle* h = FirstGlyphMgrListItem; h != nullptr; h = h->next) {
        std::free(h->drawn);
        h->drawn = nullptr;
    }
}

void dsyGlyphPositionUpmap(const DsyGlyph* glyph)
{
    if (!hasHeader(glyph) || glyph->upmapKind == 0 || glyph->upmapKind >= DSY_UPMAP_KINDS)
        return;
    const uint32_t kind = glyph->upmapKind;
    const bool shown = glyph->state != DSY_GL_OFF;
    const Rect clip = dsyGetValidClipRect(glyph->clip);
    Point p = {-1, -1};
    if (shown) {
        p = dsyGlyphTopLeft(glyph);
        // A zoomed cursor is a line, vertical or horizontal: one coordinate inside will do.
        const bool inside = kind == 4 ? contains(clip, p.x, clip.top) || contains(clip, clip.left, p.y)
                                      : contains(clip, p.x, p.y);
        if (!inside)
            return;
    }
    upQueueLock(UPQ_IMMEDIATE);
    if (shown) {
        const int32_t rx = glyph->x + glyph->offX, ry = glyph->y + glyph->offY;
        if (kind == 3 && glyph->hotX != 0) {
            if (!contains(clip, rx, ry)) {
                upQueueUnlock(UPQ_IMMEDIATE);
                return;
            }
            p = {rx, ry};
        } else if (kind == 4) {
            if (glyph->hotX != 0 && !contains(clip, rx, clip.top) && !contains(clip, clip.left, ry)) {
                upQueueUnlock(UPQ_IMMEDIATE);
                return;
            }
            p = {rx, ry};
        }
    }
    const DsyUpmapKind& k = dsyUpmapKinds[kind];
    if (k.indexed) {
        upQueueShortAt(UPQ_IMMEDIATE, k.posX, glyph->upmapIndex, static_cast<int16_t>(p.x));
        upQueueShortAt(UPQ_IMMEDIATE, k.posY, glyph->upmapIndex, static_cast<int16_t>(p.y));
    } else {
        upQueueShort(UPQ_IMMEDIATE, k.posX, static_cast<int16_t>(p.x));
        upQueueShort(UPQ_IMMEDIATE, k.posY, static_cast<int16_t>(p.y));
    }
    eotImmediate();
    upQueueUnlock(UPQ_IMMEDIATE);
}

// The kernel shell reaches the manager by these names (service and booted checks).
SHELL_FUNC(dsyGlyphMgrCreateHandle);
SHELL_FUNC(dsyGlyphMgrDeleteHandle);
SHELL_FUNC(dsyGlyphMgrUpdate);
SHELL_FUNC(dsyGlyphMgrErase);
SHELL_FUNC(dsyGlyphMgrEraseAll);
SHELL_FUNC(dsyGlyphMgrUpdateAll);
