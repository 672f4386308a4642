// Bitmap forms: their sizes, their equality and their allocations.
#include "platform/bitmap_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

struct FormDeleter {
    void operator()(Form* f) const { form_free(f); }
};
using FormPtr = std::unique_ptr<Form, FormDeleter>;

}  // namespace

TEST(BitmapForm, RowsArePaddedToWholeWords)
{
    const struct {
        int32_t width, height;
        int32_t rowBytes, numBytes;
    } cases[] = {
        {0, 5, 0, 0},   {1, 1, 2, 2},   {16, 2, 2, 4},  {17, 3, 4, 12},
        {32, 1, 4, 4},  {33, 2, 6, 12}, {640, 480, 80, 38400},
        {-10, 4, 0, 0},   // (-10 + 15) / 16 truncates to 0
    };
    for (const auto& c : cases) {
        FormPtr f(form_widthHeight(c.width, c.height, 0));
        ASSERT_TRUE(f) << c.width << " x " << c.height;
        EXPECT_EQ(c.rowBytes, f->rowBytes) << c.width;
        EXPECT_EQ(c.numBytes, form_numBytes(f.get())) << c.width << " x " << c.height;
        EXPECT_EQ(c.width, f->width);
        EXPECT_EQ(c.height, f->height);
        EXPECT_EQ(0, f->offset.x);
        EXPECT_EQ(0, f->offset.y);
        EXPECT_EQ(0, f->tag);
        EXPECT_EQ(c.numBytes > 0, f->bits != nullptr);
    }
}

TEST(BitmapForm, InitFillsEveryByteWithTheLowEightBits)
{
    FormPtr f(form_widthHeightInit(20, 3, 0, 0x1A5));
    ASSERT_TRUE(f);
    ASSERT_EQ(12, form_numBytes(f.get()));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(0xA5, f->bits[i]) << i;
}

TEST(BitmapForm, TakesOverTheGivenBitsAndKeepsRoomForCallerFields)
{
    struct Sprite {
        Form form;
        int32_t frames[16];
    };
    auto* bits = static_cast<uint8_t*>(std::malloc(8));
    FormPtr f(form_widthHeightBits(30, 2, bits, sizeof(Sprite)));
    ASSERT_TRUE(f);
    EXPECT_EQ(bits, f->bits);   // not copied; form_free releases it
    EXPECT_EQ(4, f->rowBytes);
    // The caller's fields behind the form are usable.
    auto* sprite = reinterpret_cast<Sprite*>(f.get());
    for (int i = 0; i < 16; ++i) sprite->frames[i] = i;
    EXPECT_EQ(15, sprite->frames[15]);

    // A form with no bits frees only its record.
    FormPtr empty(form_widthHeightBits(8, 8, nullptr, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(nullptr, empty->bits);
}

TEST(BitmapForm, FromRectTakesTheSizeAndTopLeftOfTheRectangle)
{
    const struct {
        Rect r;
        int32_t width, height;
    } cases[] = {
        {{10, 20, 27, 23}, 17, 3},
        {{-8, -4, 8, 4}, 16, 8},
        {{5, 5, 5, 5}, 0, 0},
    };
    for (const auto& c : cases) {
        FormPtr f(form_fromRect(&c.r));
        ASSERT_TRUE(f);
        EXPECT_EQ(c.width, f->width);
        EXPECT_EQ(c.height, f->height);
        EXPECT_EQ(c.r.left, f->offset.x);
        EXPECT_EQ(c.r.top, f->offset.y);
        Rect box;
        EXPECT_EQ(&box, form_boundingBox(&box, f.get()));
        EXPECT_EQ(0, std::memcmp(&c.r, &box, sizeof box)) << box.left << "," << box.top << ","
                                                          << box.right << "," << box.bottom;
    }
}

TEST(BitmapForm, EqualityComparesExtentOffsetTagAndEveryByte)
{
    auto make = [] { return FormPtr(form_widthHeightInit(17, 3, 0, 0)); };
    FormPtr a = make();
    ASSERT_TRUE(a);
    const struct {
        const char* name;
        void (*change)(Form*);
        bool equal;
    } cases[] = {
        {"same", [](Form*) {}, true},
        {"tag", [](Form* f) { f->tag = 1; }, false},
        {"offset", [](Form* f) { f->offset.x = 1; }, false},
        {"first byte", [](Form* f) { f->bits[0] = 1; }, false},
        {"padding of the last row", [](Form* f) { f->bits[11] = 0x01; }, false},
    };
    for (const auto& c : cases) {
        FormPtr b = make();
        ASSERT_TRUE(b);
        c.change(b.get());
        EXPECT_EQ(c.equal, form_eq(a.get(), b.get())) << c.name;
        EXPECT_EQ(c.equal, form_eq(b.get(), a.get())) << c.name;
    }

    // Different extents: same byte count, still not equal.
    FormPtr wide(form_widthHeightInit(32, 3, 0, 0));
    FormPtr tall(form_widthHeightInit(16, 6, 0, 0));
    ASSERT_TRUE(wide && tall);
    EXPECT_EQ(form_numBytes(wide.get()), form_numBytes(tall.get()));
    EXPECT_FALSE(form_eq(wide.get(), tall.get()));

    // A form without pixels is not equal to one that has them.
    FormPtr none(form_widthHeightBits(17, 3, nullptr, 0));
    ASSERT_TRUE(none);
    EXPECT_FALSE(form_eq(a.get(), none.get()));
    EXPECT_TRUE(form_eq(none.get(), none.get()));
}

TEST(BitmapForm, RefusedAllocationsGiveNullAndKeepNothing)
{
    const int32_t big = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(nullptr, form_widthHeight(big, big, 0));
    EXPECT_EQ(nullptr, form_widthHeightInit(big, big, 0, 0xFF));
    // A negative byte count (rowBytes -2 times height 5) is no buffer size.
    EXPECT_EQ(nullptr, form_widthHeight(-40, 5, 0));
    const Rect huge = {0, 0, big, big};
    EXPECT_EQ(nullptr, form_fromRect(&huge));
    form_free(nullptr);
}
