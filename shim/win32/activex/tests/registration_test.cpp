// What the fixture modules' DllRegisterServer writes, read back from the
// registry regsvr wrote; DllUnregisterServer removes it again.
#include "com/typeinfo.h"
#include "host_fixture.h"
#include "kernel/module.h"

namespace {

// These are the keys and ids the tests compare with the registry, written out as text so that the
// checks do not depend on the code that produced them. One test reads the entries, then takes them
// through unregistering, a refused write and registering again; the others build a dialog whose
// items are such controls, with and without containment.
const std::string kWidget = "CLSID\\{5E7A0A00-0000-4000-8000-00000000A004}";
const std::string kHidden = "CLSID\\{5E7A0A00-0000-4000-8000-00000000A005}";
const std::string kPage = "CLSID\\{5E7A0A00-0000-4000-8000-00000000A006}";
const std::string kLib = "TypeLib\\{5E7A0A00-0000-4000-8000-00000000A001}";
const std::string kScriptable = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const std::string kInitializable = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
// Must equal the registered path character for character, as it is compared with InprocServer32
// and also used to load the module.
const std::string kModule = std::string(CONTROL_DIR) + "/libquorrel.so";

}  // namespace

TEST_F(HostTest, RegistrationWritesTheControlPageLibraryAndCategories)
{
    EXPECT_EQ(text("QUORREL.QuorrelCtrl.1\\CLSID"), "{5E7A0A00-0000-4000-8000-00000000A004}");
    EXPECT_EQ(text(kWidget), "Quorrel Control");
    EXPECT_EQ(text(kWidget + "\\ProgID"), "QUORREL.QuorrelCtrl.1");
    EXPECT_EQ(text(kWidget + "\\InprocServer32"), kModule);
    EXPECT_EQ(text(kWidget + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(text(kWidget + "\\MiscStatus"), "131473");
    // The subkey number is a drawing aspect, 1 being content; the value on MiscStatus itself
    // serves aspects without a subkey.
    EXPECT_EQ(text(kWidget + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(text(kWidget + "\\ToolboxBitmap32"), kModule + ", 1");
    EXPECT_EQ(text(kWidget + "\\TypeLib"), "{5E7A0A00-0000-4000-8000-00000000A001}");
    EXPECT_EQ(text(kWidget + "\\Version"), "1.2");
    EXPECT_TRUE(keyExists(kWidget + "\\Control"));
    EXPECT_TRUE(keyExists(kWidget + "\\Insertable"));
    EXPECT_TRUE(keyExists("QUORREL.QuorrelCtrl.1\\Insertable"));
    // The verbs a container offers for an insertable object.
    EXPECT_EQ(text(kWidget + "\\verb\\0"), "Edit,0,2");
    EXPECT_EQ(text(kWidget + "\\verb\\1"), "Properties,0,2");
    EXPECT_TRUE(keyExists(kWidget + "\\Implemented Categories\\" + kScriptable));
    EXPECT_TRUE(keyExists(kWidget + "\\Implemented Categories\\" + kInitializable));
    // The value name is a locale id in hexadecimal, 409 being US English.
    EXPECT_EQ(text("Component Categories\\" + kScriptable, "409"), "Controls that are safely scriptable");
    EXPECT_EQ(text("Component Categories\\" + kInitializable, "409"),
              "Controls safely initializable from persistent data");
    // Invisible at run time, not insertable.
    EXPECT_EQ(text(kHidden + "\\MiscStatus"), "132241");
    EXPECT_FALSE(keyExists(kHidden + "\\Insertable"));
    EXPECT_FALSE(keyExists(kHidden + "\\verb"));
    EXPECT_EQ(text("QUORREL.QuorrelPropPage.1\\CLSID"), "{5E7A0A00-0000-4000-8000-00000000A006}");
    EXPECT_EQ(text(kPage), "Quorrel Property Page");
    // The library at the control's version with its help file beside the module.
    EXPECT_EQ(text(kLib + "\\1.2\\0\\win32"), kModule);
    EXPECT_EQ(text(kLib + "\\1.2\\HELPDIR"), std::string(CONTROL_DIR));
    ITypeLib* tl = nullptr;
    ASSERT_TRUE(SUCCEEDED(LoadRegTypeLib(GUID{0x5E7A0A00, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0xA0, 0x01}}, 1, 2, 0, &tl)));
    BSTR name = nullptr, doc = nullptr, help = nullptr;
    DWORD context = 1;
    // Index -1 asks about the library itself rather than one of its types. The strings returned
    // are the caller's to free.
    ASSERT_TRUE(SUCCEEDED(tl->GetDocumentation(-1, &name, &doc, &context, &help)));
    EXPECT_EQ(win32::ansiFromBstr(name), "QUORRELLib");
    EXPECT_EQ(win32::ansiFromBstr(help), "Quorrel.hlp");
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(help);
    tl->Release();

    // Unregistering removes it all; registering again brings it back.
    HMODULE m = LoadLibraryA(kModule.c_str());
    ASSERT_NE(m, nullptr);
    auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllUnregisterServer"));
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
    ASSERT_NE(unreg, nullptr);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(unreg(), S_OK);
    // For the library this looks at the 1.2 key and not at its parent, so it says nothing about
    // other versions.
    for (const std::string& k : {kWidget, kHidden, kPage, kLib + "\\1.2", std::string("QUORREL.QuorrelCtrl.1"),
                                 std::string("QUORREL.QuorrelPropPage.1"), std::string("QUORREL.QuorrelHiddenCtrl.1")})
        EXPECT_FALSE(keyExists(k)) << k;
    CLSID clsid;
    EXPECT_FALSE(SUCCEEDED(CLSIDFromProgID(u"QUORREL.QuorrelCtrl.1", &clsid)));
    // A registry that cannot be written: the type library's step fails first.
    setenv("MVL_REGISTRY_READONLY", "1", 1);
    // The missing class key checked afterwards shows that the failed attempt left no partial
    // registration.
    EXPECT_EQ(reg(), SELFREG_E_TYPELIB);
    // Has to come before the next reg(), which would otherwise fail in the same way.
    unsetenv("MVL_REGISTRY_READONLY");
    EXPECT_FALSE(keyExists(kWidget));
    // Leaves the classes registered again, as creating them by ProgID or class id depends on these
    // keys.
    EXPECT_EQ(reg(), S_OK);
    EXPECT_EQ(text(kWidget + "\\MiscStatus"), "131473");
    EXPECT_TRUE(keyExists(kLib + "\\1.2"));
    FreeLibrary(m);
}

TEST_F(HostTest, TemplateItemsAreMadeThroughTheContainer)
{
    HostWnd host;
    // This reference keeps the module mapped after its last control is gone, so canUnload can
    // still be called.
    HMODULE module = LoadLibraryA(kModule.c_str());
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // User mode: the control invisible at run time has no window, the other one has.
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(300), host.m_hWnd, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, 301), nullptr);
    HWND shown = GetDlgItem(dlg, 302);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(getText(site(shown), "Caption"), "Shown");
    // S_FALSE means objects of the module are still alive.
    EXPECT_EQ(canUnload(), S_FALSE);
    // The dialog's end lets go of both controls, the windowless one too.
    DestroyWindow(dlg);
    EXPECT_EQ(site(shown), nullptr);
    // The windowless control has no window whose destruction could release it, so S_OK shows the
    // dialog let go of it separately.
    EXPECT_EQ(canUnload(), S_OK);
    // Design mode: both have one.
    win32::activex::setAmbientUserMode(FALSE);
    dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(300), host.m_hWnd, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    HWND hidden = GetDlgItem(dlg, 301);
    ASSERT_NE(hidden, nullptr);
    EXPECT_STREQ(getText(site(hidden), "Caption"), "Hidden");
    DestroyWindow(dlg);
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(module);
}

// Without containment enabled (a process of its own) such a dialog is refused.
TEST(ContainmentOffTest, ATemplateWithAnActiveXItemIsRefused)
{
    // This style runs the test program afresh for the child instead of continuing from a fork, so
    // containment enabled by an earlier test is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 3 stands for a refused dialog and 4 for one that was created, so a crash or a failure
    // elsewhere is not taken for a refusal.
    EXPECT_EXIT(
        {
            HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(300), owner, nullptr, 0);
            std::exit(dlg == nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}
