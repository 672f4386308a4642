// What the dialog manager and the controls share.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "controls/commctrl.h"
#include "controls/controls.h"
#include "user/input.h"

namespace win32::controls {

int mulDiv(int a, int b, int c);
std::string windowText(HWND h);
// WM_COMMAND (id, code) to the control's parent.
void notifyParent(HWND ctl, UINT code);
// The brush and DC colours for a control: the parent's answer to msg, or the
// system colours when it gives none.
HBRUSH controlColors(HWND ctl, HDC dc, UINT msg);
// The font a control got with WM_SETFONT (the GUI font before that).
HFONT fontOf(HWND h);
void setFont(HWND h, HFONT font);
// Answers WM_SETFONT, WM_GETFONT, WM_GETTEXT and WM_NCDESTROY's cleanup for every
// control; false when msg is none of them.
bool commonMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
void drawEdge(HDC dc, RECT r, bool sunken);

LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboProc(HWND, UINT, WPARAM, LPARAM);
// The combo box's open list.
constexpr const char* kComboListClass = "ComboLBox";
LRESULT CALLBACK comboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK richEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK animateProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK toolTipProc(HWND, UINT, WPARAM, LPARAM);
// Gives a dialog control the focus as the dialog does: an edit's text all selected,
// so typing replaces it.
void focusControl(HWND h);
// The control Tab reaches first once the dialog shows (it may be hidden still).
HWND firstTabItemOnShow(HWND hDlg);
// WM_NOTIFY of code to the control's parent; the parent's answer.
LRESULT notifyCode(HWND ctl, UINT code, NMHDR* hdr = nullptr);

// Per-window state of a control class, made on first use, gone with the window.
template <class S>
class StateMap {
public:
    std::shared_ptr<S> get(HWND h)
    {
        std::lock_guard lock(m_);
        auto& p = map_[h];
        if (!p) p = std::make_shared<S>();
        return p;
    }
    void erase(HWND h)
    {
        std::lock_guard lock(m_);
        map_.erase(h);
    }

private:
    std::mutex m_;
    std::map<HWND, std::shared_ptr<S>> map_;
};

}  // namespace win32::controls

namespace win32::controls {

// Draws text in r: lines broken at "\n" (and, with wrap, between words to fit the
// width), each aligned by DT_LEFT, DT_CENTER or DT_RIGHT.
// Lines of text in r, wrapped at spaces when asked; with prefix, "&x" shows x
// underlined and "&&" one "&".
void drawLines(HDC dc, const std::string& text, const RECT& r, UINT align, bool wrap, bool prefix = true);
int textWidth(HDC dc, const std::string& s);

}  // namespace win32::controls
