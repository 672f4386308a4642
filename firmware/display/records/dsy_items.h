// The display block's real-time items: identifier ranges and record sizes, the
// contract between the display map layers and the display net manager, which
// receives the changed items under the same identifiers and sizes. Each layer's
// record layout lives in its own header beside this one.
#pragma once
#include <cstdint>

// A run of items of one size: first, first + 1, ... first + count - 1.
struct DsyItemRange {
    int32_t first;
    int32_t count;
    int32_t size;   // bytes
};

constexpr int32_t DSY_TRACE_ITEM = 0x100000;
constexpr int32_t DSY_GLOBAL_MODES_ITEM = 0x100001;
constexpr int32_t DSY_ACQ_MODE_ITEM = 0x100002;
constexpr int32_t DSY_HISTO_MODE_ITEM = 0x100003;
constexpr int32_t DSY_TRIG_LEVEL_ITEM = 0x100004;
constexpr int32_t DSY_TRACE_VLIMIT_ITEM = 0x100005;
constexpr int32_t DSY_MEAS_ANNO_ITEM = 0x100006;
constexpr int32_t DSY_MASK_DEFINE_ITEM = 0x100007;
constexpr int32_t DSY_MASK_BND_BLK_FIRST_ITEM = 0x100008;
constexpr int32_t DSY_MASK_BND_BLK_ITEMS = 16;
constexpr int32_t DSY_AUTOSET_ITEM = 0x100018;
constexpr int32_t DSY_USER_PALETTE_ITEM = 0x100019;
constexpr int32_t DSY_ZOOM_GENERAL_ITEM = 0x200000;
constexpr int32_t DSY_ZOOM_WAVEFORM_FIRST_ITEM = 0x200001;
constexpr int32_t DSY_ZOOM_WAVEFORM_ITEMS = 48;
constexpr int32_t DSY_ZOOM_MULTI_FIRST_ITEM = 0x200031;
constexpr int32_t DSY_ZOOM_MULTI_ITEMS = 4;
constexpr int32_t DSY_CURSOR_GENERAL_ITEM = 0x300000;
constexpr int32_t DSY_CURSOR_POS_ITEM = 0x300001;
constexpr int32_t DSY_SPECTRAL_GATE_ITEM = 0x300002;
constexpr int32_t DSY_MASK_TEST_MODE_ITEM = 0x400000;

// Every display item, in identifier order.
constexpr DsyItemRange DSY_ITEM_CATALOGUE[] = {
    {DSY_TRACE_ITEM, 1, 76},
    {DSY_GLOBAL_MODES_ITEM, 1, 104},
    {DSY_ACQ_MODE_ITEM, 1, 56},
    {DSY_HISTO_MODE_ITEM, 1, 64},
    {DSY_TRIG_LEVEL_ITEM, 1, 64},
    {DSY_TRACE_VLIMIT_ITEM, 1, 32},
    {DSY_MEAS_ANNO_ITEM, 1, 12},
    {DSY_MASK_DEFINE_ITEM, 1, 104},
    {DSY_MASK_BND_BLK_FIRST_ITEM, DSY_MASK_BND_BLK_ITEMS, 412},
    {DSY_AUTOSET_ITEM, 1, 24},
    {DSY_USER_PALETTE_ITEM, 1, 108},
    {DSY_ZOOM_GENERAL_ITEM, 1, 20},
    {DSY_ZOOM_WAVEFORM_FIRST_ITEM, DSY_ZOOM_WAVEFORM_ITEMS, 24},
    {DSY_ZOOM_MULTI_FIRST_ITEM, DSY_ZOOM_MULTI_ITEMS, 16},
    {DSY_CURSOR_GENERAL_ITEM, 1, 48},
    {DSY_CURSOR_POS_ITEM, 1, 32},
    {DSY_SPECTRAL_GATE_ITEM, 1, 96},
    {DSY_MASK_TEST_MODE_ITEM, 1, 240},
};

// The catalogue's size of an item; 0 for an identifier outside it.
constexpr int32_t dsyItemSize(int32_t identifier)
{
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        if (r.first <= identifier && identifier < r.first + r.count)
            return r.size;
    return 0;
}

// The item's position in identifier order (0 to 82); -1 outside the catalogue.
constexpr int32_t dsyItemIndex(int32_t identifier)
{
    int32_t before = 0;
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE) {
        if (r.first <= identifier && identifier < r.first + r.count)
            return before + (identifier - r.first);
        before += r.count;
    }
    return -1;
}

constexpr int32_t dsyItemCount()
{
    int32_t n = 0;
    for (const DsyItemRange& r : DSY_ITEM_CATALOGUE)
        n += r.count;
    return n;
}
constexpr int32_t DSY_ITEMS = dsyItemCount();
static_assert(DSY_ITEMS == 83, "the display area's items");
