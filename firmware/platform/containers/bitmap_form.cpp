#include "platform/bitmap_form.h"

#include <cstdlib>
#include <cstring>

namespace {

int32_t rowBytesFor(int32_t width)
{
    // In 64 bits: width + 15 must not overflow; the division truncates toward zero.
    return static_cast<int32_t>(2 * ((static_cast<int64_t>(width) + 15) / 16));
}

int64_t byteCount(const Form* form)
{
    return static_cast<int64_t>(form->height) * form->rowBytes;
}

}  // namespace

Form* form_widthHeightBits(int32_t width, int32_t height, uint8_t* bits, int32_t recordSize)
{
    // Fields of the caller's own may follow ours; never fewer bytes than ours.
    size_t size = sizeof(Form);
    if (recordSize > 0 && static_cast<size_t>(recordSize) > size) size = static_cast<size_t>(recordSize);
    Form* form = static_cast<Form*>(std::calloc(1, size));
    if (!form) return nullptr;
    form->bits = bits;
    form->width = width;
    form->height = height;
    form->offset = {0, 0};
    form->rowBytes = rowBytesFor(width);
    form->tag = 0;
    return form;
}

Form* form_widthHeight(int32_t width, int32_t height, int32_t recordSize)
{
    Form* form = form_widthHeightBits(width, height, nullptr, recordSize);
    if (!form) return nullptr;
    const int64_t bytes = byteCount(form);
    if (bytes < 0) {
        form_free(form);
        return nullptr;
    }
    if (bytes > 0) {
        form->bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
        if (!form->bits) {
            form_free(form);
            return nullptr;
        }
    }
    return form;
}

Form* form_widthHeightInit(int32_t width, int32_t height, int32_t recordSize, int32_t fill)
{
    Form* form = form_widthHeight(width, height, recordSize);
    if (form && form->bits) {
        std::memset(form->bits, fill & 0xFF, static_cast<size_t>(byteCount(form)));
    }
    return form;
}

Form* form_fromRect(const Rect* r)
{
    Form* form = form_widthHeight(rect_width(r), rect_height(r), 0);
    if (form) rect_topLeft(&form->offset, r);
    return form;
}

Rect* form_boundingBox(Rect* result, const Form* form)
{
    const Point extent = {form->width, form->height};
    return rect_originExtent(result, &form->offset, &extent);
}

int32_t form_numBytes(const Form* form)
{
    return static_cast<int32_t>(byteCount(form));
}

bool form_eq(const Form* a, const Form* b)
{
    if (a->width != b->width || a->height != b->height) return false;
    if (!pt_eq(&a->offset, &b->offset)) return false;
    if (a->tag != b->tag) return false;
    const int64_t bytes = byteCount(a);
    if (bytes <= 0 || a->bits == b->bits) return true;
    // A form without pixels equals none that has them.
    if (!a->bits || !b->bits) return false;
    return 0 == std::memcmp(a->bits, b->bits, static_cast<size_t>(bytes));
}

void form_free(Form* form)
{
    if (!form) return;
    if (form->bits) std::free(form->bits);
    std::free(form);
}
