// The module object and the module's registration: the client library's user
// count across modules, and what DllRegisterServer writes and removes for every
// widget module of the build.
#include "widget_environment.h"

#include <string>
#include <vector>

#include "com/guid.h"
#include "kernel/module.h"
#include "pellory.h"
#include "scope_server.h"
#include "server_list.h"
#include "widget_module.h"

namespace {

// Made during static initialization, so it is in GoogleTest's list before the tests run.
// GoogleTest owns the object and deletes it, so nothing here may.
auto* const environment =
    static_cast<WidgetEnvironment*>(::testing::AddGlobalTestEnvironment(new WidgetEnvironment("widgetmodule")));

// Replaces the framework's start and end with stubs, so that what runs is the base class's own
// decision whether to count a library user.
class TestModule : public CWidgetModule {
public:
    TestModule(bool bound, bool frameworkStarts) : CWidgetModule(bound), m_starts(frameworkStarts) {}
    // Raised by EndFramework, which ExitInstance calls last: a value of 1 shows that the exit ran
    // through to its end.
    int exits = 0;

protected:
    BOOL StartFramework() override { return m_starts ? TRUE : FALSE; }
    int EndFramework() override { return ++exits, 0; }

private:
    bool m_starts;
};

class WidgetModuleTest : public ::testing::Test {
protected:
    // The fake's table is one object for the whole process. Without the reset, the session counts
    // expected below would include calls from earlier tests.
    void SetUp() override { fakeisdb::Table::instance().reset(); }
    fakeisdb::Table& fake = fakeisdb::Table::instance();
};

}  // namespace

TEST_F(WidgetModuleTest, TwoBoundModulesShareTheConnectionUntilTheLastOneExits)
{
    TestModule first(true, true), second(true, true);
    ASSERT_TRUE(first.InitInstance());
    // Both modules are bound, so the library now has two users.
    ASSERT_TRUE(second.InitInstance());
    CScopeServer* server = GetScopeServer(CString(""));
    ASSERT_NE(server, nullptr);
    server->Initialize();
    EXPECT_TRUE(server->IsConnected());
    EXPECT_EQ(fake.count("OpenISDBSession"), 1u);

    // Takes the users from two to one: the same server object must still be found and its session
    // must stay open.
    first.ExitInstance();
    EXPECT_EQ(first.exits, 1);
    EXPECT_EQ(LookupScopeServer(CString("")), server);
    EXPECT_EQ(fake.count("CloseISDBSession"), 0u);

    // The last user leaves, and this exit alone closes the one session both modules shared.
    second.ExitInstance();
    EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
    EXPECT_EQ(fake.count("CloseISDBSession"), 1u);
}

TEST_F(WidgetModuleTest, AFailedStartAndAnUnboundModuleCountNoUser)
{
    // Each module runs beside one user of the library: when the module counted
    // none, that user's close ends the connections.
    struct Case {
        const char* what;
        bool bound, starts;
        BOOL started;
    } cases[] = {{"failed start", true, false, FALSE}, {"unbound module", false, true, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestModule module(c.bound, c.starts);
        // A failed start returns before the user count is touched; an unbound module starts but
        // skips the count.
        EXPECT_EQ(module.InitInstance(), c.started);
        // This is the one user beside the module. Had the module been counted too, there would be
        // two, and the single ScopeServerClose below would leave the server in place.
        ScopeServerInit();
        ASSERT_NE(GetScopeServer(CString("")), nullptr);
        // A module that failed to start gets no exit call, so the exit is tried for the unbound
        // one only.
        if (c.started) {
            module.ExitInstance();   // an unbound exit closes nothing either
            EXPECT_NE(LookupScopeServer(CString("")), nullptr);
        }
        ScopeServerClose();
        EXPECT_EQ(LookupScopeServer(CString("")), nullptr);
    }
}

// ---- registration ----------------------------------------------------------------------

namespace {

// What one module's registration must leave in the registry. The misc status is decimal text
// because it is compared with the stored string.
struct ModuleFacts {
    const char* path;
    const char* control;   // ProgID
    const char* page;
    const char* typeName;
    const char* misc;
    GUID typeLib;
};

const ModuleFacts kModules[] = {
    {FIXTURE_MODULE, "PELLORY.PelloryCtrl.1", "PELLORY.PelloryPropPage.1", "Pellory Control", "131473",
     LIBID_PELLORYLib},
};

using RegisterFn = HRESULT (*)();

std::string classOf(const char* progId) { return classesText(std::string(progId) + "\\CLSID"); }

}  // namespace

TEST_F(WidgetModuleTest, EveryModuleRegistersItsClassesAndTypeLibraryAndRemovesThemAgain)
{
    for (const ModuleFacts& m : kModules) {
        SCOPED_TRACE(m.path);
        HMODULE h = LoadLibraryA(m.path);
        ASSERT_NE(h, nullptr);
        auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(h, "DllRegisterServer"));
        auto unreg = reinterpret_cast<RegisterFn>(GetProcAddress(h, "DllUnregisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_NE(unreg, nullptr);
        ASSERT_NE(GetProcAddress(h, "DllGetClassObject"), nullptr);
        ASSERT_NE(GetProcAddress(h, "DllCanUnloadNow"), nullptr);
        // The copied registry may already hold this module. The result is ignored because there
        // may be nothing to remove; the check after it proves that later values come from reg().
        unreg();
        ASSERT_EQ(classOf(m.control), "<none>");

        ASSERT_EQ(reg(), S_OK);
        const std::string control = classOf(m.control), page = classOf(m.page);
        ASSERT_NE(control, "<none>");
        ASSERT_NE(page, "<none>");
        EXPECT_NE(control, page);
        const std::string key = "CLSID\\" + control;
        EXPECT_EQ(classesText(key), m.typeName);
        EXPECT_EQ(classesText(key + "\\ProgID"), m.control);
        EXPECT_EQ(classesText(key + "\\MiscStatus"), m.misc);
        EXPECT_EQ(classesText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_TRUE(classesKeyExists(key + "\\Control"));
        const std::string toolbox = classesText(key + "\\ToolboxBitmap32");
        // Only the ending is compared, the comma and the bitmap's number; the text before it is
        // left open.
        EXPECT_EQ(toolbox.substr(toolbox.size() - 3), ", 1") << toolbox;
        EXPECT_EQ(classesText(key + "\\TypeLib"), win32::guidText(m.typeLib));
        EXPECT_TRUE(classesKeyExists("TypeLib\\" + win32::guidText(m.typeLib)));
        EXPECT_EQ(classesText("CLSID\\" + page + "\\ProgID"), m.page);

        ASSERT_EQ(unreg(), S_OK);
        // The key was built from the class id read while registered, since the ProgID no longer
        // leads to it after removal.
        EXPECT_FALSE(classesKeyExists(key));
        EXPECT_FALSE(classesKeyExists("CLSID\\" + page));
        EXPECT_EQ(classOf(m.control), "<none>");
        EXPECT_EQ(classOf(m.page), "<none>");
        EXPECT_FALSE(classesKeyExists("TypeLib\\" + win32::guidText(m.typeLib)));
        // The build's registry keeps its own registration for the other tests.
        ASSERT_EQ(reg(), S_OK);
    }
}

namespace {

// A class object of this program whose registration fails on demand.
bool classRegistrationFails = false;
// Takes part in COleObjectFactoryEx::UpdateRegistryAll through its base class, which gives the
// test a class step it can make fail.
class RefusingFactory : public COleObjectFactoryEx {
public:
    RefusingFactory() : COleObjectFactoryEx(kClass, nullptr, nullptr) {}
    // The argument is ignored, so the flag makes registration and removal fail alike.
    BOOL UpdateRegistry(BOOL) override { return classRegistrationFails ? FALSE : TRUE; }
    static constexpr GUID kClass = {0x6C2E4D10, 0x7A31, 0x4B8E, {0x9D, 0x20, 0x5E, 0x11, 0x00, 0x00, 0x00, 0x99}};
};
RefusingFactory refusing;

}  // namespace

TEST_F(WidgetModuleTest, RegistrationFailuresGiveTheSelfRegistrationCodes)
{
    // This program carries the fixture's type library as its resource 1, as a module does.
    const WidgetRegistration good{"Pellory", &LIBID_PELLORYLib, 1, 1};
    // Differs from the factory's class id in the last byte only, and names no type library that
    // this program carries.
    const GUID otherLib = {0x6C2E4D10, 0x7A31, 0x4B8E, {0x9D, 0x20, 0x5E, 0x11, 0x00, 0x00, 0x00, 0x98}};
    const WidgetRegistration wrongLib{"Pellory", &otherLib, 1, 1};
    struct Case {
        const char* what;
        const WidgetRegistration* registration;
        bool classFails;
        HRESULT registered, unregistered;
    } cases[] = {
        {"both register", &good, false, S_OK, S_OK},
        // nothing was registered: the library's removal fails first
        {"type library cannot be registered", &wrongLib, false, SELFREG_E_TYPELIB, SELFREG_E_TYPELIB},
        {"class cannot be registered", &good, true, SELFREG_E_CLASS, SELFREG_E_CLASS},
    };
    // The rows depend on their order. Row one registers and removes everything, so in row two the
    // removal finds no library. In row three the library step succeeds both ways and the class
    // step fails both ways.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        classRegistrationFails = c.classFails;
        EXPECT_EQ(WidgetUpdateServerRegistry(*c.registration, TRUE), c.registered);
        // Removal uses the good registration in each row, even where another one was registered.
        EXPECT_EQ(WidgetUpdateServerRegistry(good, FALSE), c.unregistered);
    }
    // The flag outlives the test, and clearing it leaves the type library as the only cause of the
    // failure expected next.
    classRegistrationFails = false;
    EXPECT_EQ(WidgetUpdateServerRegistry(wrongLib, FALSE), SELFREG_E_TYPELIB);
}

TEST(WidgetProgIDs, TheModuleNameGivesBothProgIDs)
{
    // The type library pointer is a filler: building a ProgID reads only the module name and the
    // case flag.
    WidgetRegistration r{"Venhollow", &GUID_NULL};
    EXPECT_STREQ(WidgetProgID(r, "Ctrl"), "VENHOLLOW.VenhollowCtrl.1");
    EXPECT_STREQ(WidgetProgID(r, "PropPage"), "VENHOLLOW.VenhollowPropPage.1");
    // Changes the part before the first dot only; the second part keeps the module's own spelling
    // in both forms.
    r.mixedCaseProgID = true;
    EXPECT_STREQ(WidgetProgID(r, "Ctrl"), "Venhollow.VenhollowCtrl.1");
}
