// The test panel: a windowed control that offers a host the frame interface of
// every control window and nothing else. It paints the name it was created with
// (the ProgID) and its four longs; a click on one of its six labelled areas fires
// that event with arguments taken from its strings (CloseAndLink: string 1 the
// ProgID, string 2 the link kind; UnassignMPKs and EnableOrlissen: string 3; the
// recent-file events: string 4). Every call it receives is appended, with its
// name, to the file MVL_TEST_PANEL_LOG names, when that is set. A second class
// has only part of the interface and refuses a put of PersistentLong4.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "activex/afxctl.h"
#include "registry/registry.h"
#include "testpanel.h"

namespace {

// Every ProgID the panel answers to: the control windows of the main program's
// table, except the simple math window, which nothing registers.
const char* const kProgIds[] = {
    "Quilmet.TriggerCntrl",
    "LORVENNA.LorvennaCtrl.1",
    "Lambrisk.AttenCntrl",
    "BandWOcx.BandWCtrl",
    "Hadrivel.CouplingCntrl",
    "Gallimere.DeskewCtrl",
    "Ashvorn.OffsetCntrl",
    "Cormaven.ProbeCntrl",
    "Elskarde.TerminationCntrl",
    "Lissoway.ChanSelCtrl",
    "Ulmecker.Horizontal",
    "BREMMISH.BremmishCtrl.1",
    "Kovrinel.DisplayCntrl",
    "VerticalOcx.VerticalCntrl",
    "THOSKEL.ThoskelCtrl.1",
    "VARNHOLM.VarnholmCtrl.1",
    "SIMBROOK.SimbrookCtrl.1",
    "DESSIMAR.DessimarCtrl.1",
    "KAMBREL.KambrelCtrl.1",
    "TAVISHEL.TavishelCtrl.1",
    "PELLISAND.PellisandCtrl.1",
    "QUENVALE.QuenvaleCtrl.1",
    "PEMBERLIN.PemberlinCtrl",
    "Plissard.PlissardCtrl.1",
    "AMBRISK.UlmeckerposCtrl.1",
    "AMBRISK.UlmeckersmplCtrl.1",
    "AMBRISK.UlmeckeraqmdCtrl.1",
    "KILVARAN.KilvaranCtrl.1",
    "CADRISOL.CadrisolCtrl.1",
    "FERROWIN.FerrowinCtrl.1",
    "WEXMOOR.WexmoorCtrl.1",
    "MOLVESK.MolveskCtrl.1",
    "KESTIVAR.KestivarCtrl.1",
    "CORBINTH.CorbinthCtrl.1",
    "GRENDAVIK.GrendavikCtrl.1",
    "ZELLIVAN.ZellivanCtrl.1",
    "MEROVANE.MerovaneCtrl.1",
    "TREVANISH.TrevanishCtrl.1",
    "RUSKAVEL.RuskavelCtrl.1",
    "FROSTAVEL.FrostavelCtrl.1",
    "YARROWIND.YarrowindCtrl.1",
    "PRADWICK.PradwickCtrl.1",
    "HALVORN.HalvornCtrl.1",
    "DUNMARROW.DunmarrowCtrl.1",
    "MORNATH.MornathCtrl.1",
    "SALVRICK.SalvrickCtrl.1",
    "AUBREVIN.AubrevinCtrl.1",
    "VARRINDON.VarrindonCtrl.1",
    "SKELLOW.SkellowCtrl.1",
    "OSSIVANE.OssivaneCtrl.1",
    "NANDREVEL.NandrevelCtrl.1",
    "IMBREVAT.ImbrevatCtrl.1",
    "DARROWEL.DarrowelCtrl.1",
    "ORLISSEN.OrlissenCtrl.1",
    "DELVORIN.DelvorinCtrl.1",
    "WYSTREL.WystrelCtrl.1",
    "GRISELL.GrisellCtrl.1",
    "ODDRIMEL.OddrimelCtrl.1",
    "TINDERVANE.TindervaneCtrl.1",
    "Harrowick.HarrowickCtrl.1",
    "Crisvelt.CrisveltCtrl.1",
    "BEXINDALE.BexindaleCtrl.1",
    "BRANNOCK.BrannockCtrl",
    "FALDIMER.FaldimerCtrl",
};

const char* const kAreaLabels[6] = {"Close", "Link", "Unassign", "Add recent", "Delete recent", "Undo state"};
constexpr UINT kFireMessage = WM_APP + 1;
constexpr COLORREF kBackground = RGB(40, 96, 40);
constexpr COLORREF kAreaFace = RGB(200, 200, 120);

void logLine(const std::string& line)
{
    const char* path = std::getenv("MVL_TEST_PANEL_LOG");
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class CTestPanelCtrl : public COleControl {
    DECLARE_DYNCREATE(CTestPanelCtrl)
    DECLARE_OLECREATE_EX(CTestPanelCtrl)
public:
    CTestPanelCtrl()
    {
        InitializeIIDs(&IID__DTestPanel, &DIID__DTestPanelEvents);
        SetInitialSize(120, 240);
        SetMiscStatus(0x20191);
    }

    // Area k (0 to 5): a row across the control below the two text lines.
    static CRect Area(const CRect& client, int k)
    {
        return CRect(client.left + 4, 44 + 26 * k, client.right - 4, 44 + 26 * k + 22);
    }

    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        pdc->FillSolidRect(&rcBounds, kBackground);
        pdc->SetBkMode(TRANSPARENT);
        pdc->SetTextColor(RGB(255, 255, 255));
        CString name;
        GetWindowText(name);
        CRect line(rcBounds.left + 4, rcBounds.top + 2, rcBounds.right - 4, rcBounds.top + 20);
        pdc->DrawText(name, -1, &line, DT_LEFT | DT_SINGLELINE);
        char longs[96];
        std::snprintf(longs, sizeof longs, "%d %d %d %d", static_cast<int>(m_long[0]), static_cast<int>(m_long[1]),
                      static_cast<int>(m_long[2]), static_cast<int>(m_long[3]));
        line.OffsetRect(0, 20);
        pdc->DrawText(longs, -1, &line, DT_LEFT | DT_SINGLELINE);
        pdc->SetTextColor(RGB(0, 0, 0));
        for (int k = 0; k < 6; ++k) {
            CRect a = Area(rcBounds, k);
            pdc->FillSolidRect(&a, kAreaFace);
            pdc->DrawText(kAreaLabels[k], -1, &a, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }

protected:
    std::string Name()
    {
        CString name;
        if (m_hWnd)
            GetWindowText(name);
        return name.GetString();
    }
    void Note(const std::string& what) { logLine(Name() + " " + what); }

    // Its host offers it keys first: F2 is the panel's own (noted and taken).
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN || msg->wParam != VK_F2) return COleControl::PreTranslateMessage(msg);
        Note("takes F2");
        return TRUE;
    }

    void OnLButtonDown(UINT, CPoint point)
    {
        CRect client;
        GetClientRect(&client);
        for (int k = 0; k < 6; ++k)
            if (Area(client, k).PtInRect(point)) {
                // Fired once the mouse message is done: the host may close this window.
                PostMessage(kFireMessage, static_cast<WPARAM>(k + 1), 0);
                return;
            }
    }
    LRESULT OnFire(WPARAM event, LPARAM)
    {
        const CString s2 = m_string[1], s3 = m_string[2];
        Note("fire " + std::to_string(event));
        switch (event) {
        case 1: FireEvent(1, VTS_NONE); break;
        case 2: FireEvent(2, VTS_BSTR VTS_I4, m_string[0].GetString(), static_cast<LONG>(std::atol(s2))); break;
        case 3: FireEvent(3, VTS_I4, static_cast<LONG>(std::atol(s3))); break;
        case 4: FireEvent(4, VTS_BSTR, m_string[3].GetString()); break;
        case 5: FireEvent(5, VTS_BSTR, m_string[3].GetString()); break;
        case 6: FireEvent(6, VTS_I2, static_cast<short>(std::atoi(s3))); break;
        default: break;
        }
        // The window may be gone now: nothing of it is touched.
        return 0;
    }

    BOOL GetOnWebPage() { return m_onWebPage; }
    void SetOnWebPage(BOOL v)
    {
        m_onWebPage = v;
        Note(std::string("put OnWebPage ") + (v ? "1" : "0"));
    }
    CString GetHostname() { return m_hostname; }
    void SetHostname(LPCSTR v)
    {
        m_hostname = v;
        Note(std::string("put Hostname \"") + v + "\"");
    }
    CString GetString(int n) { return m_string[n]; }
    void SetString(int n, LPCSTR v)
    {
        m_string[n] = v;
        Note("put PersistentString" + std::to_string(n + 1) + " \"" + v + "\"");
    }
    LONG GetLong(int n) { return m_long[n]; }
    void SetLong(int n, LONG v)
    {
        m_long[n] = v;
        Note("put PersistentLong" + std::to_string(n + 1) + " " + std::to_string(v));
        InvalidateControl();
    }
    CString GetPersistentString1() { return GetString(0); }
    CString GetPersistentString2() { return GetString(1); }
    CString GetPersistentString3() { return GetString(2); }
    CString GetPersistentString4() { return GetString(3); }
    void SetPersistentString1(LPCSTR v) { SetString(0, v); }
    void SetPersistentString2(LPCSTR v) { SetString(1, v); }
    void SetPersistentString3(LPCSTR v) { SetString(2, v); }
    void SetPersistentString4(LPCSTR v) { SetString(3, v); }
    LONG GetPersistentLong1() { return GetLong(0); }
    LONG GetPersistentLong2() { return GetLong(1); }
    LONG GetPersistentLong3() { return GetLong(2); }
    LONG GetPersistentLong4() { return GetLong(3); }
    void SetPersistentLong1(LONG v) { SetLong(0, v); }
    void SetPersistentLong2(LONG v) { SetLong(1, v); }
    void SetPersistentLong3(LONG v) { SetLong(2, v); }
    virtual void SetPersistentLong4(LONG v) { SetLong(3, v); }
    // Answered to a property get and to a method call alike.
    LONG GetGeneralHelpID()
    {
        Note("GetGeneralHelpID");
        return 4200 + m_long[0];
    }
    void SetNotSupported(LONG) { ThrowError(static_cast<SCODE>(0x800A017F), "Set not supported"); }
    void WindowStatusNotify(LONG status) { Note("WindowStatusNotify " + std::to_string(status)); }
    void SuppressDisplayCtrlsActivation(short flag) { Note("SuppressDisplayCtrlsActivation " + std::to_string(flag)); }

    BOOL m_onWebPage = TRUE;
    CString m_hostname = "unset";
    CString m_string[4];
    LONG m_long[4] = {};

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CTestPanelCtrl, COleControl)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(kFireMessage, OnFire)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CTestPanelCtrl, COleControl)
DISP_PROPERTY_EX(CTestPanelCtrl, "OnWebPage", GetOnWebPage, SetOnWebPage, VT_BOOL)
DISP_PROPERTY_EX(CTestPanelCtrl, "Hostname", GetHostname, SetHostname, VT_BSTR)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentString1", GetPersistentString1, SetPersistentString1, VT_BSTR)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentString2", GetPersistentString2, SetPersistentString2, VT_BSTR)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentString3", GetPersistentString3, SetPersistentString3, VT_BSTR)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentString4", GetPersistentString4, SetPersistentString4, VT_BSTR)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentLong1", GetPersistentLong1, SetPersistentLong1, VT_I4)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentLong2", GetPersistentLong2, SetPersistentLong2, VT_I4)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentLong3", GetPersistentLong3, SetPersistentLong3, VT_I4)
DISP_PROPERTY_EX(CTestPanelCtrl, "PersistentLong4", GetPersistentLong4, SetPersistentLong4, VT_I4)
DISP_PROPERTY_EX(CTestPanelCtrl, "GetGeneralHelpID", GetGeneralHelpID, SetNotSupported, VT_I4)
DISP_FUNCTION(CTestPanelCtrl, "WindowStatusNotify", WindowStatusNotify, VT_EMPTY, VTS_I4)
DISP_FUNCTION(CTestPanelCtrl, "SuppressDisplayCtrlsActivation", SuppressDisplayCtrlsActivation, VT_EMPTY, VTS_I2)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CTestPanelCtrl, COleControl)
EVENT_CUSTOM("CloseControl", FireCloseControl, VTS_NONE)
EVENT_CUSTOM("CloseAndLink", FireCloseAndLink, VTS_BSTR VTS_I4)
EVENT_CUSTOM("UnassignMPKs", FireUnassignMPKs, VTS_I4)
EVENT_CUSTOM("AddToMRUList", FireAddToMRUList, VTS_BSTR)
EVENT_CUSTOM("DeleteFromMRUList", FireDeleteFromMRUList, VTS_BSTR)
EVENT_CUSTOM("EnableOrlissen", FireEnableOrlissen, VTS_I2)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CTestPanelCtrl, COleControl)
IMPLEMENT_OLECREATE_EX(CTestPanelCtrl, "TESTPANEL.TestPanel.1", 0x6D0C7A10, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0xC0, 0x04)

BOOL CTestPanelCtrl::CTestPanelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), m_clsid, m_lpszProgID, 1, 1,
                                      afxRegApartmentThreading, 0x20191, LIBID_TESTPANELLib, 1, 0);
}

// Part of the interface: no Hostname, no OnWebPage, strings 2 to 4 and long 1
// missing; a put of PersistentLong4 raises the panel's error.
class CPartialPanelCtrl : public CTestPanelCtrl {
    DECLARE_DYNCREATE(CPartialPanelCtrl)
    DECLARE_OLECREATE_EX(CPartialPanelCtrl)
public:
    void SetPersistentLong4(LONG) override { ThrowError(static_cast<SCODE>(0x800A017F), "PersistentLong4 is read-only"); }

protected:
    DECLARE_DISPATCH_MAP()
};

BEGIN_DISPATCH_MAP(CPartialPanelCtrl, COleControl)
DISP_PROPERTY_EX(CPartialPanelCtrl, "PersistentString1", GetPersistentString1, SetPersistentString1, VT_BSTR)
DISP_PROPERTY_EX(CPartialPanelCtrl, "PersistentLong2", GetPersistentLong2, SetPersistentLong2, VT_I4)
DISP_PROPERTY_EX(CPartialPanelCtrl, "PersistentLong3", GetPersistentLong3, SetPersistentLong3, VT_I4)
DISP_PROPERTY_EX(CPartialPanelCtrl, "PersistentLong4", GetPersistentLong4, SetPersistentLong4, VT_I4)
DISP_FUNCTION(CPartialPanelCtrl, "WindowStatusNotify", WindowStatusNotify, VT_EMPTY, VTS_I4)
END_DISPATCH_MAP()

IMPLEMENT_DYNCREATE(CPartialPanelCtrl, CTestPanelCtrl)
IMPLEMENT_OLECREATE_EX(CPartialPanelCtrl, "TESTPANEL.PartialPanel.1", 0x6D0C7A10, 0x0000, 0x4000, 0x80, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0xC0, 0x05)

BOOL CPartialPanelCtrl::CPartialPanelCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), m_clsid, m_lpszProgID, 2, 1,
                                      afxRegApartmentThreading, 0x20191, LIBID_TESTPANELLib, 1, 0);
}

class CTestPanelModule : public COleControlModule {};
CTestPanelModule theModule;

bool setClassesText(const std::string& key, const std::string& value)
{
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0)
        return false;
    const LONG r = RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return r == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    if (!AfxOleRegisterTypeLib(AfxGetControlModuleInstance(), LIBID_TESTPANELLib))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactoryEx::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    // The table's ProgIDs all name the one panel class.
    const std::string clsid = win32::guidText(CTestPanelCtrl::guid);
    for (const char* progId : kProgIds)
        if (!setClassesText(progId, "Test panel") || !setClassesText(std::string(progId) + "\\CLSID", clsid))
            return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    for (const char* progId : kProgIds) {
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(progId) + "\\CLSID").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, progId);
    }
    if (!COleObjectFactoryEx::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return AfxOleUnregisterTypeLib(LIBID_TESTPANELLib) ? S_OK : SELFREG_E_TYPELIB;
}
