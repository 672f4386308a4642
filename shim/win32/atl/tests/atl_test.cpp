// ATL inside one program: the registrar, creators and aggregation, the smart types.
#include <gtest/gtest.h>

#include <string>

#include "atl/atlcom.h"
#include "base/text.h"
#include "server_fixture.h"

// Runs registry scripts, object creation and the smart types inside one process and looks at the
// state they leave. The registrar tests run a script with true to write keys under
// HKEY_CLASSES_ROOT, read them back through value() and keyExists(), then run the same script with
// false and check what is gone and what stays. The object tests work on CProbe, a class with one
// interface: the lock count of the module object declared here tells whether an instance is alive,
// and m_dwRef tells how many references the smart pointers hold.
CComModule _Module;

// An interface of the test (the macro specialises at global scope).
inline constexpr IID IID_IProbe = {0x7A11E000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
struct IProbe : IUnknown {
    virtual HRESULT Ping(LONG* out) = 0;
};
WIN32_DECLARE_IID(IProbe, IID_IProbe)

namespace {

class RegistrarTest : public ServerTest {
protected:
    bool copyBuildHive() const override { return false; }
    // Failures come back as marker text, so a failed comparison shows whether the key or the value
    // was absent. An empty name reads the key's default value, and a value larger than the
    // 512-byte buffer also ends as "<no value>".
    static std::string value(const std::string& key, const char* name = "")
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<no key>";
        BYTE buf[512];
        DWORD size = sizeof buf, type = 0;
        LONG rc = RegQueryValueExA(k, name, nullptr, &type, buf, &size);
        RegCloseKey(k);
        if (rc != 0) return "<no value>";
        if (type == REG_DWORD) return "dword " + std::to_string(*reinterpret_cast<DWORD*>(buf));
        // The stored size counts the terminating null: "new" is 4 bytes and gives 3 characters. A
        // size of 0 is kept apart because size - 1 would wrap to a huge unsigned length.
        return std::string(reinterpret_cast<char*>(buf), size ? size - 1 : 0);
    }
    static void create(const std::string& key)
    {
        HKEY k;
        // A failed ASSERT leaves this helper, not the test that called it; the test runs on and
        // fails at its later checks.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
        RegCloseKey(k);
    }
};

const char* kScript = R"(HKCR
{
    Sample.Thing = s 'A ''quoted'' thing'
    {
        CLSID = s '{0}'
    }
    NoRemove Kept
    {
        Plain
        {
            val Count = d '42'
            val Where = s '%MODULE%'
        }
        ForceRemove Fresh = s 'new'
    }
    Delete Stale
}
)";

TEST_F(RegistrarTest, RegistersTheScriptAndRemovesWhatIsNotMarkedToStay)
{
    // Both keys get a subkey beforehand, so ForceRemove and Delete have a whole branch to clear.
    // On an empty hive the two checks for absent keys would hold without any removal.
    create("Kept\\Fresh\\Leftover");
    create("Stale\\Deep");
    ASSERT_EQ(atl::runRegistryScript(kScript, "/srv/lib/libthing.so", true), S_OK);
    EXPECT_EQ(value("Sample.Thing"), "A 'quoted' thing");
    EXPECT_EQ(value("Sample.Thing\\CLSID"), "{0}");
    EXPECT_EQ(value("Kept\\Plain", "Count"), "dword 42");
    EXPECT_EQ(value("Kept\\Plain", "Where"), "/srv/lib/libthing.so");
    EXPECT_EQ(value("Kept\\Fresh"), "new");
    EXPECT_FALSE(keyExists("Kept\\Fresh\\Leftover")) << "ForceRemove starts the key afresh";
    EXPECT_FALSE(keyExists("Stale"));

    // Plain carries no marker, so removal would normally take it. The extra subkey, which the
    // script does not know, is what holds it back, while Fresh beside it still goes.
    create("Kept\\Plain\\Foreign");
    ASSERT_EQ(atl::runRegistryScript(kScript, "/srv/lib/libthing.so", false), S_OK);
    EXPECT_FALSE(keyExists("Sample.Thing"));
    EXPECT_FALSE(keyExists("Kept\\Fresh"));
    EXPECT_TRUE(keyExists("Kept")) << "NoRemove";
    EXPECT_TRUE(keyExists("Kept\\Plain\\Foreign")) << "a key others still use stays";

    // In order: an unknown root, a quote that never closes, an unknown value type, and a missing
    // closing brace.
    for (const char* broken : {"HKXX { A = s 'b' }", "HKCR { A = s 'unterminated }", "HKCR { A = q 'x' }",
                               "HKCR { A = s 'b' "})
        EXPECT_EQ(atl::runRegistryScript(broken, "", true), DISP_E_EXCEPTION) << broken;

    // The variable holds for the whole process, so it is unset right after the call. EXPECT rather
    // than ASSERT makes sure that line is reached even when the check fails.
    setenv("MVL_REGISTRY_READONLY", "1", 1);
    EXPECT_EQ(atl::runRegistryScript(kScript, "", true), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    unsetenv("MVL_REGISTRY_READONLY");
}

// A control's registration: its class with the control keys, its ProgIDs with
// the current version.
const char* kControlScript = R"(HKCR
{
    Fixture.Ctl.1 = s 'Ctl Class'
    {
        CLSID = s '{7A11E000-0000-4000-8000-000000000010}'
        'Insertable'
    }
    Fixture.Ctl = s 'Ctl Class'
    {
        CLSID = s '{7A11E000-0000-4000-8000-000000000010}'
        CurVer = s 'Fixture.Ctl.1'
    }
    NoRemove CLSID
    {
        ForceRemove {7A11E000-0000-4000-8000-000000000010} = s 'Ctl Class'
        {
            ProgID = s 'Fixture.Ctl.1'
            VersionIndependentProgID = s 'Fixture.Ctl'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 101'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{7A11E000-0000-4000-8000-000000000011}'
            'Version' = s '1.0'
        }
    }
}
)";

TEST_F(RegistrarTest, AControlsKeysAreWrittenAndRemoved)
{
    const std::string cls = "CLSID\\{7A11E000-0000-4000-8000-000000000010}";
    ASSERT_EQ(atl::runRegistryScript(kControlScript, "/srv/lib/libctl.so", true), S_OK);
    struct Row {
        std::string key;
        const char* name;
        std::string want;
    } rows[] = {
        {cls, "", "Ctl Class"},
        {cls + "\\ProgID", "", "Fixture.Ctl.1"},
        {cls + "\\VersionIndependentProgID", "", "Fixture.Ctl"},
        {cls + "\\InprocServer32", "", "/srv/lib/libctl.so"},
        {cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {cls + "\\ToolboxBitmap32", "", "/srv/lib/libctl.so, 101"},
        {cls + "\\MiscStatus", "", "0"},
        {cls + "\\MiscStatus\\1", "", "131473"},
        {cls + "\\TypeLib", "", "{7A11E000-0000-4000-8000-000000000011}"},
        {cls + "\\Version", "", "1.0"},
        {"Fixture.Ctl\\CurVer", "", "Fixture.Ctl.1"},
        {"Fixture.Ctl.1\\CLSID", "", "{7A11E000-0000-4000-8000-000000000010}"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(value(r.key, r.name), r.want) << r.key << " " << r.name;
    // The script gives these keys no value, so their existence is all there is to check.
    for (const char* flag : {"\\Programmable", "\\Control", "\\Insertable"})
        EXPECT_TRUE(keyExists(cls + flag)) << flag;
    EXPECT_TRUE(keyExists("Fixture.Ctl.1\\Insertable"));
    CLSID clsid;
    // The lookup spells the ProgID in lower case and without its version. It succeeds because key
    // names ignore case and Fixture.Ctl has a CLSID subkey of its own.
    ASSERT_EQ(CLSIDFromProgID(u"fixture.ctl", &clsid), S_OK);
    EXPECT_EQ(win32::guidText(clsid), "{7A11E000-0000-4000-8000-000000000010}");

    ASSERT_EQ(atl::runRegistryScript(kControlScript, "/srv/lib/libctl.so", false), S_OK);
    EXPECT_FALSE(keyExists(cls));
    EXPECT_FALSE(keyExists("Fixture.Ctl"));
    EXPECT_FALSE(keyExists("Fixture.Ctl.1"));
    EXPECT_TRUE(keyExists("CLSID"));
}

inline constexpr CLSID CLSID_Probe = {0x7A11E000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// IUnknown's methods are not implemented here: a wrapper such as CComObject<CProbe> derives from
// the class and supplies them on top of the map. Instances therefore come from a creator, not from
// a plain new CProbe.
class ATL_NO_VTABLE CProbe : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CProbe, &CLSID_Probe>,
                              public IProbe {
public:
    BEGIN_COM_MAP(CProbe)
    COM_INTERFACE_ENTRY(IProbe)
    END_COM_MAP()
    HRESULT Ping(LONG* out) override { return *out = 5, S_OK; }
};

class ATL_NO_VTABLE CLoner : public CProbe {
public:
    // Hides the _CreatorClass inherited from CProbe with one that refuses an outer object; the map
    // and Ping stay inherited.
    DECLARE_NOT_AGGREGATABLE(CLoner)
};

// A controlling object that lives on the stack, so Release only counts and must not delete.
struct Outer : IUnknown {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void** ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

TEST(AtlObjects, CreatorsCountTheModuleAndRefuseAggregationWhenDeclared)
{
    LONG before = _Module.GetLockCount();
    IProbe* p = nullptr;
    ASSERT_EQ(CProbe::_CreatorClass::CreateInstance(nullptr, IID_IProbe, reinterpret_cast<void**>(&p)), S_OK);
    EXPECT_EQ(_Module.GetLockCount(), before + 1);
    LONG v = 0;
    p->Ping(&v);
    EXPECT_EQ(v, 5);
    IUnknown* unk = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(static_cast<void*>(unk), static_cast<void*>(p));
    // Gives back the reference QueryInterface added. Without it p->Release() would not be the last
    // one and the lock count would stay one too high.
    unk->Release();
    void* none = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    p->Release();
    EXPECT_EQ(_Module.GetLockCount(), before);

    Outer outer;
    IUnknown* inner = nullptr;
    // An aggregated object may be asked only for IUnknown at creation. The pointer returned is the
    // inner object's own unknown, so releasing it ends the inner object and not the outer.
    ASSERT_EQ(CProbe::_CreatorClass::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    inner->Release();
    EXPECT_EQ(CLoner::_CreatorClass::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    // Before the refused call inner still held the pointer released above, so null here proves
    // that the failing creator cleared it.
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(_Module.GetLockCount(), before);
}

TEST(AtlObjects, SmartTypesCountQueryAndConvertByCodePage)
{
    CComObject<CProbe>* obj = nullptr;
    ASSERT_EQ(CComObject<CProbe>::CreateInstance(&obj), S_OK);
    // CreateInstance hands out an object with a count of 0; this pointer takes the first reference
    // and its destructor ends the object.
    CComPtr<IUnknown> unk(obj->GetUnknown());
    EXPECT_EQ(obj->m_dwRef, 1);
    {
        CComQIPtr<IProbe> probe(unk);
        ASSERT_TRUE(probe);
        EXPECT_EQ(obj->m_dwRef, 2);
        CComQIPtr<IDispatch> disp(unk);
        EXPECT_FALSE(disp);
        _com_ptr_t<IProbe> viaCom(unk.p);
        EXPECT_TRUE(viaCom);
        _com_ptr_t<IDispatch> noDisp(unk.p);
        EXPECT_FALSE(noDisp);
        EXPECT_TRUE(unk.IsEqualObject(probe));
    }
    EXPECT_EQ(obj->m_dwRef, 1);

    // The literal is split because a hex escape swallows the hex digits after it, and a and b are
    // such digits.
    CComBSTR b("\xB5" "ab");
    EXPECT_EQ(b.m_str[0], u'\u00B5');
    b += u"c";
    EXPECT_EQ(win32::ansiFromBstr(b), "\xB5" "abc");
    _bstr_t t("\xB5");
    EXPECT_EQ(t.length(), 1u);
    EXPECT_EQ(static_cast<const OLECHAR*>(t)[0], u'\u00B5');
    EXPECT_STREQ(static_cast<const char*>(t), "\xB5");

    CComVariant v("text");
    CComVariant copy(v);
    // Two different strings, since the destructor of each variant frees its own.
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    ASSERT_EQ(copy.ChangeType(VT_BSTR), S_OK);
    CComVariant number(2.5);
    ASSERT_EQ(number.ChangeType(VT_I4), S_OK);
    // A half goes to the even neighbour: 2.5 becomes 2, not 3.
    EXPECT_EQ(number.lVal, 2);
}

}  // namespace
