// The texts drawn on windows, kept for the test socket's "texts" (a layout check
// sees which labels are cut): off, and free, unless the socket turns it on.
// A window DC is tagged with its window and the part of its client area that shows;
// a text drawn through it is kept with the rectangle its whole extent takes and the
// pieces of it that can show (the DC's own clip, a clipped call's rectangle, the
// window's visible client area). A text drawn on a memory bitmap is kept with the
// bitmap and follows a copy of it onto a window. A text drawn over an older one (by
// another DC) takes its place, a solid fill drops the texts it wholly covers, and a
// paint drops the texts its update area covers.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "gdi/gdi.h"

namespace win32::gdi {

extern std::atomic<bool> textRecordingOn;
inline bool textRecording()
{
    return textRecordingOn.load(std::memory_order_relaxed);
}
void setTextRecording(bool on);

// Window DCs (the window layer): the window, its client origin on the surface and
// what of its client area shows (surface pixels).
void tagWindowDC(HDC hdc, HWND owner, std::vector<RECT> shows);
// A paint of the window begins: its texts within these client rectangles go.
void textsPaintedOver(HWND owner, const std::vector<RECT>& client);
void forgetTexts(HWND owner);

struct DrawnText {
    std::string text;
    RECT full{};     // client pixels of the window
    RECT visible{};  // the bounding box of what shows (empty: nothing)
    int chars = 0;   // characters other than blanks
    int cut = 0;     // of them, those not wholly shown
};
std::vector<HWND> windowsWithTexts();
std::vector<DrawnText> textsOf(HWND owner);

}  // namespace win32::gdi
