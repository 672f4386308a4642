// The value display: a caption over a value box whose edit child takes typing,
// optional arrow buttons below it and a multipurpose-knob indicator beside it.
// Focusing it assigns its parameter (and a buddy) to a front-panel knob.
#pragma once

#include <memory>

#include "bound_widget.h"
#include "mfc/dialog.h"

class CVenhollowCtrl;

// The text engineering form of a value with digits after the point: "1.2346M",
// "-250.0" and the micro sign (0xB5), "0.0"; "?" for not-a-number, "-" for infinity.
CString VenhollowEngineeringText(double value, int digits);

// The edit child: all keys, Enter commits, Escape undoes, no right button.
class CVenhollowEdit : public CEdit {
public:
    CVenhollowCtrl* m_owner = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What a paint lays out (also the hit rectangles of the mouse).
struct VenhollowLayout {
    CRect box, increment, decrement, focus, upper, lower;
    int captionX = 0, captionY = 0;
};

class CVenhollowCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CVenhollowCtrl)
public:
    CVenhollowCtrl();
    ~CVenhollowCtrl() override;


    // ---- what the edit child reports --------------------------------------------------
    void CommitEdit();
    void EditEscape();
    // Commits the child's text when it is not what the widget put there.
    void CommitTyped();
    bool SmallArmed() const { return m_smallSize && m_armed; }

    // ---- the widget's own properties ----------------------------------------------------
    LONG GetMPKConnection() { return m_mpkConnection; }
    void SetMPKConnection(LONG v);
    BOOL GetIncDecButtonEnable() { return m_incDecEnable; }
    void SetIncDecButtonEnable(BOOL v);
    CString GetSetBuddyParamID() { return m_setBuddyID; }
    void SetSetBuddyParamID(LPCSTR v);
    LONG GetSetBuddyParamIndex() { return m_setBuddyIndex; }
    void SetSetBuddyParamIndex(LONG v);
    CString GetGetBuddyParamID() { return m_getBuddyID; }
    void SetGetBuddyParamID(LPCSTR v);
    LONG GetGetBuddyParamIndex() { return m_getBuddyIndex; }
    void SetGetBuddyParamIndex(LONG v);
    CString GetStringValue() { return m_valueText; }
    void SetStringValue(LPCSTR) { ThrowSetNotPermitted(); }
    BOOL GetHideCaption() { return m_hideCaption; }
    void SetHideCaption(BOOL v);
    BOOL GetReadOnly() { return m_readOnly; }
    void SetReadOnly(BOOL v);
    BOOL GetSmallSize() { return m_smallSize; }
    void SetSmallSize(BOOL v);
    BOOL GetAssignMPKOnly() { return m_assignOnly; }
    void SetAssignMPKOnly(BOOL v);
    void SetOnWebPageProp(BOOL v);
    BOOL GetOnWebPageProp() { return GetOnWebPage(); }
    void SetSetParamIDProp(LPCSTR v);
    void SetGetParamIDProp(LPCSTR v);
    void SetBuddy(CString& member, LPCSTR v);
    void SetBuddyIndex(LONG& member, LONG v);

    // ---- methods -----------------------------------------------------------------------
    void CourseIncrementM(LONG n);
    void CourseDecrementM(LONG n);
    void FineIncrementM(LONG n);
    void FineDecrementM(LONG n);
    void AssignMPK();
    void UnassignMPK();
    void DiscardActivation(short v) { m_discard = v; }
    void AboutBox();

    // ---- design time -------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override;
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override;

    void ConnectParams(bool hostAssigned) override;

protected:
    void ExchangeWidgetProps(CPropExchange* pPX) override;
    void StopPendingTimer() override;
    void ReadState() override { ReadValue(CurrentWidth()); }
    void OnIndexChanged() override;
    void OnParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                        CParamBase* param) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    void OnEditSetFocus();
    void OnEditKillFocus();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    int CurrentWidth() const { return m_smallSize ? 6 : (m_focused ? 8 : 9); }
    void ReadValue(int width);
    CString EditText();
    void AfterConnect();
    void SetEditText(const CString& text);
    void AssignKnobs();
    void RefreshKnobState();
    bool KnobCarriesOwn();
    bool Press(CPoint point);
    void OpenPad();
    void PlaceEdit(const CRect& box);
    VenhollowLayout Layout(const CRect& bounds);
    void Draw(CDC& dc, const CRect& bounds);
    void FireChangeValue(const VARIANT& v) { FireEvent(1, VTS_VARIANT, &v); }

    LONG m_mpkConnection = 0;
    BOOL m_incDecEnable = FALSE;
    CString m_setBuddyID;
    LONG m_setBuddyIndex = 0;
    CString m_getBuddyID = "(null)";
    LONG m_getBuddyIndex = 0;
    BOOL m_hideCaption = FALSE;
    BOOL m_readOnly = FALSE;
    BOOL m_smallSize = FALSE;
    BOOL m_assignOnly = FALSE;
    short m_discard = 0;

    CString m_lastShown;
    CString m_childText;   // what the widget last put into the child
    CString m_units;
    long m_type = 0;
    long m_digits = 4;
    short m_short = 0;
    long m_long = 0;
    long long m_longLong = 0;
    float m_float = 0;
    double m_double = 0;

    bool m_focused = false;
    bool m_wanted = false;
    bool m_armed = false;
    bool m_openPad = false;
    bool m_padOpen = false;
    bool m_assigned = false;
    bool m_incPressed = false;
    bool m_decPressed = false;
    bool m_captured = false;
    CRect m_incRect, m_decRect, m_focusRect;

    CVenhollowEdit m_edit;
    CFont m_editFont;
    CBrush m_focusBrush;
    CBrush m_unfocusBrush;
    // Cleared when the control goes: a modal pad's return looks at it first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
