// Device-independent rows (GetDIBits, SetDIBits, DIB sections), the fixed 256-colour
// table, palettes and the screen's depth.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "gdi_internal.h"

namespace win32::gdi {

namespace {

// Surface pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The quad's
// reserved byte is dropped.
std::uint32_t quadColour(const RGBQUAD& q)
{
    return (static_cast<std::uint32_t>(q.rgbRed) << 16) | (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

// The inverse of quadColour. RGBQUAD stores blue first, so the lowest byte goes in front.
RGBQUAD colourQuad(std::uint32_t p)
{
    return RGBQUAD{static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16), 0};
}

// Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits, and (120 + 31)
// / 32 * 4 gives 16 bytes.
std::size_t strideOf(int width, int bits)
{
    return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

// Counts the colours that follow the header: none above 8 bits, otherwise biClrUsed when it is set
// and below the full size. At 8 bits, 16 gives 16, while 0 and 300 both give 256.
int tableSize(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    int full = 1 << h.biBitCount;
    return h.biClrUsed != 0 && static_cast<int>(h.biClrUsed) < full ? static_cast<int>(h.biClrUsed) : full;
}

// The colours a row of `bits` bits stands for on this surface: its own table when it
// has one of that size, else the fixed table (8) or black and white (1).
std::vector<std::uint32_t> rowTable(const Surface& s, int bits)
{
    // A surface's own table may hold fewer than 256 colours, so a byte read from a row can lie
    // past its end; unpackRow allows for that.
    if (bits == 8)
        return s.bits == 8 && !s.table.empty() ? s.table : fixedTable();
    if (bits == 1)
        return s.bits == 1 && s.table.size() == 2 ? s.table : std::vector<std::uint32_t>{0, 0xFFFFFFu};
    return {};
}

// Finds the entry with the least squared distance over red, green and blue. Against black and
// white, 0x808080 is 49152 from black and 48387 from white, so index 1 wins. On a tie the earlier
// entry stays, and an empty table gives 0.
std::size_t nearestIn(const std::vector<std::uint32_t>& t, std::uint32_t p)
{
    int r = (p >> 16) & 0xff;
    int g = (p >> 8) & 0xff;
    int b = p & 0xff;
    std::size_t best = 0;
    long bestD = -1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        int dr = r - static_cast<int>((t[i] >> 16) & 0xff);
        int dg = g - static_cast<int>((t[i] >> 8) & 0xff);
        int db = b - static_cast<int>(t[i] & 0xff);
        long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
        if (bestD < 0 || d < bestD) {
            best = i;
            bestD = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

// One surface row into DIB row bytes.
void packRow(Surface& s, int y, int bits, const std::vector<std::uint32_t>& table, BYTE* out)
{
    // Clearing first gives zero padding and a zero fourth byte at 32 bits. The 1-bit case depends
    // on it, since it only ever sets bits.
    std::memset(out, 0, strideOf(s.width, bits));
    for (int x = 0; x < s.width; ++x) {
        std::uint32_t p = s.at(x, y);
        switch (bits) {
        case 32:
            out[4 * x] = static_cast<BYTE>(p);
            out[4 * x + 1] = static_cast<BYTE>(p >> 8);
            out[4 * x + 2] = static_cast<BYTE>(p >> 16);
            break;
        case 24:
            out[3 * x] = static_cast<BYTE>(p);
            out[3 * x + 1] = static_cast<BYTE>(p >> 8);
            out[3 * x + 2] = static_cast<BYTE>(p >> 16);
            break;
        case 16: {
            // Keeps the top five bits of each channel, with red highest and bit 15 clear. 0xFF8040
            // becomes 31, 16 and 8, packed as 0x7E08 and stored low byte first.
            WORD v = static_cast<WORD>((((p >> 19) & 0x1f) << 10) | (((p >> 11) & 0x1f) << 5) | ((p >> 3) & 0x1f));
            out[2 * x] = static_cast<BYTE>(v);
            out[2 * x + 1] = static_cast<BYTE>(v >> 8);
            break;
        }
        case 8: out[x] = static_cast<BYTE>(nearestIn(table, p)); break;
        case 1:
            // The leftmost pixel is the highest bit: x = 10 is mask 0x20 in byte 1.
            if (nearestIn(table, p) != 0)
                out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            break;
        default: break;
        }
    }
}

// DIB row bytes into a surface row.
void unpackRow(Surface& s, int y, int bits, const std::vector<std::uint32_t>& table, const BYTE* in)
{
    // An index past the end of the table reads as black instead of running off the vector.
    auto at = [&](std::size_t i) { return i < table.size() ? table[i] : 0u; };
    for (int x = 0; x < s.width; ++x) {
        std::uint32_t p = 0;
        switch (bits) {
        case 32:
        case 24: {
            // The two depths differ only in their step; the fourth byte of a 32-bit pixel is
            // ignored.
            int n = bits / 8;
            p = (static_cast<std::uint32_t>(in[n * x + 2]) << 16) | (static_cast<std::uint32_t>(in[n * x + 1]) << 8)
                | in[n * x];
            break;
        }
        case 16: {
            unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
            // Repeats the top bits in the low ones so that the full range is reached: 31 becomes
            // 255, 0 stays 0 and 16 becomes 132. A channel of 128 therefore comes back from 16
            // bits as 132.
            auto grow = [](unsigned c) { return (c << 3) | (c >> 2); };
            p = (grow((v >> 10) & 0x1f) << 16) | (grow((v >> 5) & 0x1f) << 8) | grow(v & 0x1f);
            break;
        }
        case 8: p = at(in[x]); break;
        case 1: p = at((in[x / 8] >> (7 - x % 8)) & 1); break;
        default: break;
        }
        s.row(y)[x] = p;
    }
}

bool supportedRowBits(int bits)
{
    return bits == 1 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Guards the list below, which CreateDIBSection adds to and GdiFlush walks.
std::mutex sectionsMutex;
// Weak references, so that being listed here does not keep a deleted section's memory alive.
std::vector<std::weak_ptr<Bitmap>> sections;

}  // namespace

// Snaps a colour to the surface's table; a surface without one keeps the colour unchanged.
std::uint32_t Surface::nearest(std::uint32_t p) const
{
    return table.empty() ? p : table[nearestIn(table, p)];
}

// Built on first use and then shared, so callers get a reference to one lasting vector of 216 + 40
// = 256 colours.
const std::vector<std::uint32_t>& fixedTable()
{
    // The 6 x 6 x 6 colour cube, then 40 greys that the cube lacks.
    static const std::vector<std::uint32_t> t = [] {
        std::vector<std::uint32_t> v;
        // The nesting puts a cube colour at index 36r + 6g + b, with levels 51 apart, so index 215
        // is white.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    v.push_back((static_cast<std::uint32_t>(r * 51) << 16) | (g * 51 << 8) | (b * 51));
        for (int k = 1; k <= 40; ++k) {
            // Spreads the greys evenly between black and white, with rounding: k = 1 gives 6 and k
            // = 40 gives 249.
            std::uint32_t l = static_cast<std::uint32_t>((k * 255 + 20) / 41);
            v.push_back((l << 16) | (l << 8) | l);
        }
        return v;
    }();
    return t;
}

std::shared_ptr<Surface> makeSurface(int w, int h, int bits, std::vector<std::uint32_t> table)
{
    // A surface with a table starts in colour 0, which agrees with the zeroed row bytes of a new
    // DIB section. The table is read here, before it is moved away below.
    auto s = std::make_shared<Surface>(w, h, table.empty() ? 0u : table[0]);
    s->bits = bits;
    s->table = std::move(table);
    return s;
}

// Copies the surface into the section's row bytes, the memory its creator reads through the
// pointer from CreateDIBSection. It takes the surface's lock itself.
void exportBits(Bitmap& b)
{
    if (!b.dib)
        return;
    Surface& s = *b.surface;
    std::lock_guard lock(s.lock);
    int bits = b.header.biBitCount;
    std::size_t stride = strideOf(s.width, bits);
    auto table = rowTable(s, bits);
    // A positive height means the bottom row comes first in memory, so with 10 rows surface row 0
    // is written as row 9.
    bool bottomUp = b.header.biHeight > 0;
    for (int y = 0; y < s.height; ++y)
        packRow(s, y, bits, table, b.bits.data() + stride * (bottomUp ? s.height - 1 - y : y));
}

// The reverse of exportBits: the section's row bytes replace the whole surface, including anything
// drawn since the last export.
void importBits(Bitmap& b)
{
    if (!b.dib)
        return;
    Surface& s = *b.surface;
    std::lock_guard lock(s.lock);
    int bits = b.header.biBitCount;
    std::size_t stride = strideOf(s.width, bits);
    auto table = rowTable(s, bits);
    bool bottomUp = b.header.biHeight > 0;
    for (int y = 0; y < s.height; ++y)
        unpackRow(s, y, bits, table, b.bits.data() + stride * (bottomUp ? s.height - 1 - y : y));
}

// An absent or empty value quietly means 24. The match is exact, so "016" is reported on stderr
// and also gives 24.
int screenBitsFrom(const char* value)
{
    if (value == nullptr || *value == 0)
        return 24;
    std::string v = value;
    if (v == "24" || v == "16")
        return std::atoi(value);
    std::fprintf(stderr, "win32 gdi: MVL_SCREEN_BPP=%s is no screen depth here (24 or 16); 24 is kept\n", value);
    return 24;
}

int screenBits()
{
    // The setting is read once, on the first call; later changes to it have no effect.
    static const int bits = [] {
        std::string v = setting("MVL_SCREEN_BPP", "");
        return screenBitsFrom(v.c_str());
    }();
    return bits;
}

}  // namespace win32::gdi

using namespace win32;
using namespace win32::gdi;

// Creates a bitmap with two forms of its pixels: a surface for drawing and row bytes for the
// caller. exportBits and importBits carry changes between them. The DC is only checked, and may be
// null.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection, DWORD)
{
    if (hdc != nullptr && !lookupDc(hdc))
        return nullptr;
    if (pbmi == nullptr || usage != DIB_RGB_COLORS || hSection != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = pbmi->bmiHeader;
    int bits = h.biBitCount;
    // A negative height is allowed and means top-down rows; zero is not.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || h.biCompression != BI_RGB
        || (bits != 8 && bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width = h.biWidth;
    int height = std::abs(h.biHeight);
    std::vector<std::uint32_t> table;
    for (int i = 0; i < tableSize(h); ++i)
        table.push_back(quadColour(pbmi->bmiColors[i]));
    auto b = std::make_shared<Bitmap>();
    b->surface = makeSurface(width, height, bits, std::move(table));
    b->dib = true;
    // The copied header keeps the sign of biHeight, from which the export and import later take
    // their row order.
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->header.biSizeImage = static_cast<DWORD>(strideOf(width, bits) * height);
    // The caller keeps the address of this buffer, so it must not be resized or reassigned during
    // the bitmap's life.
    b->bits.assign(b->header.biSizeImage, 0);
    if (ppvBits != nullptr)
        *ppvBits = b->bits.data();
    {
        std::lock_guard lock(sectionsMutex);
        // Entries of destroyed bitmaps are removed on each creation, which keeps the list from
        // growing without end.
        std::erase_if(sections, [](const std::weak_ptr<Bitmap>& w) { return w.expired(); });
        sections.push_back(b);
    }
    return static_cast<HBITMAP>(insertObject(b));
}

BOOL GdiFlush()
{
    // Strong references are gathered under the list's mutex and exported after it is released.
    // They keep each bitmap alive through its export, and no surface lock is taken while the list
    // is held.
    std::vector<std::shared_ptr<Bitmap>> live;
    {
        std::lock_guard lock(sectionsMutex);
        for (auto& w : sections)
            if (auto b = w.lock())
                live.push_back(b);
    }
    for (auto& b : live)
        exportBits(*b);
    return TRUE;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage)
{
    auto b = std::static_pointer_cast<Bitmap>(lookup(hbm, OBJ_BITMAP));
    if (!lookupDc(hdc) || !b)
        return 0;
    if (lpbmi == nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface& s = *b->surface;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // With no buffer, a bit count of 0 asks for the bitmap's own depth. The call then goes on to
    // fill in the rest of the header.
    if (h.biBitCount == 0 && lpvBits == nullptr) {
        h.biBitCount = static_cast<WORD>(s.bits);
    }
    int bits = h.biBitCount;
    if (!supportedRowBits(bits) || (h.biCompression != BI_RGB)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = s.width;
    // When rows are wanted, a nonzero height from the caller stays, because its sign chooses the
    // row order. Otherwise the real height is filled in, with the sign kept and 0 taken as
    // bottom-up.
    if (h.biHeight == 0 || lpvBits == nullptr)
        h.biHeight = h.biHeight < 0 ? -s.height : s.height;
    h.biPlanes = 1;
    std::size_t stride = strideOf(s.width, bits);
    h.biSizeImage = static_cast<DWORD>(stride * s.height);
    auto table = rowTable(s, bits);
    // The caller's structure must have room for the whole table, which is 256 entries when the
    // fixed one is used.
    for (std::size_t i = 0; i < table.size(); ++i)
        lpbmi->bmiColors[i] = colourQuad(table[i]);
    if (lpvBits == nullptr)
        return s.height;
    bool bottomUp = h.biHeight > 0;
    std::lock_guard lock(s.lock);
    int done = 0;
    auto* out = static_cast<BYTE*>(lpvBits);
    // Stops at the last row, so start 8 with 5 lines on a 10-row bitmap returns 2. Output begins
    // at the front of the buffer whatever start is.
    for (UINT line = start; line < start + cLines && static_cast<int>(line) < s.height; ++line, ++done) {
        // Scan line 0 is the bottom row of a bottom-up DIB.
        int y = bottomUp ? s.height - 1 - static_cast<int>(line) : static_cast<int>(line);
        packRow(s, y, bits, table, out + stride * (line - start));
    }
    return done;
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse)
{
    auto b = std::static_pointer_cast<Bitmap>(lookup(hbm, OBJ_BITMAP));
    if ((hdc != nullptr && !lookupDc(hdc)) || !b)
        return 0;
    if (lpbmi == nullptr || lpBits == nullptr || ColorUse != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    int bits = h.biBitCount;
    Surface& s = *b->surface;
    // The stride below is worked out from the surface's width, so rows of another width could not
    // be read correctly.
    if (!supportedRowBits(bits) || h.biCompression != BI_RGB || h.biWidth != s.width) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The indices in the rows refer to the caller's colours, so the table comes from lpbmi and not
    // from rowTable.
    std::vector<std::uint32_t> table;
    for (int i = 0; i < tableSize(h); ++i)
        table.push_back(quadColour(lpbmi->bmiColors[i]));
    std::size_t stride = strideOf(s.width, bits);
    bool bottomUp = h.biHeight > 0;
    int rows = std::abs(h.biHeight);
    int done = 0;
    {
        std::lock_guard lock(s.lock);
        const auto* in = static_cast<const BYTE*>(lpBits);
        for (UINT line = start; line < start + cLines && static_cast<int>(line) < std::min(rows, s.height);
             ++line, ++done) {
            int y = bottomUp ? std::min(rows, s.height) - 1 - static_cast<int>(line) : static_cast<int>(line);
            unpackRow(s, y, bits, table, in + stride * (line - start));
        }
    }
    // Brings a DIB section's row bytes up to date; for other bitmaps it does nothing. It comes
    // after the block above because exportBits takes the surface's lock itself.
    exportBits(*b);
    return done;
}

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (plpal == nullptr || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    // The entries are copied, so the caller may free its LOGPALETTE afterwards.
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(insertObject(p));
}

// Lists the fixed table in its own order, so a palette index and a fixed table index mean the same
// colour.
HPALETTE CreateHalftonePalette(HDC hdc)
{
    if (hdc != nullptr && !lookupDc(hdc))
        return nullptr;
    auto p = std::make_shared<Palette>();
    for (std::uint32_t c : fixedTable())
        p->entries.push_back(
            PALETTEENTRY{static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
    return static_cast<HPALETTE>(insertObject(p));
}

// Only stores the handle in the DC and returns the one it replaces. The background flag is unnamed
// and has no effect.
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL)
{
    auto dc = lookupDc(hdc);
    if (!dc || !lookup(hPal, OBJ_PAL))
        return nullptr;
    return static_cast<HPALETTE>(std::exchange(dc->st.paletteHandle, hPal));
}

// No entries are ever remapped, so a valid DC gives 0; GDI_ERROR marks a bad one.
UINT RealizePalette(HDC hdc)
{
    return lookupDc(hdc) ? 0 : GDI_ERROR;
}
