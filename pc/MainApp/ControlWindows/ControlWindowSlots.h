// The control-window slot manager: where a requested control window goes (five
// dialog-bar slots, docked or floating, and the view's lower-right window as slot
// 5), which one makes room when all are taken, floating positions, values carried
// to a linked window, the autoset snapshot and the graticule's height beside a
// docked bar. One object, created with the application, reachable through Current().
#pragma once

#include <cstdint>

#include "base/types.h"
#include "mfc/string.h"

class ActionItemList;
class CFrameWnd;
class CLowerCW;
class CMarbleckView;
class CMyDialogBar;

class ControlWindowSlots {
public:
    ControlWindowSlots();
    virtual ~ControlWindowSlots();
    ControlWindowSlots(const ControlWindowSlots&) = delete;
    ControlWindowSlots& operator=(const ControlWindowSlots&) = delete;

    // The program's slots, null when there are none.
    static ControlWindowSlots* Current();
    // The frame the bars dock in and the view that holds the lower-right window.
    void Attach(CFrameWnd* frame, CMarbleckView* view);
    CFrameWnd* Frame() const { return m_frame; }
    CMarbleckView* View() const { return m_view; }
    // The view's lower-right window, or null.
    CLowerCW* LowerRight() const;

    // Opening (rows of the action list, whose items are the table's).
    int OpenTableRow(ActionItemList& list, int row);
    int OpenRow(ActionItemList& list, int row, bool applyStart);
    int OpenBar(int slot, int32_t commandId, const char* progId);
    void OpenLinked(ActionItemList& list, int sourceId, const char* progId, int32_t linkKind);
    // Closing.
    void MarkForClose(int slot);
    void ClearSlot(int slot);
    void CloseMarkedSlots(long all, bool fullScreen);
    int CloseLowerRight();
    void OnBarCloseEvent(WPARAM wParam, LPARAM lParam);
    // Queries and small operations.
    int AnyBarOpen() const;
    int AnyBarDocked();
    int AnyFloatingBarOnScreen() const;
    int32_t CurrentHelpId();
    int32_t CursorSlot() const { return cursorSlot; }
    int FindZoomSlot() const;
    int HasCursorWindow();
    int HasMaskEditWindow() const;
    void EnableAll(bool enable);
    void FullScreenIfNoBars();
    void OnFloatingFrameActivated(CFrameWnd* frame);
    void OnRecalcLayout();
    void BeginAutosetSnapshot(bool on);
    void EndAutosetSnapshot();

    struct Position {
        int32_t left, top;
    };
    int16_t savedCount = 0;
    int32_t helpId = -1;
    int16_t dockedSlot = 0;
    int16_t currentSlot = 0;
    BOOL autosetSnapshotActive = FALSE;
    CString scratchProgId;
    CMyDialogBar* bars[5] = {};
    CString openProgId[6];
    CString savedProgId[6];
    Position floatPos[5] = {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}};
    BOOL closePending[5] = {};
    int16_t lru[5] = {0, 1, 2, 3, 4};
    int32_t cursorSlot = -1;

private:
    void Touch(int slot);
    int FirstFreeBar() const;
    int SlotOf(const char* progId) const;
    void FocusBar(int slot);
    // Runs the frame's closing of transient windows (which closes the marked slots).
    void CloseTransientsVia(bool closeNotifications, bool fullScreen);
    void DestroyLowerRight();

    CFrameWnd* m_frame = nullptr;
    CMarbleckView* m_view = nullptr;
    bool m_inRecalc = false;
};
