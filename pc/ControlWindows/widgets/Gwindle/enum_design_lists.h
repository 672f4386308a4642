// Design-time lists of the enumeration widgets: the parameter-name lists start
// with "(null)", and an index list is empty for a name the design-time list
// lacks. Header code, compiled into each module that offers them.
#pragma once

#include "bound_widget.h"

namespace enumlists {

constexpr DWORD kNullCookie = 0xFFFFFFF0u;

// A parameter-name property's list: "(null)" first, then the parameters of the widget's types.
inline BOOL names(CBoundWidget& w, DISPID id, std::vector<CString>* strings, std::vector<DWORD>* cookies)
{
    strings->push_back("(null)");
    cookies->push_back(kNullCookie);
    return w.CBoundWidget::OnGetPredefinedStrings(id, strings, cookies);
}

// An index property's list for the parameter named.
inline BOOL indexes(CBoundWidget& w, DISPID id, const CString& named, std::vector<CString>* strings,
                    std::vector<DWORD>* cookies)
{
    int count = 0;
    if (!w.DesignElementCount(named, count)) return TRUE;
    return w.CBoundWidget::OnGetPredefinedStrings(id, strings, cookies);
}

// The "(null)" entry's value.
inline bool nullValue(DWORD cookie, VARIANT* out)
{
    if (cookie != kNullCookie) return false;
    VariantInit(out);
    out->vt = VT_BSTR;
    out->bstrVal = win32::bstrFromAnsi("(null)");
    return true;
}

}  // namespace enumlists
