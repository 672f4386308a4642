/*
 * Hosts four ActiveX controls in CWnd classes and turns typed C++ calls into OLE Automation calls.
 * Create makes the control from the class id and has to come first, since the other members talk
 * to that control by dispatch id. The helpers take variable arguments and trust the type codes
 * passed with them, so code and argument must agree in size, number and order. That is why long
 * values are cast to LONG, which stays 32 bits where long is wider.
 */
#include "ControlWrappers.h"

#include "com/oleauto.h"

const CLSID CLunvarrow::clsid = {0xBC75D1E2, 0x80A7, 0x11D2, {0xB8, 0xF4, 0x00, 0x80, 0x5F, 0x85, 0x9C, 0x9F}};
const CLSID CCvxMPK::clsid = {0xE71D49A6, 0xE836, 0x11D2, {0x82, 0x70, 0x00, 0x90, 0x27, 0x07, 0x09, 0x17}};
const CLSID CCvxSimpleButton::clsid = {0xFF103AC6, 0x384C, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};
const CLSID CCWHtml::clsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

IMPLEMENT_DYNCREATE(CLunvarrow, CWnd)
IMPLEMENT_DYNCREATE(CCvxMPK, CWnd)
IMPLEMENT_DYNCREATE(CCvxSimpleButton, CWnd)
IMPLEMENT_DYNCREATE(CCWHtml, CWnd)

namespace {
// Negative ids are OLE's stock properties, with the same meaning in every control; the positive
// ids used below belong to the single control.
constexpr DISPID kBackColor = -501, kCaption = -518, kFont = -512;
}  // namespace

BOOL CLunvarrow::Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(clsid, windowName, style, rect, parent, id);
}
void CLunvarrow::SetBackColor(unsigned long color) { SetProperty(kBackColor, VT_I4, static_cast<LONG>(color)); }
void CLunvarrow::SetCaption(LPCSTR caption) { SetProperty(kCaption, VT_BSTR, caption); }
void CLunvarrow::GetFont(COleDispatchDriver& font) const
{
    // Read as it comes: an empty property is no font, not an error.
    VARIANT v;
    // Gives the variant a valid type first, so that VariantClear is well defined even if nothing
    // is read into it.
    VariantInit(&v);
    GetProperty(kFont, VT_VARIANT, &v);
    IDispatch* d = nullptr;
    if (v.vt == VT_DISPATCH) {
        d = v.pdispVal;
        // The reference now belongs to d. Marking the variant empty keeps VariantClear from
        // releasing it, while a result of another type is still freed there.
        v.vt = VT_EMPTY;
    }
    VariantClear(&v);
    // TRUE hands the reference to the driver, which releases it when done. With no font, d is null
    // and the driver ends up empty.
    font.AttachDispatch(d, TRUE);
}
void CLunvarrow::SetFont(IDispatch* font) { SetProperty(kFont, VT_DISPATCH, font); }
void CLunvarrow::SetStateUp(long value) { SetProperty(3, VT_I4, static_cast<LONG>(value)); }

BOOL CCvxMPK::Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(clsid, windowName, style, rect, parent, id);
}
void CCvxMPK::SetMPKParam(short value) { SetProperty(1, VT_I2, value); }
void CCvxMPK::SetMPKString(LPCSTR text) { SetProperty(3, VT_BSTR, text); }
CString CCvxMPK::GetParamName() const
{
    CString name;
    GetProperty(6, VT_BSTR, &name);
    return name;
}
void CCvxMPK::SetMPK(long paramId, long index)
{
    // The VTS_ macros are string literals that join into one list, a type code for each argument,
    // closed by the literal's zero.
    static const BYTE params[] = VTS_I4 VTS_I4;
    InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr, params, static_cast<LONG>(paramId), static_cast<LONG>(index));
}
void CCvxMPK::SetMPKEx(LPCSTR setName, long setIndex, LPCSTR showName, long showIndex)
{
    static const BYTE params[] = VTS_BSTR VTS_I4 VTS_BSTR VTS_I4;
    InvokeHelper(17, DISPATCH_METHOD, VT_EMPTY, nullptr, params, setName, static_cast<LONG>(setIndex), showName,
                 static_cast<LONG>(showIndex));
}
void CCvxMPK::KnobIncrement(double step, long coarse)
{
    static const BYTE params[] = VTS_R8 VTS_I4;
    InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, params, step, static_cast<LONG>(coarse));
}

BOOL CCvxSimpleButton::Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(clsid, windowName, style, rect, parent, id);
}

BOOL CCWHtml::Create(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(clsid, windowName, style, rect, parent, id);
}
void CCWHtml::Navigate(LPCSTR address)
{
    static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
    VARIANT empty[4];
    // The control looks at each variant's type, so an uninitialised one would pass stack garbage
    // as an argument.
    for (VARIANT& v : empty) VariantInit(&v);
    InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, params, address, &empty[0], &empty[1], &empty[2],
                 &empty[3]);
}

void SetFontName(COleDispatchDriver& font, LPCSTR name) { font.SetProperty(0, VT_BSTR, name); }
