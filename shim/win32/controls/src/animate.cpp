// The animation control: frames of a strip played on a timer, centred or at the
// top left, transparent pixels showing the parent's static colour.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bitmap_format.h"
#include "controls_internal.h"
#include "user/paint.h"

namespace win32::controls {

namespace {

// Plays a strip of equally wide frames cut from one picture. animateProc keeps an AnimState for
// each window: open fills it from a resource, play sets the range and starts the timer, and each
// WM_TIMER moves the frame on or ends the run through stop. paint draws whichever frame is
// current, so a step is a change of state followed by an invalidation. A strip must be open before
// play has any effect.
constexpr UINT_PTR kTimer = 1;

// frames is 0 while nothing is open, and play and paint test that before they use the strip.
// Otherwise 0 <= from <= frame <= to < frames holds, which keeps paint's pixel index inside the
// strip.
struct AnimState {
    win32::bitmapformat::Picture strip;
    int frames = 0;
    int frame = 0;
    int from = 0;
    int to = 0;
    int repeats = 0;  // -1: for ever
    bool playing = false;
};
StateMap<AnimState> states;

// The resource: u16 frame count (big-endian), then the picture.
bool open(HWND h, AnimState& s, HINSTANCE inst, LPCSTR name)
{
    // The old strip goes before the new one is looked for, so a failed open leaves the control
    // empty. A run cut off here sends no ACN_STOP.
    s = AnimState{};
    KillTimer(h, kTimer);
    InvalidateRect(h, nullptr, TRUE);
    if (!name) return true;  // closes
    HRSRC r = FindResourceA(inst, name, RT_ANIMATION);
    if (!r) return false;
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(inst, r)));
    DWORD size = SizeofResource(inst, r);
    if (!data || size < 2) return false;
    // Bytes 0x00 0x10 give 16 frames. The strip's width must then divide evenly: 256 pixels make
    // frames of 16, while 250 are refused.
    int frames = (data[0] << 8) | data[1];
    if (frames <= 0 || !win32::bitmapformat::read(data + 2, size - 2, s.strip)
        || s.strip.width % static_cast<std::uint32_t>(frames) != 0)
        return false;
    // Set last, so a strip that was refused still counts as nothing open.
    s.frames = frames;
    return true;
}

void play(HWND h, AnimState& s, int repeats, int from, int to)
{
    if (s.frames == 0) return;
    s.from = std::clamp(from, 0, s.frames - 1);
    // A negative or too large end means the last frame, and an end before the start is raised to
    // it. With 10 frames, from 3 and to -1 play 3 to 9.
    s.to = to < 0 || to >= s.frames ? s.frames - 1 : std::max(to, s.from);
    s.frame = s.from;
    s.repeats = repeats;
    s.playing = true;
    // Playing again during a run reuses the timer's id, which replaces the timer instead of adding
    // a second one.
    SetTimer(h, kTimer, ANIMATE_FRAME_MS, nullptr);
    notifyParent(h, ACN_START);
    InvalidateRect(h, nullptr, TRUE);
}

void stop(HWND h, AnimState& s)
{
    if (!s.playing) return;
    // Cleared before the parent is told, so a handler of ACN_STOP that asks ACM_ISPLAYING gets
    // false. The current frame stays on show.
    s.playing = false;
    KillTimer(h, kTimer);
    notifyParent(h, ACN_STOP);
}

void paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    auto s = states.get(h);
    RECT r;
    GetClientRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    HBRUSH ground = controlColors(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, ground);
    if (s->frames > 0) {
        int w = static_cast<int>(s->strip.width) / s->frames;
        int ht = static_cast<int>(s->strip.height);
        // A frame larger than the client area gets a negative origin and is cropped evenly on both
        // sides.
        int x0 = (style & ACS_CENTER) ? (r.right - w) / 2 : 0;
        int y0 = (style & ACS_CENTER) ? (r.bottom - ht) / 2 : 0;
        // The frame composed over the ground in a bitmap, then copied in one go.
        LOGBRUSH lb{};
        GetObjectA(ground, sizeof lb, &lb);
        // A COLORREF has red in its low byte, the pixels have blue there, so the channels are
        // swapped: 0x000080FF becomes 0xFF8000.
        std::uint32_t back = ((GetRValue(lb.lbColor) << 16) | (GetGValue(lb.lbColor) << 8) | GetBValue(lb.lbColor));
        std::vector<std::uint32_t> px(static_cast<size_t>(w) * ht);
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are as long as the whole strip. With 16-pixel frames, frame 2 takes columns
                // 32 to 47 of each row.
                std::uint32_t v = s->strip.pixels[static_cast<size_t>(y) * s->strip.width + s->frame * w + x];
                // Alpha is a threshold, not a blend: below 128 the ground shows, from 128 up the
                // pixel is opaque.
                bool clear = (style & ACS_TRANSPARENT) && (v >> 24) < 128;
                px[static_cast<size_t>(y) * w + x] = clear ? back : (v & 0xFFFFFFu);
            }
        HBITMAP frame = CreateBitmap(w, ht, 1, 32, px.data());
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, frame);
        BitBlt(dc, x0, y0, w, ht, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(frame);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK animateProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (commonMessage(h, msg, wp, lp, result)) return result;
    auto s = states.get(h);
    switch (msg) {
    case WM_CREATE: {
        // A template names the resource by the control's text: "#122" or a name.
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        if (cs && cs->lpszName && *cs->lpszName) {
            const char* name = cs->lpszName;
            LPCSTR res = name[0] == '#' ? MAKEINTRESOURCEA(std::atoi(name + 1)) : name;
            // A resource that cannot be opened does not fail the creation; the window just stays
            // empty.
            if (open(h, *s, cs->hInstance, res) && (cs->style & ACS_AUTOPLAY)) play(h, *s, -1, 0, -1);
        }
        return 0;
    }
    case WM_PAINT: paint(h); return 0;
    case WM_ERASEBKGND: return 1;
    case ACM_OPENA: {
        bool ok = open(h, *s, reinterpret_cast<HINSTANCE>(wp), reinterpret_cast<LPCSTR>(lp));
        if (ok && s->frames > 0 && (GetWindowLongA(h, GWL_STYLE) & ACS_AUTOPLAY)) play(h, *s, -1, 0, -1);
        return ok;
    }
    case ACM_PLAY:
        if (s->frames == 0) return FALSE;
        // The words are read as signed, so a high word of 0xFFFF is -1 and plays to the last
        // frame.
        play(h, *s, static_cast<int>(static_cast<INT_PTR>(wp)), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        return TRUE;
    case ACM_STOP: stop(h, *s); return TRUE;
    case ACM_ISPLAYING: return s->playing;
    case WM_TIMER:
        // KillTimer does not remove a WM_TIMER already queued; the playing test drops such a late
        // tick.
        if (wp == kTimer && s->playing) {
            // repeats counts passes: with 2, the first end leaves 1 and starts over, the second
            // leaves 0 and stops. 0 and 1 both play once, and a negative count is never
            // decremented.
            if (s->frame < s->to) {
                ++s->frame;
            } else if (s->repeats < 0 || --s->repeats > 0) {
                s->frame = s->from;
            } else {
                stop(h, *s);
            }
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_NCDESTROY:
        KillTimer(h, kTimer);
        states.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
    }
}

}  // namespace win32::controls
