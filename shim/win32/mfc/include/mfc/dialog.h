// Dialogs of the framework: CDialog (modal and modeless), data exchange between
// member variables and controls, the control classes, message boxes and the
// resource handle.
#pragma once

#include "controls/commctrl.h"
#include "controls/controls.h"
#include "mfc/wnd.h"

// Declares dialogs, the exchange of values between their controls and member variables, and thin
// classes over the standard controls. UpdateData runs the dialog's DoDataExchange with one
// CDataExchange, whose flag tells every DDX function which way to copy and which remembers the
// last control for a failure. The control classes add no fields: nearly every method packs its
// arguments into a window message or a scroll call for the CWnd's handle, so a window must be
// attached first, for instance by DDX_Control. Results are mostly the control's own answers, with
// -1 as the usual failure or "none".
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The control of that id (the one a failure then points the user to).
    HWND PrepareCtrl(int nIDC);
    // Stops the exchange: UpdateData answers FALSE and the focus goes to the control.
    [[noreturn]] void Fail();

    // Read by the DDX functions, so a single DoDataExchange body serves both loading and saving.
    BOOL m_bSaveAndValidate;  // TRUE: controls to variables
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
};

// The overloads differ only in the variable's type; the member's declared type picks the
// conversion between the control's text and the value.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// The value is the button's check state: 0 clear, 1 checked, 2 indeterminate for a three-state
// box.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC: the first radio button of the group; value: the checked one's index, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Exchanges the selected index, -1 standing for no selection; DDX_CBString exchanges the text
// instead.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Ties rControl to the dialog's control rather than copying a value, so it belongs ahead of code
// that calls methods on rControl.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// One class serves both uses: DoModal runs a dialog until EndDialog, while Create makes a modeless
// one that lives alongside its caller.
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Modeless; the template comes from the resource chain (mfc/resource.h).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Runs until EndDialog; the owner is disabled meanwhile. -1 without a template.
    virtual INT_PTR DoModal();
    // The value given here becomes DoModal's result.
    void EndDialog(int nResult);
    // TRUE copies controls to variables and FALSE the other way. Test the result when saving:
    // after a failure, variables later in the exchange have not been updated.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Return TRUE to let the system set the first focus, or FALSE after setting the focus to a
    // control yourself.
    virtual BOOL OnInitDialog();
    // A modeless dialog should override this and OnCancel to destroy its window, since EndDialog
    // is meant for modal ones.
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Overrides list their DDX calls here, after calling the base class. It may run many times in
    // either direction, so it should do nothing but exchange.
    virtual void DoDataExchange(CDataExchange* pDX);
    DECLARE_MESSAGE_MAP()

    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// A plain callback, so it is a friend of CDialog to reach the protected members.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CStatic : public CWnd {
public:
    // Answers the previous bitmap, which the caller remains responsible for deleting, as it does
    // for the new one.
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0)); }
};

class CButton : public CWnd {
public:
    int GetCheck() { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    // Holds more than the check state: the low two bits are the check value, and further bits
    // report pushed and focused.
    UINT GetState() { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
};

class CEdit : public CWnd {
public:
    // Passes two DWORD addresses because the message's own return value packs both positions into
    // 16 bits each. Equal positions mean there is only a caret.
    void GetSel(int& nStartChar, int& nEndChar)
    {
        DWORD a = 0, b = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        nStartChar = static_cast<int>(a);
        nEndChar = static_cast<int>(b);
    }
    // 0, -1 selects all the text, and a start of -1 removes the selection. The third argument is
    // ignored; call ScrollCaret to bring the caret into view.
    void SetSel(int nStartChar, int nEndChar, BOOL = FALSE)
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    }
    // Without a selection the text is inserted at the caret. By default the change cannot be
    // undone.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // Limits what the user can enter, not text set by the program; 0 asks for the control's own
    // maximum.
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // Stops are in dialog units, not pixels. A count of 0 restores the default spacing, and a
    // count of 1 repeats the single distance given.
    BOOL SetTabStops(int nTabStops, const int* rgTabStops)
    {
        return static_cast<BOOL>(SendMessage(EM_SETTABSTOPS, static_cast<WPARAM>(nTabStops),
                                             reinterpret_cast<LPARAM>(rgTabStops)));
    }
    void ScrollCaret() { SendMessage(EM_SCROLLCARET); }
    int GetLineCount() { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

class CComboBox : public CWnd {
public:
    // In a sorted box the new string need not come last, so use the returned index for
    // SetItemData.
    int AddString(LPCSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    // An index of -1 appends. Unlike AddString, this does not sort.
    int InsertString(int i, LPCSTR s)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
    }
    int DeleteString(UINT i) { return static_cast<int>(SendMessage(CB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection. The parent gets no selection-change notice for a change made this
    // way.
    int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    void GetLBText(int i, CString& s);
    DWORD_PTR GetItemData(int i) { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))); }
    int SetItemData(int i, DWORD_PTR d)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d)));
    }
    // The search begins behind index after and wraps round, so -1 covers the list from its start.
    // The whole string must match, ignoring case.
    int FindStringExact(int after, LPCSTR s)
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
    }
    // Matches a prefix, unlike FindStringExact, and selects the item it finds: "Ab" would pick
    // "About".
    int SelectString(int after, LPCSTR s)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
    }
    BOOL GetDroppedState() { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    void ShowDropDown(BOOL bShow = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShow); }
};

class CScrollBar : public CWnd {
public:
    // The scroll call answers the thumb position, which may well be 0, so it is dropped and TRUE
    // returned.
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    {
        ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
        return TRUE;
    }
    // Overwrites the caller's fMask with nMask; only the fields it names are filled in.
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
    {
        lpScrollInfo->fMask = nMask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
    }
    // Answers the previous position, not the new one.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
    }
};

class CTabCtrl : public CWnd {
public:
    LONG InsertItem(int nItem, LPCSTR lpszItem)
    {
        // The cast is needed because the same structure also serves for reading text back;
        // inserting only reads the string.
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(lpszItem), 0, 0, 0};
        return static_cast<LONG>(SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemCount() { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Answers the previously selected tab. The parent is not notified, so the caller must switch
    // the page itself.
    int SetCurSel(int nItem) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    BOOL GetItemRect(int nItem, LPRECT lpRect)
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    // FALSE turns the tab control's rectangle into the area left for a page; TRUE turns a page's
    // rectangle into the control size it needs.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, reinterpret_cast<LPARAM>(lpRect)); }
};

class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = 0, int nWidth = -1)
    {
        // A negative width leaves out LVCF_WIDTH, so the -1 is never taken for a real width and
        // the control picks its own.
        LVCOLUMNA c{LVCF_TEXT | (nWidth >= 0 ? LVCF_WIDTH : 0u), nFormat, nWidth, const_cast<LPSTR>(lpszColumnHeading), 0, nCol};
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&c)));
    }
    // Sets the label, which is column 0; the other columns are filled by SetItemText afterwards.
    // Use the returned index, since a sorted list may place the row elsewhere.
    int InsertItem(int nItem, LPCSTR lpszItem)
    {
        LVITEMA item{LVIF_TEXT, nItem, 0, 0, 0, const_cast<LPSTR>(lpszItem), 0, 0, 0};
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
    {
        LVITEMA item{LVIF_TEXT, nItem, nSubItem, 0, 0, const_cast<LPSTR>(lpszText), 0, 0, 0};
        return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int nItem, int nSubItem)
    {
        // Text is cut to what fits here, at most 511 characters and the terminator. The length
        // answered by the control sets the CString's size.
        char buf[512];
        LVITEMA item{LVIF_TEXT, nItem, nSubItem, 0, 0, buf, sizeof buf, 0, 0};
        int n = static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        return CString(buf, n);
    }
    BOOL SetItemData(int nItem, DWORD_PTR dwData)
    {
        // The mask names only the parameter, so the row's text and state stay as they are.
        LVITEMA item{LVIF_PARAM, nItem, 0, 0, 0, nullptr, 0, 0, static_cast<LPARAM>(dwData)};
        return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }
    DWORD_PTR GetItemData(int nItem)
    {
        // lParam starts at 0, so a row that cannot be read yields 0, the same as a row whose data
        // is 0.
        LVITEMA item{LVIF_PARAM, nItem, 0, 0, 0, nullptr, 0, 0, 0};
        SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return static_cast<DWORD_PTR>(item.lParam);
    }
    // Only bits set in nMask change: nState 0 with LVIS_SELECTED in the mask deselects, and the
    // focus stays. An nItem of -1 applies the change to every row.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask)
    {
        LVITEMA item{LVIF_STATE, nItem, 0, nState, nMask, nullptr, 0, 0, 0};
        return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    // Looks behind nItem, so start with -1 and feed each result back in until -1 returns;
    // LVNI_SELECTED walks the selected rows this way.
    int GetNextItem(int nItem, int nFlags)
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags));
    }
    int GetItemCount() { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL DeleteItem(int nItem) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    // The second argument, which would accept a partly visible row, is not passed on.
    BOOL EnsureVisible(int nItem, BOOL) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem))); }
    int GetTopIndex() { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL SetColumnWidth(int nCol, int cx)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx));
    }
};

class CRichEditCtrl : public CWnd {
public:
    void GetSel(CHARRANGE& cr) { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
    void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)); }
    // Wraps the two positions in a CHARRANGE for the overload above; 0, -1 selects everything.
    void SetSel(long nStartChar, long nEndChar)
    {
        CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
        SetSel(cr);
    }
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // Uses the rich edit message, which carries the limit in LPARAM.
    void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    // When bSysColor is nonzero the system window colour is used and cr is ignored. Answers the
    // previous colour.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr)
    {
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, bSysColor, static_cast<LPARAM>(cr)));
    }
    int GetLineCount() { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};

class CAnimateCtrl : public CWnd {
public:
    // The animation resource of the module given (the program when null).
    BOOL Open(UINT nID, HINSTANCE hInst = nullptr)
    {
        return static_cast<BOOL>(SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(hInst),
                                             reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(nID))));
    }
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep)
    {
        // Repeating forever is a WPARAM of all ones. A plain UINT -1 would widen to
        // 0x00000000FFFFFFFF on a 64-bit build, hence the explicit case. Frames travel as 16-bit
        // halves, so nTo = -1 arrives as 0xFFFF, meaning the last frame: Play(0, -1, -1) sends
        // 0xFFFF0000.
        return static_cast<BOOL>(SendMessage(ACM_PLAY, nRep == static_cast<UINT>(-1) ? static_cast<WPARAM>(-1) : nRep,
                                             MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }
    // Opening with a null name is how the control is told to drop its clip.
    BOOL Close() { return static_cast<BOOL>(SendMessage(ACM_OPENA, 0, 0)); }
    BOOL IsPlaying() { return static_cast<BOOL>(SendMessage(ACM_ISPLAYING)); }
};

class CToolTipCtrl : public CWnd {
public:
    // A tip owned by pParentWnd's window.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0)
    {
        // Created without a size because the control sizes itself to each text. If creation fails,
        // the test below answers FALSE without trying to subclass.
        HWND h = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | dwStyle, 0, 0, 0, 0,
                                   pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, nullptr, nullptr);
        return h != nullptr && SubclassWindow(h);
    }
    // The tool is the whole window; the tip watches its mouse messages.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText)
    {
        // TTF_IDISHWND makes the id field a window handle, so the tool needs no rectangle.
        // TTF_SUBCLASS spares the caller from relaying mouse messages.
        TOOLINFOA ti{sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, ::GetParent(pWnd->m_hWnd),
                     reinterpret_cast<UINT_PTR>(pWnd->m_hWnd), {}, nullptr, const_cast<LPSTR>(lpszText), 0};
        // A window without a parent stands in as its own owner for the tip's notifications.
        if (ti.hwnd == nullptr) ti.hwnd = pWnd->m_hWnd;
        return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
    // Sets only the wait before a tip appears, in milliseconds; how long it stays up is a separate
    // setting.
    void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, static_cast<LPARAM>(nDelay)); }
    int GetToolCount() { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    void Pop() { SendMessage(TTM_POP); }
};

// A message box over the main window (or the active one), captioned with the
// application's name.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Takes the text from the string resource nIDPrompt.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
