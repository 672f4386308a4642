// The record of drawn texts behind the test socket's "texts" (see text_record.h).
#include <algorithm>
#include <map>
#include <mutex>

#include "gdi/text_record.h"
#include "gdi_internal.h"

namespace win32::gdi {

// Atomic, so it can be read without recordsMutex. recordText, recordCopy and recordFill do not
// test it themselves.
std::atomic<bool> textRecordingOn{false};

namespace {

// One drawn text with the parts of it that could be seen when it was drawn. The rectangles are in
// the coordinates of the list that holds the record, while edges and the band are relative to full
// and need no shifting.
struct Record {
    std::string text;
    RECT full{};
    // One entry more than there are characters: widths 5 and 7 give 0, 5, 12.
    std::vector<int> edges;  // each character's left (and the end) from full.left
    int bandTop = 0;         // the rows a character needs shown, from full.top:
    int bandBottom = 0;      // its em box down to the baseline (descenders may go)
    // The parts of full inside the DC's reach, without overlaps, since textsOf adds up their
    // areas. May be empty: the text is still listed, with nothing visible.
    std::vector<RECT> pieces;
    std::uint64_t dc = 0;
};

// Guards both maps and the lists in them; nextSerial is atomic because serialOf also runs outside
// this lock.
std::mutex recordsMutex;
std::map<HWND, std::vector<Record>> byWindow;             // client pixels
std::map<const Surface*, std::vector<Record>> byBitmap;   // surface pixels
std::atomic<std::uint64_t> nextSerial{1};

std::uint64_t serialOf(Dc& dc)
{
    // Zero means not numbered yet. A counter tells DCs apart even where a new one takes the
    // address of one already freed.
    if (dc.recordSerial == 0)
        dc.recordSerial = nextSerial++;
    return dc.recordSerial;
}

bool meets(const RECT& a, const RECT& b)
{
    RECT i;
    return IntersectRect(&i, &a, &b) != FALSE;
}

void shift(RECT& r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
}

void shift(Record& rec, int dx, int dy)
{
    shift(rec.full, dx, dy);
    for (RECT& p : rec.pieces)
        shift(p, dx, dy);
}

// What drawing through the DC can reach, before a call's own rectangle (surface pixels).
std::vector<RECT> reachOf(Dc& dc)
{
    // Needs a surface, which recorded() checks first. A window DC reaches the rectangles given to
    // tagWindowDC, another DC its whole surface.
    std::vector<RECT> area = dc.owner != nullptr ? dc.shows : std::vector<RECT>{RECT{0, 0, dc.surface->width, dc.surface->height}};
    if (dc.st.clip) {
        // The DC's own clip is relative to its origin, so it is moved to surface pixels before the
        // two are intersected.
        std::vector<RECT> own = *dc.st.clip;
        for (RECT& r : own)
            shift(r, dc.origin.x, dc.origin.y);
        area = intersectRects(area, own);
    }
    return area;
}

// The list a DC's drawing goes to, and the shift from surface to its coordinates.
std::vector<Record>* targetOf(Dc& dc, POINT& toTarget)
{
    // The caller must hold recordsMutex while it uses the returned list; a first use of the key
    // creates the list.
    if (dc.owner != nullptr) {
        toTarget = POINT{-dc.origin.x, -dc.origin.y};
        return &byWindow[dc.owner];
    }
    toTarget = POINT{0, 0};
    return &byBitmap[dc.surface.get()];
}

bool recorded(Dc& dc)
{
    return dc.surface && !dc.page && (dc.owner != nullptr || dc.type == OBJ_MEMDC);
}

}  // namespace

void setTextRecording(bool on)
{
    textRecordingOn = on;
}

// Builds the record in surface pixels, cuts it to what the DC can reach, then moves it to the
// target list's coordinates and replaces texts of other DCs that it meets. Texts from the same DC
// stay, even where they overlap.
void recordText(Dc& dc, const RECT* bounds, int sx, int sy, const char* s, int n)
{
    if (!recorded(dc) || n <= 0)
        return;
    Font& font = *dc.st.font;
    TEXTMETRICA tm;
    fontMetrics(font, tm);
    Record rec;
    rec.text.assign(s, static_cast<size_t>(n));
    // One character at a time: screen advances are whole pixels and not kerned,
    // so they add up to the prefixes' widths without measuring each prefix anew.
    rec.edges.reserve(static_cast<size_t>(n) + 1);
    rec.edges.push_back(0);
    for (int i = 0; i < n; ++i)
        rec.edges.push_back(rec.edges.back() + measureText(font, s + i, 1).width);
    rec.full = RECT{sx, sy, sx + rec.edges.back(), sy + tm.tmHeight};
    // Keeps the band at least one row high: leading 3 and ascent 12 give rows 3 to 12, leading 12
    // would give 11 to 12.
    rec.bandTop = std::min<int>(tm.tmInternalLeading, tm.tmAscent - 1);
    rec.bandBottom = tm.tmAscent;
    std::vector<RECT> area = reachOf(dc);
    if (bounds != nullptr) {
        RECT b = *bounds;
        // bounds comes in the DC's logical units and is moved to surface pixels like everything
        // else here.
        shift(b, dc.offset().x, dc.offset().y);
        area = intersectRects(area, {b});
    }
    rec.pieces = intersectRects(area, {rec.full});
    rec.dc = serialOf(dc);
    std::lock_guard lock(recordsMutex);
    POINT to;
    std::vector<Record>* list = targetOf(dc, to);
    shift(rec, to.x, to.y);
    // A text drawn over another DC's text takes its place.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const Record& r) { return r.dc != rec.dc && meets(r.full, rec.full); }),
                list->end());
    list->push_back(std::move(rec));
}

// Carries the texts of a memory DC's bitmap along with a pixel copy. block is in the destination's
// surface pixels, and a source point plus delta is its destination point.
void recordCopy(Dc& dst, Dc& src, RECT block, POINT delta)
{
    if (!recorded(dst) || !src.surface || src.type != OBJ_MEMDC)
        return;
    std::vector<RECT> area = intersectRects(reachOf(dst), {block});
    RECT from = block;
    shift(from, -delta.x, -delta.y);
    std::uint64_t serial = serialOf(dst);
    std::lock_guard lock(recordsMutex);
    // Collected apart first: source and destination can share one list, which must not grow or
    // shrink while it is being read.
    std::vector<Record> copied;
    if (auto it = byBitmap.find(src.surface.get()); it != byBitmap.end()) {
        for (const Record& r : it->second) {
            if (!meets(r.full, from))
                continue;
            Record c = r;
            shift(c, delta.x, delta.y);
            // A text that is partly inside the block keeps its full rectangle and loses just the
            // pieces outside the area, so textsOf can report it as cut.
            c.pieces = intersectRects(c.pieces, area);
            // Copied texts take the destination's serial, so further copies through the same DC do
            // not remove them.
            c.dc = serial;
            copied.push_back(std::move(c));
        }
    }
    POINT to;
    std::vector<Record>* list = targetOf(dst, to);
    shift(block, to.x, to.y);
    // The copy covers what was drawn there before.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const Record& r) { return r.dc != serial && meets(r.full, block); }),
                list->end());
    for (Record& c : copied) {
        shift(c, to.x, to.y);
        list->push_back(std::move(c));
    }
}

void recordFill(Dc& dc, RECT block)
{
    if (!recorded(dc) || IsRectEmpty(&block))
        return;
    // The pieces do not overlap, so the areas summed below count no pixel twice.
    std::vector<RECT> area = intersectRects(reachOf(dc), {block});
    if (area.empty())
        return;
    std::lock_guard lock(recordsMutex);
    POINT to;
    std::vector<Record>* list = targetOf(dc, to);
    for (RECT& a : area)
        shift(a, to.x, to.y);
    // Only a text the fill wholly covers goes: it no longer shows anywhere.
    list->erase(std::remove_if(list->begin(), list->end(),
                               [&](const Record& r) {
                                   long long covered = 0;
                                   for (const RECT& a : area) {
                                       RECT i;
                                       if (IntersectRect(&i, &a, &r.full))
                                           covered += static_cast<long long>(i.right - i.left) * (i.bottom - i.top);
                                   }
                                   const long long whole = static_cast<long long>(r.full.right - r.full.left) *
                                                           (r.full.bottom - r.full.top);
                                   // A 100 by 10 text goes when the pieces of this one fill cover
                                   // all 1000 pixels; at 999 the record stays as it was. Separate
                                   // fills do not add up.
                                   return whole > 0 && covered >= whole;
                               }),
                list->end());
}

void forgetSurfaceTexts(const Surface* s)
{
    std::lock_guard lock(recordsMutex);
    // The key is an address, so the entry has to go before another surface can be allocated there
    // and inherit the texts.
    byBitmap.erase(s);
}

void tagWindowDC(HDC hdc, HWND owner, std::vector<RECT> shows)
{
    if (auto dc = lookupDc(hdc)) {
        // With an owner set, targetOf files the DC's texts under the window in client pixels and
        // reachOf uses shows, in surface pixels.
        dc->owner = owner;
        dc->shows = std::move(shows);
    }
}

void textsPaintedOver(HWND owner, const std::vector<RECT>& client)
{
    std::lock_guard lock(recordsMutex);
    auto it = byWindow.find(owner);
    if (it == byWindow.end())
        return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Record& r) {
                                  // Any overlap removes the whole text, unlike recordFill, which
                                  // wants it fully covered.
                                  return std::any_of(client.begin(), client.end(),
                                                     [&](const RECT& c) { return meets(r.full, c); });
                              }),
               list.end());
}

void forgetTexts(HWND owner)
{
    std::lock_guard lock(recordsMutex);
    byWindow.erase(owner);
}

std::vector<HWND> windowsWithTexts()
{
    std::lock_guard lock(recordsMutex);
    std::vector<HWND> out;
    for (auto& [h, list] : byWindow)
        if (!list.empty())
            out.push_back(h);
    return out;
}

// Works out visibility on demand: visible is the box around the pieces, chars counts the
// characters that are not blank, and cut counts those whose band is not fully covered by pieces.
std::vector<DrawnText> textsOf(HWND owner)
{
    std::lock_guard lock(recordsMutex);
    std::vector<DrawnText> out;
    auto it = byWindow.find(owner);
    if (it == byWindow.end())
        return out;
    for (const Record& r : it->second) {
        DrawnText t;
        t.text = r.text;
        t.full = r.full;
        for (const RECT& p : r.pieces)
            UnionRect(&t.visible, &t.visible, &p);
        for (size_t i = 0; i + 1 < r.edges.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(r.text[i]);
            // Blanks have no ink to lose; 0xA0 is the no-break space of code page 1252.
            if (c == ' ' || c == '\t' || c == 0xA0)
                continue;
            ++t.chars;
            RECT box{r.full.left + r.edges[i], r.full.top + r.bandTop, r.full.left + r.edges[i + 1],
                     r.full.top + r.bandBottom};
            // A character without width counts in chars but cannot be cut.
            if (IsRectEmpty(&box))
                continue;
            long long covered = 0;
            for (const RECT& p : r.pieces) {
                RECT i2;
                if (IntersectRect(&i2, &box, &p))
                    covered += static_cast<long long>(i2.right - i2.left) * (i2.bottom - i2.top);
            }
            // A box 8 wide and 9 high needs 72 pixels; a piece that ends after 5 columns covers
            // 45, so the character counts as cut.
            if (covered < static_cast<long long>(box.right - box.left) * (box.bottom - box.top))
                ++t.cut;
        }
        out.push_back(std::move(t));
    }
    return out;
}

Bitmap::~Bitmap()
{
    // Drops the bitmap's texts while its surface pointer is still held; with recording off the
    // mutex is not touched.
    if (textRecording() && surface)
        forgetSurfaceTexts(surface.get());
}

}  // namespace win32::gdi
