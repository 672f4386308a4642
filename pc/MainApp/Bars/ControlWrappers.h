// Windows that host one control each, made by its class id, with the typed calls
// the program makes on it (fixed dispatch ids).
#pragma once

#include "activex/afxocc.h"
#include "mfc/string.h"
#include "mfc/wnd.h"

// The button bar.
class CLunvarrow : public CWnd {
    DECLARE_DYNCREATE(CLunvarrow)
public:
    static const CLSID clsid;
    BOOL Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetBackColor(unsigned long color);
    void SetCaption(LPCSTR caption);
    // The bar's font object; an empty driver when the bar has none.
    void GetFont(COleDispatchDriver& font) const;
    void SetFont(IDispatch* font);
    void SetStateUp(long value);
};

// The multipurpose-knob readout.
class CCvxMPK : public CWnd {
    DECLARE_DYNCREATE(CCvxMPK)
public:
    static const CLSID clsid;
    BOOL Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetMPKParam(short value);
    void SetMPKString(LPCSTR text);
    // The name of the parameter the readout shows.
    CString GetParamName() const;
    // (0, -1) releases the knob.
    void SetMPK(long paramId, long index);
    void SetMPKEx(LPCSTR setName, long setIndex, LPCSTR showName, long showIndex);
    // coarse: a relative step of the bound parameter; else a fine one.
    void KnobIncrement(double step, long coarse);
};

// The simple push button; its click is sunk by the dialog holding it.
class CCvxSimpleButton : public CWnd {
    DECLARE_DYNCREATE(CCvxSimpleButton)
public:
    static const CLSID clsid;
    BOOL Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// The system's web browser.
class CCWHtml : public CWnd {
    DECLARE_DYNCREATE(CCWHtml)
public:
    static const CLSID clsid;
    BOOL Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Only the address is passed; the other arguments stay empty.
    void Navigate(LPCSTR address);
};

// Writes the name (DISPID 0) of a font object.
void SetFontName(COleDispatchDriver& font, LPCSTR name);
