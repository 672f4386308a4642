// Printer DCs and their PDF documents. A page is a white raster drawn by the
// platform's rasteriser; at the page's end only the part that was drawn on goes
// into the PDF as an image (unscaled pixels, no smoothing), and the text recorded
// meanwhile is laid over it as PDF text, so a reader finds it.
#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "gdi/page.h"
#include "gdi_internal.h"

namespace win32::gdi {

struct PageDoc {
    PageFormat format;
    int widthPx = 0;
    int heightPx = 0;
    cairo_surface_t* pdf = nullptr;
    std::string path;  // the finished file
    std::string part;  // written here until the end
    bool pageOpen = false;
    int pages = 0;
    std::vector<PageText> texts;

    void drop()
    {
        if (pdf != nullptr) {
            cairo_surface_finish(pdf);
            cairo_surface_destroy(pdf);
            pdf = nullptr;
            ::unlink(part.c_str());
        }
        pageOpen = false;
        texts.clear();
    }
    ~PageDoc() { drop(); }
};

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

std::shared_ptr<Dc> pageDc(HDC hdc)
{
    auto dc = lookupDc(hdc);
    if (!dc || !dc->page) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

double points(double mm)
{
    return mm * 72.0 / 25.4;
}

// The surface of a fresh page: white, and for a two-colour device black or white.
void blank(Dc& dc)
{
    PageDoc& d = *dc.page;
    auto s = std::make_shared<Surface>(d.widthPx, d.heightPx, kWhite);
    if (d.format.mono) {
        s->bits = 1;
        s->table = {0x000000, kWhite};
    } else {
        s->bits = 24;
    }
    dc.surface = s;
    applyClip(dc);
}

void render(Dc& dc)
{
    PageDoc& d = *dc.page;
    Surface& s = *dc.surface;
    cairo_pdf_surface_set_size(d.pdf, points(d.format.widthMm), points(d.format.heightMm));
    cairo_t* cr = cairo_create(d.pdf);
    cairo_scale(cr, 72.0 / d.format.dpi, 72.0 / d.format.dpi);
    std::lock_guard lock(s.lock);
    int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
    for (int y = 0; y < s.height; ++y) {
        const std::uint32_t* r = s.row(y);
        int first = -1, last = -1;
        for (int x = 0; x < s.width; ++x) {
            if ((s.table.empty() ? r[x] : s.nearest(r[x])) != kWhite) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            x0 = std::min(x0, first);
            x1 = std::max(x1, last);
            y0 = std::min(y0, y);
            y1 = y;
        }
    }
    // In tiles: cairo's images are at most 32767 pixels a side, and a roll's page is longer.
    constexpr int kTile = 4096;
    for (int ty = y0; x1 >= 0 && ty <= y1; ty += kTile) {
        for (int tx = x0; tx <= x1; tx += kTile) {
            int w = std::min(kTile, x1 + 1 - tx), h = std::min(kTile, y1 + 1 - ty);
            cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
            unsigned char* data = cairo_image_surface_get_data(img);
            if (data == nullptr) {
                cairo_surface_destroy(img);
                continue;
            }
            int stride = cairo_image_surface_get_stride(img);
            for (int y = 0; y < h; ++y) {
                auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
                for (int x = 0; x < w; ++x)
                    out[x] = s.at(tx + x, ty + y);
            }
            cairo_surface_mark_dirty(img);
            cairo_set_source_surface(cr, img, tx, ty);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, tx, ty, w, h);
            cairo_fill(cr);
            cairo_surface_destroy(img);
        }
    }
    for (const PageText& t : d.texts)
        showPageText(cr, t);
    cairo_destroy(cr);
    cairo_surface_show_page(d.pdf);
    d.texts.clear();
    ++d.pages;
}

}  // namespace

HDC createPageDC(const PageFormat& format)
{
    if (!(format.widthMm > 0) || !(format.heightMm > 0) || format.dpi <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dc = newDc(OBJ_DC);
    auto d = std::make_shared<PageDoc>();
    d->format = format;
    d->widthPx = static_cast<int>(std::lround(format.widthMm * format.dpi / 25.4));
    d->heightPx = static_cast<int>(std::lround(format.heightMm * format.dpi / 25.4));
    dc->page = d;
    dc->sysAll = true;
    // The page's raster is made when a page begins; until then drawing goes nowhere.
    dc->surface = std::make_shared<Surface>(1, 1, kWhite);
    applyClip(*dc);
    return static_cast<HDC>(insertObject(dc));
}

bool isPageDC(HDC hdc)
{
    auto dc = lookupDc(hdc);
    return dc && dc->page;
}

bool pageBeginDocument(HDC hdc, const std::string& path)
{
    auto dc = pageDc(hdc);
    if (!dc)
        return false;
    PageDoc& d = *dc->page;
    d.drop();
    d.path = path;
    d.part = path + ".part";
    d.pages = 0;
    cairo_surface_t* pdf = cairo_pdf_surface_create(d.part.c_str(), points(d.format.widthMm),
                                                    points(d.format.heightMm));
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        ::unlink(d.part.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    d.pdf = pdf;
    return true;
}

bool pageBegin(HDC hdc)
{
    auto dc = pageDc(hdc);
    if (!dc)
        return false;
    if (dc->page->pdf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    blank(*dc);
    dc->page->texts.clear();
    dc->page->pageOpen = true;
    return true;
}

bool pageEnd(HDC hdc)
{
    auto dc = pageDc(hdc);
    if (!dc)
        return false;
    if (dc->page->pdf == nullptr || !dc->page->pageOpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    render(*dc);
    dc->page->pageOpen = false;
    return true;
}

bool pageEndDocument(HDC hdc)
{
    auto dc = pageDc(hdc);
    if (!dc)
        return false;
    PageDoc& d = *dc->page;
    if (d.pdf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (d.pageOpen) {
        render(*dc);
        d.pageOpen = false;
    }
    cairo_surface_finish(d.pdf);
    bool ok = cairo_surface_status(d.pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d.pdf);
    d.pdf = nullptr;
    if (ok)
        ok = std::rename(d.part.c_str(), d.path.c_str()) == 0;
    if (!ok) {
        ::unlink(d.part.c_str());
        SetLastError(ERROR_WRITE_FAULT);
    }
    dc->surface = std::make_shared<Surface>(1, 1, kWhite);
    applyClip(*dc);
    return ok;
}

void pageAbortDocument(HDC hdc)
{
    if (auto dc = pageDc(hdc))
        dc->page->drop();
}

int pageCount(HDC hdc)
{
    auto dc = pageDc(hdc);
    return dc ? dc->page->pages : 0;
}

bool pageCaps(Dc& dc, int index, int& value)
{
    if (!dc.page)
        return false;
    const PageDoc& d = *dc.page;
    switch (index) {
    case TECHNOLOGY: value = DT_RASPRINTER; return true;
    case HORZSIZE: value = static_cast<int>(d.format.widthMm); return true;
    case VERTSIZE: value = static_cast<int>(d.format.heightMm); return true;
    case HORZRES: value = d.widthPx; return true;
    case VERTRES: value = d.heightPx; return true;
    case LOGPIXELSX:
    case LOGPIXELSY: value = d.format.dpi; return true;
    case NUMCOLORS: value = d.format.mono ? 2 : -1; return true;
    case BITSPIXEL: value = d.format.mono ? 1 : 24; return true;
    case PLANES: value = 1; return true;
    default: return false;
    }
}

void pageText(Dc& dc, const std::vector<RECT>& clip, Font& f, int x, int y, const char* text, int n, COLORREF fg)
{
    if (!dc.page->pageOpen)
        return;
    PageText t = makePageText(f, text, n);
    t.x = x;
    t.y = y;
    t.color = fg;
    t.clip = clip;
    dc.page->texts.push_back(std::move(t));
}

}  // namespace win32::gdi
