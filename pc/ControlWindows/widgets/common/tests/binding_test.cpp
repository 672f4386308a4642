// The fixture widget hosted in this process on the fake instrument server: the
// connect step for sequences of property sets, notifications, values, knob
// steps, control errors, persistence by version, design-time lists and painting.
#include "widget_environment.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "client_dictionary.h"
#include "controls/dialog.h"
#include "entry_points.h"
#include "kernel/module.h"
#include "ui_style.h"

namespace {

// Registered during static initialisation, so it is set up before the first test runs; the test
// framework owns and deletes the object.
auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("widgetbinding"));

// Bits 2 to 6 of an identifier are its type: 0x158054 shifted right by 2 and masked with 0x1F
// gives 21, the type that otherLong looks for.
constexpr long kAddress = 0x158054;             // gpibMgr_address: a scalar long
const char* const kAddressName = "gpibMgr_address";
const char* const kPosition = "signalPathMgr_position";   // four elements

// A second scalar long of the dictionary.
std::string otherLong()
{
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && r.id != kAddress && ((r.id >> 2) & 0x1F) == 21 && r.elements == 0) return r.name;
    // No match in the dictionary; the tests assert that the name is not empty before they use it.
    return "";
}

// A scalar of a type of the dictionary.
std::string scalarOfType(long type)
{
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && r.elements == 0) return r.name;
    return "";
}

// Lower case without padding, as the journal writes identifiers, so that calls() can match its
// lines.
std::string hex(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(v));
    return b;
}

// Container window that receives the widget's events. Each change is stored as variant type and
// text, for instance "vt4 2.25", so that a comparison covers both the type and the value.
class EventHost : public CWnd {
public:
    EventHost() { CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr); }
    ~EventHost() override { DestroyWindow(); }
    std::vector<std::string> changes;   // ChangeValue's value as text
    void OnChangeValue(const VARIANT& v)
    {
        VARIANT t;
        VariantInit(&t);
        std::string s = "vt" + std::to_string(v.vt);
        if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR))) s += " " + win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        changes.push_back(s);
    }
    DECLARE_EVENTSINK_MAP()
};

// Control id 50 has to be the one create() gives the widget, or no event arrives here.
BEGIN_EVENTSINK_MAP(EventHost, CWnd)
    ON_EVENT(EventHost, 50, 1, OnChangeValue, VTS_VARIANT)
END_EVENTSINK_MAP()

using Value = std::variant<const char*, long>;
// One property set. Numbers are written with an L suffix in the tests so that they select the long
// alternative and not the pointer.
struct Put {
    const char* name;
    Value value;
};

class BindingTest : public ::testing::Test {
protected:
    // The fake server's table and the ambient mode outlive a test, and one test switches to design
    // mode, so both are put back here.
    void SetUp() override
    {
        fake.reset();
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override
    {
        destroy();
    }

    void destroy()
    {
        if (widget && widget->m_hWnd) widget->DestroyWindow();
        widget.reset();
        // Delivers what is still queued for the old widget now, so that it cannot turn up in the
        // next case.
        pumpMessages();
    }
    // Replaces the widget of the previous case. ASSERT_TRUE leaves only this function when the
    // control cannot be created, not the calling test.
    void create()
    {
        destroy();
        widget = std::make_unique<CWnd>();
        ASSERT_TRUE(widget->CreateControl("PELLORY.PelloryCtrl.1", "pellory", WS_CHILD | WS_VISIBLE,
                                         CRect(10, 10, 130, 50), &host, 50));
    }
    COleControlSite* site() { return widget->m_pCtrlSite; }

    // The raw dispatch call, as a container makes it.
    HRESULT invoke(const char* name, WORD flags, VARIANT* arg, VARIANT* result, EXCEPINFO* info = nullptr)
    {
        DISPID id = site()->GetDispID(name);
        if (id == DISPID_UNKNOWN) return DISP_E_MEMBERNOTFOUND;
        // A property put passes its value as the argument named DISPID_PROPERTYPUT; gets and
        // method calls have no named argument.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{arg, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, arg ? 1u : 0u,
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        EXCEPINFO local{};
        HRESULT hr = site()->m_pDispatch->Invoke(id, IID_NULL, 0, flags, &dp, result, info ? info : &local, nullptr);
        // The error strings belong to the caller of Invoke. They are freed here unless the test
        // passed its own info, in which case the test frees them.
        if (!info) {
            SysFreeString(local.bstrDescription);
            SysFreeString(local.bstrSource);
            SysFreeString(local.bstrHelpFile);
        }
        return hr;
    }
    // Sets one property by name and expects S_OK, so a refused put has to be tested through
    // invoke().
    void put(const Put& p)
    {
        VARIANT v;
        VariantInit(&v);
        if (auto* s = std::get_if<const char*>(&p.value)) {
            v.vt = VT_BSTR;
            v.bstrVal = win32::bstrFromAnsi(*s);
        } else {
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(std::get<long>(p.value));
        }
        EXPECT_EQ(invoke(p.name, DISPATCH_PROPERTYPUT, &v, nullptr), S_OK) << p.name;
        VariantClear(&v);
    }
    // The order of the list is the order of the puts, which matters because a put can trigger the
    // connect step.
    void puts(const std::vector<Put>& list)
    {
        for (const Put& p : list) put(p);
    }
    // Reads a property of whatever type as text; use value() where the type itself is under test.
    std::string text(const char* name)
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invoke(name, DISPATCH_PROPERTYGET, nullptr, &r), S_OK) << name;
        VARIANT t;
        VariantInit(&t);
        std::string s;
        if (SUCCEEDED(VariantChangeType(&t, &r, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&t);
        VariantClear(&r);
        return s;
    }
    // The variant comes back in the type the widget gave it, and the caller clears it when it can
    // hold a string.
    VARIANT value()
    {
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(invoke("Value", DISPATCH_PROPERTYGET, nullptr, &r), S_OK);
        return r;
    }
    void call(const char* method, long n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
        EXPECT_EQ(invoke(method, DISPATCH_METHOD, &v, nullptr), S_OK) << method;
    }
    void putValue(long n)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
        EXPECT_EQ(invoke("Value", DISPATCH_PROPERTYPUT, &v, nullptr), S_OK);
    }
    // Journal lines of a call on a parameter ("Method 0xID").
    size_t calls(const char* method, long id) { return fake.count(std::string(method) + " " + hex(id)); }

    fakeisdb::Table& fake = fakeisdb::Table::instance();
    // Declared before the widget, so it is destroyed after it and the parent window outlives the
    // control.
    EventHost host;
    std::unique_ptr<CWnd> widget;
};

}  // namespace

TEST_F(BindingTest, PropertySequencesBindAsTheConnectionModeSays)
{
    const std::string other = otherLong();
    ASSERT_FALSE(other.empty());
    const long otherId = brv::clientDictionary().GetID(other);
    // Each case looks at the binding twice, in the middle and at the end of its sequence. Then one
    // read, one write and one knob step show which parameter they really reach.
    struct Case {
        const char* what;
        std::vector<Put> before;    // then the binding is looked at
        const char* bindingBefore;
        std::vector<Put> after;
        const char* bindingAfter;
        long readId, writeId;        // where reads and writes go at the end (0: nowhere)
    } cases[] = {
        {"mode 1: SetParamID before HostName binds nothing until HostName",
         {{"SetParamID", kAddressName}}, "get - set - listener none",
         {{"HostName", ""}}, "get - set 3 listener set", kAddress, kAddress},
        {"mode 1: a later SetParamID rebinds",
         {{"SetParamID", kAddressName}, {"HostName", ""}}, "get - set 3 listener set",
         {{"SetParamID", other.c_str()}}, "get - set 3 listener set", otherId, otherId},
        {"mode 0 binds on every change",
         {{"HostConnection", 0L}}, "get - set - listener none",
         {{"SetParamID", kAddressName}}, "get - set 3 listener set", kAddress, kAddress},
        {"get and set: reads from get, writes to set",
         {{"HostConnection", 0L}, {"GetParamID", other.c_str()}}, "get 3 set - listener get",
         {{"SetParamID", kAddressName}}, "get 3 set 2 listener get", otherId, kAddress},
        {"get only reads and writes through it",
         {{"HostConnection", 0L}, {"SetParamID", ""}}, "get - set - listener none",
         {{"GetParamID", kAddressName}}, "get 3 set - listener get", kAddress, kAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh widget for each case, since the connection mode and the names of the last one
        // would change the outcome.
        create();
        // scalars are read and written at index -1 only
        puts({{"SetParamIndex", -1L}, {"GetParamIndex", -1L}});
        // From here the journal covers only the case's own puts, not the two index puts.
        fake.clearJournal();
        puts(c.before);
        EXPECT_EQ(text("Binding"), c.bindingBefore);
        // Holds only for the cases that should still be unbound at this point; one case has its
        // reading side connected by now.
        if (std::string(c.bindingBefore) == "get - set - listener none") {
            EXPECT_EQ(calls("GetISDBParamValue", kAddress), 0u) << "nothing was created";
        }
        puts(c.after);
        EXPECT_EQ(text("Binding"), c.bindingAfter);

        fake.setLong(c.readId == kAddress ? kAddressName : other, -1, 12);
        fake.clearJournal();
        VARIANT v = value();
        EXPECT_EQ(v.vt, VT_I4);
        putValue(13);
        call("CourseIncrement", 1);
        EXPECT_EQ(calls("SetISDBParamValue", c.writeId), 1u);
        EXPECT_EQ(calls("IncrementISDBParam", c.writeId), 1u);
        // With separate parameters the reading one must be left alone. With a single parameter the
        // check would contradict the counts of 1 just above.
        if (c.readId != c.writeId) {
            EXPECT_EQ(calls("SetISDBParamValue", c.readId), 0u);
            EXPECT_EQ(calls("IncrementISDBParam", c.readId), 0u);
        }
        destroy();
    }
}

// Text arrives as VT_BSTR and a real as VT_R8, with no conversion to a common type.
TEST_F(BindingTest, ValueReadsTheParameterInItsOwnType)
{
    const std::string text = scalarOfType(26), real = scalarOfType(24);
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(real.empty());
    fake.setText(text, -1, "probe 7");
    // 0.25 is exact in binary, so its text has no rounding digits.
    fake.setReal(real, -1, 0.25);
    struct Case {
        std::string name;
        VARTYPE vt;
        const char* shown;
    } cases[] = {{text, VT_BSTR, "probe 7"}, {real, VT_R8, "0.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        // HostConnection 0 makes the widget connect at each change, so no HostName is needed, and
        // the index is in place before the name binds.
        puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", c.name.c_str()}});
        VARIANT v = value();
        EXPECT_EQ(v.vt, c.vt);
        VARIANT t;
        VariantInit(&t);
        ASSERT_EQ(VariantChangeType(&t, &v, 0, VT_BSTR), S_OK);
        EXPECT_EQ(win32::ansiFromBstr(t.bstrVal), c.shown);
        VariantClear(&t);
        VariantClear(&v);
    }
}

// An inert widget still answers: putValue and call expect S_OK, the value is VT_EMPTY, and no
// write or step reaches the server.
TEST_F(BindingTest, NamesThatBindNoParameterLeaveTheWidgetInert)
{
    for (const char* name : {"", "(null)", "(NULL)", "noSuchMgr_parameter"}) {
        SCOPED_TRACE(name);
        create();
        puts({{"SetParamIndex", -1L}, {"GetParamIndex", -1L}, {"HostConnection", 0L}, {"GetParamID", name},
              {"SetParamID", name}});
        EXPECT_EQ(text("Binding"), "get - set - listener none");
        // Leaves only what the calls below cause in the journal.
        fake.clearJournal();
        VARIANT v = value();
        EXPECT_EQ(v.vt, VT_EMPTY);
        putValue(3);
        call("CourseIncrement", 1);
        call("FineDecrement", 1);
        // Counted without an identifier, so a write to whatever parameter would show.
        EXPECT_EQ(fake.count("SetISDBParamValue"), 0u);
        EXPECT_EQ(fake.count("IncrementISDBParam"), 0u);
        EXPECT_EQ(text("StringValue"), "");
        destroy();
    }
}

TEST_F(BindingTest, OnlyTheReadingIndexsNotificationsFireChangeValue)
{
    create();
    puts({{"HostConnection", 0L}, {"SetParamIndex", 2L}, {"SetParamID", kPosition}});
    ASSERT_EQ(text("Binding"), "get - set 3 listener set");
    pumpMessages();
    // Drops changes that the connecting itself may have fired.
    host.changes.clear();

    // The widget is bound at index 2, so a change of element 1 of the same parameter has to stay
    // silent.
    fake.setReal(kPosition, 1, 1.5);
    fake.notify(kPosition, 1);
    pumpMessages();
    EXPECT_TRUE(host.changes.empty());

    fake.setReal(kPosition, 2, 2.25);
    fake.notify(kPosition, 2);
    EXPECT_TRUE(host.changes.empty()) << "delivered from the message loop, never at once";
    pumpMessages();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0], "vt4 2.25");

    // A write goes round the server and comes back as the change's value.
    host.changes.clear();
    // Written as VT_I4 3 but expected back as "vt4 3": the event carries the parameter's own type,
    // not the type of the put. Nothing may fire before the messages are pumped.
    putValue(3);
    EXPECT_TRUE(host.changes.empty());
    pumpMessages();
    EXPECT_EQ(host.changes, (std::vector<std::string>{"vt4 3"}));
}

// A knob call of n makes one journal line with the signed count, not n lines. The last number in
// the line is 1 for the Course methods and 2 for the Fine ones.
TEST_F(BindingTest, KnobStepsAreOneRelativeStepAtTheServerAndErrorsAreSwallowed)
{
    fake.setLong(kAddressName, -1, 10);
    fake.setLimits(kAddressName, -1, 0, 30, 1);
    create();
    puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"SetParamID", kAddressName}});
    pumpMessages();
    fake.clearJournal();
    host.changes.clear();

    struct Case {
        const char* method;
        long n;
        const char* journal;
        long after;
    } cases[] = {
        {"CourseDecrement", 3, "IncrementISDBParam 0x158054 -1 -3 1", 7},
        {"FineIncrement", 2, "IncrementISDBParam 0x158054 -1 2 2", 9},
        {"CourseIncrement", 1, "IncrementISDBParam 0x158054 -1 1 1", 10},
        {"FineDecrement", 4, "IncrementISDBParam 0x158054 -1 -4 2", 6},
    };
    // The cases build on each other, starting from 10: 10 - 3 = 7, 7 + 2 = 9, 9 + 1 = 10 and 10 -
    // 4 = 6. Changing their order changes the expected values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        fake.clearJournal();
        call(c.method, c.n);
        EXPECT_EQ(fake.journal(), std::vector<std::string>{c.journal});
        EXPECT_EQ(fake.longValue(kAddressName, -1), c.after);
    }
    pumpMessages();
    // The messages were not pumped between the steps, yet each event has the value after its own
    // step and not the final 6 four times.
    EXPECT_EQ(host.changes, (std::vector<std::string>{"vt3 7", "vt3 9", "vt3 10", "vt3 6"}));

    // A COM error of the server: the container sees none, the next step works.
    fake.failOn("IncrementISDBParam", E_FAIL, 1);
    // call() expects S_OK here as well, which is how the test sees that the error does not reach
    // the container; the value stays at 6.
    call("CourseIncrement", 1);
    EXPECT_EQ(fake.longValue(kAddressName, -1), 6);
    call("CourseIncrement", 1);
    EXPECT_EQ(fake.longValue(kAddressName, -1), 7);
    // The journal was last cleared before FineDecrement, so the three are that step, the refused
    // one and the repeat.
    EXPECT_EQ(fake.count("IncrementISDBParam"), 3u);   // the refused one is journalled too
}

// A put to a read-only property fails with DISP_E_EXCEPTION and a filled EXCEPINFO, so this test
// calls invoke() directly; put() would report the refusal as a failure.
TEST_F(BindingTest, ARefusedPutReachesTheContainerAsAControlError)
{
    create();
    for (const char* name : {"StringValue", "Binding"}) {
        SCOPED_TRACE(name);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi("x");
        EXCEPINFO info{};
        EXPECT_EQ(invoke(name, DISPATCH_PROPERTYPUT, &v, nullptr, &info), DISP_E_EXCEPTION);
        // Compared as unsigned because the code has its top bit set and is negative as a signed
        // value.
        EXPECT_EQ(static_cast<uint32_t>(info.scode), 0x800A0183u);
        EXPECT_EQ(win32::ansiFromBstr(info.bstrDescription), "This property may not be set");
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        VariantClear(&v);
    }
}

// The dialog resource holds two controls with stored properties, 401 in the older format and 402
// in the current one. The older one shows a stored Caption beside a Name that falls back to its
// default.
TEST_F(BindingTest, AFirstVersionBagLeavesLaterPropertiesAtTheirDefaults)
{
    HWND panel = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(400), host.m_hWnd, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    COleControlSite* old = win32::activex::siteOfWindow(GetDlgItem(panel, 401));
    COleControlSite* current = win32::activex::siteOfWindow(GetDlgItem(panel, 402));
    ASSERT_NE(old, nullptr);
    ASSERT_NE(current, nullptr);
    auto textOf = [](COleControlSite* s, const char* name) {
        CString v;
        s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return std::string(static_cast<LPCSTR>(v));
    };
    EXPECT_EQ(textOf(old, "Name"), "Pellory");   // Name came with 1.1
    EXPECT_EQ(textOf(old, "Caption"), "Old");
    EXPECT_EQ(textOf(current, "Name"), "Vertical:Panel:Level");
    // Starts as the opposite of the expected value, so a read that stores nothing fails the test;
    // connection below starts at 0 for the same reason.
    BOOL onWebPage = TRUE;
    current->GetProperty(current->GetDispID("OnWebPage"), VT_BOOL, &onWebPage);
    EXPECT_FALSE(onWebPage);
    LONG connection = 0;
    old->GetProperty(old->GetDispID("HostConnection"), VT_I4, &connection);
    EXPECT_EQ(connection, 1);
    DestroyWindow(panel);
}

namespace {

// Wraps the interface behind the design-time property lists, releases it at the end of the test,
// and turns refusals into the text "<refused>" so that they compare like other results.
struct Browse {
    IPerPropertyBrowsing* p = nullptr;
    ~Browse()
    {
        if (p) p->Release();
    }
    std::vector<std::string> strings(DISPID id, std::vector<DWORD>* cookies = nullptr)
    {
        CALPOLESTR s{};
        CADWORD c{};
        std::vector<std::string> out;
        if (FAILED(p->GetPredefinedStrings(id, &s, &c))) return {"<refused>"};
        // The callee allocates the strings and both arrays and the caller frees them, each string
        // first and then the arrays.
        for (ULONG i = 0; i < s.cElems; ++i) {
            out.push_back(win32::narrow(s.pElems[i]));
            CoTaskMemFree(s.pElems[i]);
            if (cookies) cookies->push_back(c.pElems[i]);
        }
        CoTaskMemFree(s.pElems);
        CoTaskMemFree(c.pElems);
        return out;
    }
    std::string value(DISPID id, DWORD cookie)
    {
        VARIANT v, t;
        VariantInit(&v);
        VariantInit(&t);
        if (FAILED(p->GetPredefinedValue(id, cookie, &v))) return "<refused>";
        VariantChangeType(&t, &v, 0, VT_BSTR);
        std::string s = win32::ansiFromBstr(t.bstrVal);
        VariantClear(&v);
        VariantClear(&t);
        return s;
    }
};

}  // namespace

TEST_F(BindingTest, DesignModeListsValuesNamesAndIndexes)
{
    // Has to come before create(), so that the control is made in design mode.
    win32::activex::setAmbientUserMode(FALSE);
    create();
    Browse b;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&b.p)), S_OK);
    auto id = [&](const char* n) { return site()->GetDispID(n); };

    std::vector<DWORD> cookies;
    EXPECT_EQ(b.strings(id("CaptionStyle"), &cookies),
              (std::vector<std::string>{"Short Label", "Long Label", "Manual/Developer"}));
    // A cookie stands for a value: the third name's cookie gives "2", which is what the property
    // would store.
    EXPECT_EQ(b.value(id("CaptionStyle"), cookies.at(2)), "2");
    EXPECT_EQ(b.strings(id("HostConnection")), (std::vector<std::string>{"Auto Connect", "HostName Assignment Only"}));
    EXPECT_EQ(b.value(id("HostConnection"), 1), "1");

    // The names of the widget's types, as ReadSymbols gives them.
    CArray<int, int> types;
    for (int t : {28, 26, 20, 21, 23, 24, 29, 30, 31}) types.Add(t);
    CArray<CParamInfo, CParamInfo&> infos;
    ASSERT_EQ(ReadSymbols(types, infos, CString("")), 0);
    cookies.clear();
    std::vector<std::string> names = b.strings(id("SetParamID"), &cookies);
    // The expected names come from the same library call, so the test does not depend on how many
    // the dictionary has.
    ASSERT_EQ(names.size(), static_cast<size_t>(infos.GetSize()));
    EXPECT_EQ(names.front(), static_cast<LPCSTR>(infos[0].m_name));
    EXPECT_NE(std::find(names.begin(), names.end(), kAddressName), names.end());
    // Checks the way back from cookie to name at the far end of the list, where a shifted cookie
    // would show.
    EXPECT_EQ(b.value(id("SetParamID"), cookies.back()), names.back());
    EXPECT_EQ(b.strings(id("GetParamID")), names);

    // Index lists follow the parameter named (in any letter case).
    std::string shouted = kPosition;
    // toupper is undefined for negative values, hence the detour through unsigned char.
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    put({"SetParamID", shouted.c_str()});
    // The parameter has four elements, so the indexes run from 0 to 3; a scalar, as below, offers
    // only -1.
    EXPECT_EQ(b.strings(id("SetParamIndex")), (std::vector<std::string>{"0", "1", "2", "3"}));
    put({"GetParamID", kAddressName});
    EXPECT_EQ(b.strings(id("GetParamIndex")), std::vector<std::string>{"-1"});
    // A cookie is unsigned, so index -1 travels as 0xFFFFFFFF and has to come back as "-1".
    EXPECT_EQ(b.value(id("GetParamIndex"), static_cast<DWORD>(-1)), "-1");

    // In design mode the connect step clamps the indexes to the element range.
    struct Case {
        const char* name;
        long index, clamped;
    } cases[] = {{kPosition, 9, 3}, {kPosition, -4, 0}, {kAddressName, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // HostConnection goes to 0 last, so the connect step runs with both name and index in
        // place. With four elements 9 becomes 3 and -4 becomes 0, while a scalar takes any index
        // to -1. The reading name put earlier is taken out first.
        puts({{"HostConnection", 1L}, {"GetParamID", "(null)"}, {"SetParamID", c.name}, {"SetParamIndex", c.index},
              {"HostConnection", 0L}});
        EXPECT_EQ(std::stol(text("SetParamIndex")), c.clamped);
    }
    // In user mode the lists are the container's business.
    win32::activex::setAmbientUserMode(TRUE);
    EXPECT_EQ(b.strings(id("CaptionStyle")), std::vector<std::string>{"<refused>"});
}

TEST_F(BindingTest, TheWidgetPaintsItsCaptionAndValueOnThePanelBackground)
{
    fake.setLong(kAddressName, -1, 17);
    create();
    // CaptionStyle 2 is "Manual/Developer" in the design-time list, used here together with a
    // caption of the test's own.
    puts({{"SetParamIndex", -1L}, {"HostConnection", 0L}, {"CaptionStyle", 2L}, {"Caption", "Address"},
          {"SetParamID", kAddressName}});
    // the library's display text of 17 (engineering notation)
    EXPECT_EQ(text("StringValue").rfind("17", 0), 0u) << text("StringValue");
    EXPECT_EQ(text("Caption"), "Address");

    // Drawn into a bitmap of its own: the background around the two texts, text pixels in the middle.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap of one pixel and
    // a bitmap compatible with that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    IViewObject* view = nullptr;
    ASSERT_EQ(site()->m_pDispatch->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
    RECT bounds{0, 0, 120, 40};
    ASSERT_EQ(view->Draw(1 /* content */, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    view->Release();
    const COLORREF back = GetCvxBackgroundColor();
    // The colour is checked on its own first, since the pixels below are compared with whatever
    // this call returned.
    EXPECT_EQ(back, RGB(39, 78, 117));
    for (POINT p : {POINT{1, 1}, POINT{118, 1}, POINT{1, 38}, POINT{118, 38}, POINT{5, 10}, POINT{5, 30}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), back) << p.x << "," << p.y;
    // Counts the pixels in columns 20 to 99 that differ from the background. Rows 2 to 18 are
    // searched for the caption and rows 21 to 37 for the value; a count above 0 is enough, so the
    // test does not depend on the exact glyphs.
    auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < 100; ++x) n += GetPixel(dc, x, y) != back;
        return n;
    };
    EXPECT_GT(inked(2, 19), 0) << "the caption";
    EXPECT_GT(inked(21, 38), 0) << "the value";
    // The bitmap has to leave the DC before it can be deleted. The memory DC is deleted, while the
    // screen DC was only borrowed and is released.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}
