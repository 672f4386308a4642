/*
 * Ties a widget module's life to the client library's user count and writes or removes its
 * registry entries. A bound module adds one user after its framework has started and drops it
 * before the framework ends. For registration, the server-wide function handles the type library
 * and then runs the class factories, while the control and page functions each register one class
 * under a ProgID built from the module name.
 */
#include "widget_module.h"

#include <cctype>
#include <string>

#include "entry/server_list.h"

BOOL CWidgetModule::InitInstance()
{
    // Must come first: a failed start then leaves no user behind that no exit would drop.
    if (!StartFramework()) return FALSE;
    if (m_bound) ScopeServerInit();
    return TRUE;
}

int CWidgetModule::ExitInstance()
{
    if (m_bound) ScopeServerClose();
    return EndFramework();
}

CString WidgetProgID(const WidgetRegistration& r, const char* kind)
{
    std::string first = r.module;
    // A copy, so the upper-casing leaves r.module intact for the second part. The unsigned char
    // cast keeps toupper defined for negative char values.
    if (!r.mixedCaseProgID)
        for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return CString((first + "." + r.module + kind + ".1").c_str());
}

BOOL WidgetUpdateControlRegistry(const COleObjectFactoryEx& f, const WidgetRegistration& r, BOOL bRegister)
{
    CString progId = WidgetProgID(r, "Ctrl");
    // Removal needs just the class id and ProgID.
    if (!bRegister) return AfxOleUnregisterClass(f.m_clsid, progId);
    int flags = afxRegApartmentThreading | (r.insertable ? afxRegInsertable : 0);
    return AfxOleRegisterControlClass(AfxGetControlModuleInstance(), f.m_clsid, progId,
                                      WidgetRegistration::kTypeNameString, WidgetRegistration::kToolboxBitmap, flags,
                                      r.miscStatus, *r.typeLib, r.versionMajor, r.versionMinor);
}

BOOL WidgetUpdatePageRegistry(const COleObjectFactoryEx& f, const WidgetRegistration& r, BOOL bRegister)
{
    CString progId = WidgetProgID(r, "PropPage");
    if (!bRegister) return AfxOleUnregisterClass(f.m_clsid, progId);
    return AfxOleRegisterPropertyPageClass(AfxGetControlModuleInstance(), f.m_clsid, progId,
                                           WidgetRegistration::kPageNameString, afxRegApartmentThreading);
}

HRESULT WidgetUpdateServerRegistry(const WidgetRegistration& r, BOOL bRegister)
{
    if (bRegister) {
        if (!AfxOleRegisterTypeLib(AfxGetControlModuleInstance(), *r.typeLib)) return SELFREG_E_TYPELIB;
        if (!COleObjectFactoryEx::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
        return S_OK;
    }
    // Stops at the first failure, so the classes stay untouched when the library cannot be
    // removed.
    if (!AfxOleUnregisterTypeLib(*r.typeLib)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactoryEx::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}
