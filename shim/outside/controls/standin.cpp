// The stand-in controls: a web browser that shows the address it is sent to and
// the text of a local file, never fetching anything; and the panels' placeholder,
// which takes its persisted data (the signature word 0x12344321) and draws a frame.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "activex/afxctl.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "outside/core.h"
#include "standin.h"

namespace {

// Two ActiveX controls share one library with the entry points that register them. Containers
// reach the controls through the dispatch maps; a call there changes member data and invalidates
// the control, and OnDraw later paints from that data alone. The browser's shown text is built
// once per Navigate, so repainting does not read the file again. Registration runs from the
// exported functions through UpdateRegistryAll to each factory's UpdateRegistry.
constexpr LONG kSignature = 0x12344321;

// "file:///C:/d/x.txt", "file://C:\d\x.txt" or "C:\d\x.txt": the local path; "" for
// anything else (http:, https:, ftp:, about: ...).
std::string localPath(const std::string& url)
{
    std::string p = url;
    for (const char* prefix : {"file:///", "file://"}) {
        if (p.rfind(prefix, 0) == 0) {
            p = p.substr(std::strlen(prefix));
            break;
        }
    }
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/'))
        return p;
    return "";
}

// `ok` reports whether the file could be opened, which tells an empty file from an unreadable one.
// A read error later on keeps the text read so far.
std::string readLocal(const std::string& path, bool& ok)
{
    std::string text;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ok = f != INVALID_HANDLE_VALUE;
    if (!ok)
        return text;
    char buf[4096];
    DWORD got = 0;
    // The size is tested before each append: full chunks stop at 65536 bytes (16 times 4096), and
    // short reads can take the text to 69631 at most.
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0 && text.size() < 65536)
        text.append(buf, got);
    CloseHandle(f);
    return text;
}

class CBrowserCtrl : public COleControl {
    DECLARE_DYNCREATE(CBrowserCtrl)
    DECLARE_OLECREATE_EX(CBrowserCtrl)
public:
    CBrowserCtrl()
    {
        InitializeIIDs(&IID__DBrowser, &DIID__DBrowserEvents);
        SetInitialSize(300, 200);
    }

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        pdc->FillSolidRect(&rcBounds, RGB(255, 255, 255));
        pdc->SetBkMode(TRANSPARENT);
        pdc->SetTextColor(RGB(0, 0, 0));
        // One line every 16 pixels.
        int y = rcBounds.top + 2;
        size_t pos = 0;
        // With "a\nb" the lines land at top + 2 and top + 18. The position may equal the length,
        // which gives a last empty line when the text ends in a line feed; lines starting at or
        // below the bottom edge are skipped.
        while (pos <= m_shown.size() && y < rcBounds.bottom) {
            size_t end = m_shown.find('\n', pos);
            std::string line = m_shown.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            // Files with CR LF line ends would otherwise have the CR drawn as a character.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ::TextOutA(pdc->m_hDC, rcBounds.left + 4, y, line.c_str(), static_cast<int>(line.size()));
            y += 16;
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
    }

protected:
    // The four VARIANT pointers are unused, but must stay: the parameter list has to match the
    // VTS_ list in the dispatch map.
    void Navigate(LPCSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
    {
        m_url = url ? url : "";
        std::string path = localPath(m_url);
        if (path.empty()) {
            // Never fetched: only the address is shown.
            m_name = m_url;
            m_shown = "Address: " + m_url + "\nThis page is not fetched.";
        } else {
            bool ok = false;
            std::string text = readLocal(path, ok);
            // A path from localPath has a slash or backslash as its third character, so a
            // separator is always found. "C:\d\x.txt" gives the name "x.txt".
            size_t at = path.find_last_of("\\/");
            m_name = path.substr(at + 1);
            m_shown = "Address: " + m_url + "\n" + (ok ? text : "The file cannot be read.");
        }
        outside::record("WebBrowser::Navigate", {outside::arg(m_url)}, path.empty() ? "shown" : "file", false);
        InvalidateControl();
    }
    CString GetLocationName() { return m_name.c_str(); }
    CString GetLocationURL() { return m_url.c_str(); }
    CString GetText() { return m_shown.c_str(); }
    // The set function of all three properties. Assigning to one raises an error in the caller, so
    // the values change through Navigate only.
    void SetNotSupported(LPCSTR) { ThrowError(static_cast<SCODE>(0x800A017F), "Set not supported"); }

    // m_shown is both what OnDraw paints and what the Text property returns.
    std::string m_url, m_name, m_shown;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

// Clients may call by these numbers without asking for the names, so a changed id breaks them even
// when the name stays.
BEGIN_DISPATCH_MAP(CBrowserCtrl, COleControl)
    DISP_FUNCTION_ID(CBrowserCtrl, "Navigate", 104, Navigate, VT_EMPTY,
                     VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT)
    DISP_PROPERTY_EX_ID(CBrowserCtrl, "LocationName", 210, GetLocationName, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBrowserCtrl, "LocationURL", 211, GetLocationURL, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX_ID(CBrowserCtrl, "Text", -517, GetText, SetNotSupported, VT_BSTR)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CBrowserCtrl, COleControl)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CBrowserCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CBrowserCtrl, "Shell.Explorer.2", 0x8856F961, 0x340A, 0x11D0, 0xA9, 0x6B, 0x00, 0xC0, 0x4F,
                       0xD7, 0x05, 0xA2)

BOOL CBrowserCtrl::CBrowserCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    // The type library id and its version 1.0 tie the class to the library that DllRegisterServer
    // registers. The two numbers after the ProgID are the resource ids of the type name and the
    // toolbox bitmap.
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), m_clsid, m_lpszProgID, 1, 1,
                                      afxRegApartmentThreading, 0x20191, LIBID_MVLSTANDINLib, 1, 0);
}

class CPlaceholderCtrl : public COleControl {
    DECLARE_DYNCREATE(CPlaceholderCtrl)
    DECLARE_OLECREATE_EX(CPlaceholderCtrl)
public:
    CPlaceholderCtrl()
    {
        InitializeIIDs(&IID__DPlaceholder, &DIID__DPlaceholderEvents);
        SetInitialSize(23, 23);
    }

    void DoPropExchange(CPropExchange* pPX) override
    {
        COleControl::DoPropExchange(pPX);
        // The same call loads and saves. A container with no stored value gets kSignature, so a
        // newly placed control counts as having valid data.
        PX_Long(pPX, "Signature", m_signature, kSignature);
    }

    // A frame; a cross through it when the persisted data is not ours.
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        pdc->FillSolidRect(&rcBounds, ::GetSysColor(COLOR_BTNFACE));
        CBrush frame(RGB(0, 0, 0));
        pdc->FrameRect(&rcBounds, &frame);
        if (m_signature != kSignature) {
            pdc->MoveTo(rcBounds.left, rcBounds.top);
            pdc->LineTo(rcBounds.right, rcBounds.bottom);
        }
    }

protected:
    LONG GetSignature() { return m_signature; }
    void SetSignature(LONG v)
    {
        m_signature = v;
        // Tells the container that there is something to save; without it the new value could be
        // lost when the container closes. The repaint is needed because OnDraw depends on the
        // value.
        SetModifiedFlag();
        InvalidateControl();
    }
    LONG m_signature = kSignature;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_DISPATCH_MAP(CPlaceholderCtrl, COleControl)
    DISP_PROPERTY_EX(CPlaceholderCtrl, "Signature", GetSignature, SetSignature, VT_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CPlaceholderCtrl, COleControl)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CPlaceholderCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CPlaceholderCtrl, "MVLSTANDIN.PlaceholderCtrl.1", 0x4B27E760, 0x5745, 0x11CF, 0x89, 0x18, 0x00,
                       0xA0, 0x24, 0x16, 0xC7, 0x65)

BOOL CPlaceholderCtrl::CPlaceholderCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), m_clsid, m_lpszProgID, 2, 1,
                                      afxRegApartmentThreading, 0x20191, LIBID_MVLSTANDINLib, 1, 0);
}

class CStandinModule : public COleControlModule {};
// MFC expects exactly one module object per library, constructed when the library loads; the
// registration code takes its instance handle from the module.
CStandinModule theModule;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The type library goes first, and a failure returns before any class is registered. The two
    // error codes tell the caller which half failed.
    if (!AfxOleRegisterTypeLib(AfxGetControlModuleInstance(), LIBID_MVLSTANDINLib))
        return SELFREG_E_TYPELIB;
    return COleObjectFactoryEx::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    if (!AfxOleUnregisterTypeLib(LIBID_MVLSTANDINLib))
        return SELFREG_E_TYPELIB;
    // FALSE reaches the same UpdateRegistry functions as registration does and takes their
    // unregister branch.
    return COleObjectFactoryEx::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
