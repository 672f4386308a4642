// The multipurpose knob readout: the long label and the value of what one
// front-panel knob (upper or lower) currently turns. The main program assigns
// the knob's target through it and turns the knob through it; the user may also
// type a value or take the key pad.
#pragma once

#include <memory>

#include "activex/afxctl.h"
#include "listeners.h"
#include "mfc/dialog.h"
#include "mpk_param.h"

class CCvxMPKCtrl;

// The edit child: all keys, Enter commits, Escape undoes, no right button.
class CTroviskEdit : public CEdit {
public:
    CCvxMPKCtrl* m_owner = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CCvxMPKCtrl : public COleControl, public CParamUpdateTarget {
    DECLARE_DYNCREATE(CCvxMPKCtrl)
public:
    CCvxMPKCtrl();
    ~CCvxMPKCtrl() override;

    // ---- what the edit child reports --------------------------------------------------
    void CommitEdit();
    void EditEscape();
    // The knob on a target that takes no typing (the video line): every key is swallowed.
    bool RefusesTyping();
    // Focus and typing need an assignment that names a parameter.
    bool Refused() { return !Bound() || RefusesTyping(); }
    void EditClicked();

    // ---- properties ---------------------------------------------------------------------
    short GetMPKParam() { return m_mpkParam; }
    void SetMPKParam(short v);
    CString GetValueString() { return m_valueText; }
    void SetValueString(LPCSTR) { ThrowSetNotPermitted(); }
    CString GetMPKString() { return m_mpkString; }
    void SetMPKString(LPCSTR v);
    CString GetGetParamID() { return m_getName; }
    void SetGetParamID(LPCSTR) { ThrowSetNotPermitted(); }
    LONG GetGetParamIndex() { return -2; }
    void SetGetParamIndex(LONG) { ThrowSetNotPermitted(); }
    CString GetSetParamID() { return m_setName; }
    void SetSetParamID(LPCSTR) { ThrowSetNotPermitted(); }
    LONG GetSetParamIndex() { return -2; }
    void SetSetParamIndex(LONG) { ThrowSetNotPermitted(); }

    // ---- methods -----------------------------------------------------------------------
    void IncrementM();
    void DecrementM();
    void SetMPK(LONG paramId, LONG paramIndex);
    void Inc(short count);
    void Dec(short count);
    void FineIncrement(short n) { Step(true, n, 2); }
    void FineDecrement(short n) { Step(false, n, 2); }
    void CourseIncrement(short n) { Step(true, n, 1); }
    void CourseDecrement(short n) { Step(false, n, 1); }
    void SetMPKEx(LPCSTR setName, LONG setIndex, LPCSTR getName, LONG getIndex);
    void KnobIncrement(double incr, LONG coarse);
    void KnobDecrement(double incr, LONG coarse);
    void AboutBox();

    // ---- listener ----------------------------------------------------------------------
    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;

    // ---- design time -------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override;
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override;

protected:
    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    void OnEditSetFocus();
    void OnEditKillFocus();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    [[noreturn]] void ThrowSetNotPermitted();
    bool Bound() { return m_connected && !m_knob.GetName().IsEmpty(); }
    void Redirection(long& setId, long& setIndex, long& getId, long& getIndex);
    void Rebind();
    void ReadFine();
    void ReadLabel();
    void ReadValue();
    long ReadingIndex();
    CString EditText();
    void SetEditText(const CString& text);
    void Shown();
    void Step(bool up, long n, long type);
    void Knob(bool up, double incr, LONG coarse);
    void OpenPad();
    CRect Box(const CRect& bounds, CDC& dc);
    void PlaceEdit(const CRect& box);
    void Draw(CDC& dc, const CRect& bounds);

    short m_mpkParam = 1;
    CString m_mpkString;
    CString m_getName = "Not Yet Implemented";
    CString m_setName = "Not Yet Implemented";

    CMPKParam m_knob;
    bool m_connected = false;
    CParamBase* m_mode = nullptr;
    bool m_fine = false;

    CString m_label;
    CString m_valueText;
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
    bool m_armed = false;
    bool m_openPad = false;
    bool m_padOpen = false;

    CTroviskEdit m_edit;
    CFont m_editFont;
    CBrush m_focusBrush;
    CBrush m_unfocusBrush;
    // Cleared when the control goes: a modal pad's return looks at it first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
