// What every widget module shares: its module object (start and exit with the
// client library's user count) and its self-registration (type library, then
// every class of the module, ProgIDs from the module's name).
#pragma once

#include "activex/afxctl.h"

// A widget module. Bound modules count one user of the client library for as
// long as they run; unbound ones (tabs, buttons, frames) make neither call.
class CWidgetModule : public COleControlModule {
public:
    explicit CWidgetModule(bool bound = true) : m_bound(bound) {}
    // The framework's start first; only when it succeeded the library's user count.
    BOOL InitInstance() override;
    // The library's count first, then the framework's exit.
    int ExitInstance() override;
    bool IsBound() const { return m_bound; }

protected:
    virtual BOOL StartFramework() { return COleControlModule::InitInstance(); }
    virtual int EndFramework() { return COleControlModule::ExitInstance(); }

private:
    bool m_bound;
};

// One widget module's registration facts. The ProgIDs are made of the module's
// name: "NAME.NameCtrl.1" and "NAME.NamePropPage.1" (the first part in upper
// case unless mixedCaseProgID).
struct WidgetRegistration {
    const char* module;     // "Pellory"
    const GUID* typeLib;
    WORD versionMajor = 1;
    WORD versionMinor = 0;
    DWORD miscStatus = kDefaultMiscStatus;
    bool insertable = false;
    bool mixedCaseProgID = false;

    // set client site first, activate when visible, inside-out, cannot link inside, recompose on resize
    static constexpr DWORD kDefaultMiscStatus = 0x20191;
    static constexpr DWORD kSimpleFrameMiscStatus = 0x30191;
    static constexpr DWORD kInvisibleMiscStatus = 0x20491;
    static constexpr UINT kTypeNameString = 1;     // "Name Control"
    static constexpr UINT kPageNameString = 2;     // "Name Property Page"
    static constexpr UINT kPageCaptionString = 3;  // "General"
    static constexpr UINT kToolboxBitmap = 1;
};

CString WidgetProgID(const WidgetRegistration& r, const char* kind);   // kind "Ctrl" or "PropPage"
// The control's and the property page's class entries, registered or removed.
BOOL WidgetUpdateControlRegistry(const COleObjectFactoryEx& f, const WidgetRegistration& r, BOOL bRegister);
BOOL WidgetUpdatePageRegistry(const COleObjectFactoryEx& f, const WidgetRegistration& r, BOOL bRegister);
// DllRegisterServer (bRegister) or DllUnregisterServer: the type library of
// resource "TYPELIB" 1, then every class object of the module; 0,
// SELFREG_E_TYPELIB or SELFREG_E_CLASS.
HRESULT WidgetUpdateServerRegistry(const WidgetRegistration& r, BOOL bRegister);

// The two registration exports of a widget module (the class-object exports
// come with the control side of the platform).
#define MVL_WIDGET_REGISTRATION_EXPORTS(registration)                                       \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()           \
    {                                                                                       \
        return WidgetUpdateServerRegistry(registration, TRUE);                              \
    }                                                                                       \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()         \
    {                                                                                       \
        return WidgetUpdateServerRegistry(registration, FALSE);                             \
    }

// The class objects of a widget module: the control's (made from its run-time
// class) and the property page's (registered; the page is never made here).
class CWidgetControlFactory : public COleObjectFactoryEx {
public:
    CWidgetControlFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, const WidgetRegistration& r)
        : COleObjectFactoryEx(clsid, runtimeClass, nullptr), m_registration(r)
    {
    }
    BOOL UpdateRegistry(BOOL bRegister) override { return WidgetUpdateControlRegistry(*this, m_registration, bRegister); }

private:
    const WidgetRegistration& m_registration;
};

class CWidgetPageFactory : public COleObjectFactoryEx {
public:
    CWidgetPageFactory(REFCLSID clsid, const WidgetRegistration& r)
        : COleObjectFactoryEx(clsid, nullptr, nullptr), m_registration(r)
    {
    }
    BOOL UpdateRegistry(BOOL bRegister) override { return WidgetUpdatePageRegistry(*this, m_registration, bRegister); }

private:
    const WidgetRegistration& m_registration;
};

// The one property page of a widget, captioned "General".
class CWidgetPropPage : public COlePropertyPage {
public:
    explicit CWidgetPropPage(UINT idDlg = 0) : COlePropertyPage(idDlg, WidgetRegistration::kPageCaptionString) {}
};
