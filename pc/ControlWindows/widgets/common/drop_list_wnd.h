// The pop-up list of the drop-down widgets and the box they draw it from.
// One window class with three behaviours: the enumeration drop-down's paged
// list with an availability mask, the string drop-down's plain list with
// wrapping keys, and the simple drop-down's entries-only list.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mfc/collections.h"
#include "mfc/gdi.h"
#include "mfc/string.h"
#include "mfc/wnd.h"

// ---- the box with its caption and down arrow ---------------------------------
struct DropBoxLook {
    double boxFactor = 8.0;       // box width in units
    double captionFactor = 2.5;   // box top in units
    COLORREF background, caption, value, boxFill, borderTopLeft, borderBottomRight, arrowFill, arrowOutline;
    bool focused = false;
};
// The unit of the box: 0.65 of the height of "X" in the bold font.
int DropBoxUnit(CDC& dc);
// The box of a control of bounds (kept by the widgets for hits and placing the list).
CRect DropBoxRect(const CRect& bounds, int unit, double boxFactor, double captionFactor);
// Paints the whole control; the box it drew.
CRect DrawDropBox(CDC& dc, const CRect& bounds, const DropBoxLook& look, const CString& caption, const CString& value);
// The top-level window that holds w (w itself when it is one).
HWND DropTopLevel(HWND w);

// ---- the list ----------------------------------------------------------------
class CDropListWnd : public CWnd {
public:
    enum class Kind { Paged, Plain, Simple };
    static constexpr int kMaskWords = 6;   // 192 positions
    static constexpr COLORREF kMoreColor = RGB(255, 0, 8);
    static constexpr COLORREF kUnavailableColor = RGB(192, 192, 192);

    // commit: the widget's commit of a position (it may raise a control error);
    // widget: the widget's window, given the focus back.
    CDropListWnd(Kind kind, CWnd* widget, std::function<void(int)> commit);
    ~CDropListWnd() override;

    // Creates the hidden pop-up at the screen point (x, y), rows of height h.
    BOOL Create(int x, int y, int width, int h, const CStringArray& entries, const long mask[kMaskWords], int current);
    // New entries and mask: height recomputed (limited as at creation), resized without moving.
    void Refresh(const CStringArray& entries, const long mask[kMaskWords]);
    // Selected and highlighted position.
    void SetCurrent(int current);
    // The selection alone (the simple list's, kept by the control).
    void SetSelected(int selected);
    // Moves to the screen point (x, y) as the kind places it and shows it.
    void Open(int x, int y);
    void Hide();

    // ---- state, for the widgets and the tests ----
    int Selected() const { return m_selected; }
    int Highlight() const { return m_highlight; }
    int VisibleRows() const { return m_rows; }
    int PageStart() const { return m_pageStart; }
    int MoreRow() const { return m_moreRow; }    // -1: none
    int Count() const { return static_cast<int>(m_entries.size()); }
    int RowHeight() const { return m_h; }
    int ListHeight() const { return m_height; }
    // The entry shown in a row (-2 for "...More...", -1 for none).
    int EntryOfRow(int row) const;
    bool Available(int position) const;
    // The last control error a commit raised (kept in the window procedure).
    const CString& LastError() const { return m_lastError; }
    // The window under (x, y) in screen coordinates is w or a descendant of it.
    static bool CursorOver(HWND w);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void Paint(CDC& dc);
    // The row under a client point that can be picked, or -1.
    int RowAt(CPoint p) const;
    int EntryAt(CPoint p) const;
    bool OnMore() const;
    // The page step; false when the highlight is not on "...More..." (the selection takes it).
    bool PageStep();
    // Positions shown now (with the "...More..." row's), in order.
    std::vector<int> ShownPositions() const;
    int NextAvailable(int from, int direction, bool wrap) const;
    bool Commit(int position);
    void FocusWidget();
    void OnKeyChar(UINT ch);
    bool OnKeyRelease(UINT key);
    void OnFocusLost();

    Kind m_kind;
    CWnd* m_widget;
    std::function<void(int)> m_commit;
    std::vector<CString> m_entries;
    uint32_t m_mask[kMaskWords];
    int m_width = 0, m_h = 0, m_height = 0;
    int m_selected = -1, m_highlight = -1;
    CRect m_top;   // the top-level window's rectangle at creation
    int m_rows = 0, m_pageStart = 0, m_nextPage = 0, m_moreRow = -1;
    bool m_tracking = false;
    CString m_lastError;
};
