/*
 * Loads a compiled sample type library and compares what the type information calls report with
 * tables of expected values and with the C++ header for the same interfaces. A shared fixture
 * opens the library before a test and releases it afterwards, on top of a temporary registry.
 * Tests that look a library up by its id, or follow references into an imported one, must register
 * the sample first. Later tests chain the calls as a script host would: from a class to its
 * interfaces, their bases and the interfaces their functions return. Descriptions obtained from a
 * type info go back to that same type info before it is released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/text.h"
#include "com/connection.h"
#include "com/typeinfo.h"
#include "com_fixture.h"
#include "typelib_import.h"
#include "typelib_sample.h"

namespace {

std::u16string w(const std::string& s)
{
    return win32::widen(s);
}

class TypeLibTest : public TempRegistry {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the library is opened and released
        // while the temporary registry is in place.
        TempRegistry::SetUp();
        ASSERT_EQ(LoadTypeLib(w(SAMPLE_TLB).c_str(), &lib_), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when the load in SetUp failed, and lib_ is then still null.
        if (lib_) lib_->Release();
        TempRegistry::TearDown();
    }
    // The caller owns the returned reference. A failed lookup is recorded but does not stop the
    // test.
    ITypeInfo* info(REFGUID guid)
    {
        ITypeInfo* ti = nullptr;
        EXPECT_EQ(lib_->GetTypeInfoOfGuid(guid, &ti), S_OK);
        return ti;
    }
    // The function description of the member with that memid and invoke kind.
    static FUNCDESC* func(ITypeInfo* ti, MEMBERID memid, INVOKEKIND kind)
    {
        TYPEATTR* a;
        ti->GetTypeAttr(&a);
        // The count is copied out because the attributes may not be read after ReleaseTypeAttr.
        UINT n = a->cFuncs;
        ti->ReleaseTypeAttr(a);
        for (UINT i = 0; i < n; ++i) {
            FUNCDESC* f;
            ti->GetFuncDesc(i, &f);
            // The match is returned unreleased, so the caller must give it to ReleaseFuncDesc on
            // the same type info; those passed over are released here.
            if (f->memid == memid && f->invkind == kind) return f;
            ti->ReleaseFuncDesc(f);
        }
        return nullptr;
    }
    // A TYPEDESC chain as VARTYPEs.
    static std::vector<VARTYPE> chain(const TYPEDESC& t)
    {
        std::vector<VARTYPE> out{t.vt};
        // Only these two kinds are followed through lptdesc; a user-defined type keeps an hreftype
        // in the same union, so following it would read a wrong pointer. A pointer to an array of
        // doubles gives VT_PTR, VT_SAFEARRAY, VT_R8.
        if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY) {
            auto rest = chain(*t.lptdesc);
            out.insert(out.end(), rest.begin(), rest.end());
        }
        return out;
    }
    static std::string nameOf(ITypeInfo* ti)
    {
        BSTR name = nullptr;
        // MEMBERID_NIL asks for the name of the type itself, not of a member.
        EXPECT_EQ(ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
        return take(name);
    }

    ITypeLib* lib_ = nullptr;
};

TEST_F(TypeLibTest, LibraryAndTypesDescribeTheIdl)
{
    TLIBATTR* la;
    ASSERT_EQ(lib_->GetLibAttr(&la), S_OK);
    EXPECT_TRUE(la->guid == LIBID_SampleLib);
    EXPECT_EQ(la->wMajorVerNum, 2);
    EXPECT_EQ(la->wMinorVerNum, 3);
    lib_->ReleaseTLibAttr(la);
    BSTR name, doc;
    // Index -1 stands for the library itself.
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(take(name), "SampleLib");
    EXPECT_EQ(take(doc), "Sample Type Library");

    // The vft column counts slots, not bytes. ISample has 16: seven from IDispatch and nine of its
    // own. IPositions has 26: three from IUnknown and 23 of its own. The event interface stays at
    // IDispatch's seven, as its one function is reached by dispid and has no slot.
    struct Expect {
        GUID guid;
        TYPEKIND kind;
        const char* name;
        WORD funcs, vars, impls, vft;
        WORD flagsSet;
    } types[] = {
        {IID_ISample, TKIND_INTERFACE, "ISample", 9, 0, 1, 16, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
        {IID_ISampleChild, TKIND_INTERFACE, "ISampleChild", 1, 0, 1, 4, TYPEFLAG_FOLEAUTOMATION},
        {IID_IPositions, TKIND_INTERFACE, "IPositions", 23, 0, 1, 26, 0},
        {DIID__ISampleEvents, TKIND_DISPATCH, "_ISampleEvents", 1, 0, 1, 7, TYPEFLAG_FDISPATCHABLE},
        {CLSID_Sample, TKIND_COCLASS, "Sample", 0, 0, 3, 0, TYPEFLAG_FCANCREATE},
        {GUID_SampleColor, TKIND_ENUM, "SampleColor", 0, 4, 0, 0, 0},
    };
    for (const Expect& e : types) {
        SCOPED_TRACE(e.name);
        ITypeInfo* ti = info(e.guid);
        ASSERT_NE(ti, nullptr);
        TYPEATTR* a;
        ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
        EXPECT_EQ(a->typekind, e.kind);
        EXPECT_EQ(a->cFuncs, e.funcs);
        EXPECT_EQ(a->cVars, e.vars);
        EXPECT_EQ(a->cImplTypes, e.impls);
        EXPECT_EQ(a->cbSizeVft, e.vft * sizeof(void*));
        // Only the listed flags are required; further ones may be set without failing the test.
        EXPECT_EQ(a->wTypeFlags & e.flagsSet, e.flagsSet);
        ti->ReleaseTypeAttr(a);
        EXPECT_EQ(nameOf(ti), e.name);
        ITypeLib* container = nullptr;
        UINT index = 99;
        ASSERT_EQ(ti->GetContainingTypeLib(&container, &index), S_OK);
        // The very object that was loaded must come back, with a reference of its own that is
        // released next.
        EXPECT_EQ(container, lib_);
        container->Release();
        ti->Release();
    }
    ITypeInfo* none = nullptr;
    // IDispatch is the base of ISample but is not defined in this library, so a lookup by its id
    // fails here.
    EXPECT_EQ(lib_->GetTypeInfoOfGuid(IID_IDispatch, &none), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(TypeLibTest, FunctionsCarryDispidsKindsParameterFlagsAndTypes)
{
    ITypeInfo* ti = info(IID_ISample);
    // The entries of params and flags go together by index. The kind is part of the key because
    // reading and writing Name share memid 1. Slots begin at 7, right after those of IDispatch.
    struct Expect {
        MEMBERID memid;
        INVOKEKIND kind;
        const char* name;
        int slot;
        std::vector<std::vector<VARTYPE>> params;
        std::vector<USHORT> flags;
    } funcs[] = {
        {1, INVOKE_PROPERTYGET, "Name", 7, {{VT_PTR, VT_BSTR}}, {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {1, INVOKE_PROPERTYPUT, "Name", 8, {{VT_BSTR}}, {PARAMFLAG_FIN}},
        {2, INVOKE_FUNC, "Scale", 9, {{VT_R8}, {VT_PTR, VT_R8}}, {PARAMFLAG_FIN, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {3, INVOKE_FUNC, "Count", 10, {{VT_PTR, VT_I4}}, {PARAMFLAG_FOUT}},
        {4, INVOKE_FUNC, "Samples", 11, {{VT_PTR, VT_SAFEARRAY, VT_R8}}, {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {5, INVOKE_FUNC, "Child", 12, {{VT_PTR, VT_PTR, VT_USERDEFINED}}, {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {6, INVOKE_FUNC, "Mixed", 13,
         {{VT_I2}, {VT_R4}, {VT_BOOL}, {VT_I4}, {VT_UI4}, {VT_USERDEFINED}, {VT_USERDEFINED}, {VT_PTR, VT_VARIANT},
          {VT_UNKNOWN}, {VT_DISPATCH}, {VT_SAFEARRAY, VT_BSTR}},
         {PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN,
          PARAMFLAG_FIN | PARAMFLAG_FOUT, PARAMFLAG_FIN, PARAMFLAG_FIN, PARAMFLAG_FIN}},
        {DISPID_NEWENUM, INVOKE_FUNC, "_NewEnum", 14, {{VT_PTR, VT_UNKNOWN}}, {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}},
        {0x60020008, INVOKE_FUNC, "Unnumbered", 15, {}, {}},
    };
    for (const Expect& e : funcs) {
        SCOPED_TRACE(e.name);
        FUNCDESC* f = func(ti, e.memid, e.kind);
        ASSERT_NE(f, nullptr);
        // oVft is an offset in bytes, so the slot is scaled by the pointer size.
        EXPECT_EQ(f->oVft, e.slot * static_cast<int>(sizeof(void*)));
        EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL);
        // The functions return HRESULT in the vtable; the value a script sees is the parameter
        // flagged as retval.
        EXPECT_EQ(chain(f->elemdescFunc.tdesc), std::vector<VARTYPE>{VT_HRESULT});
        // A wrong count has to end the test here, because the loop indexes the description's own
        // array by the expected size.
        ASSERT_EQ(f->cParams, static_cast<SHORT>(e.params.size()));
        for (size_t i = 0; i < e.params.size(); ++i) {
            EXPECT_EQ(chain(f->lprgelemdescParam[i].tdesc), e.params[i]) << i;
            EXPECT_EQ(f->lprgelemdescParam[i].paramdesc.wParamFlags, e.flags[i]) << i;
        }
        BSTR names[4] = {};
        UINT got = 0;
        // There is room for one name only, so the function's own name arrives and its parameter
        // names are left out.
        ASSERT_EQ(ti->GetNames(e.memid, names, 1, &got), S_OK);
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(take(names[0]), e.name);
        ti->ReleaseFuncDesc(f);
    }
    // The user-defined types lead to their own type information.
    FUNCDESC* child = func(ti, 5, INVOKE_FUNC);
    ITypeInfo* ref = nullptr;
    // The parameter is an ISampleChild**, so two pointer steps come before the description that
    // holds the reference.
    ASSERT_EQ(ti->GetRefTypeInfo(child->lprgelemdescParam[0].tdesc.lptdesc->lptdesc->hreftype, &ref), S_OK);
    EXPECT_EQ(nameOf(ref), "ISampleChild");
    ref->Release();
    ti->ReleaseFuncDesc(child);
    FUNCDESC* mixed = func(ti, 6, INVOKE_FUNC);
    // Parameter 6 is the second of the two user-defined ones; it leads to an alias of double, so
    // the alias is kept and not replaced by VT_R8 in the function.
    ASSERT_EQ(ti->GetRefTypeInfo(mixed->lprgelemdescParam[6].tdesc.hreftype, &ref), S_OK);
    TYPEATTR* a;
    ref->GetTypeAttr(&a);
    EXPECT_EQ(a->typekind, TKIND_ALIAS);
    EXPECT_EQ(a->tdescAlias.vt, VT_R8);
    ref->ReleaseTypeAttr(a);
    ref->Release();
    ti->ReleaseFuncDesc(mixed);

    BSTR doc = nullptr;
    ASSERT_EQ(ti->GetDocumentation(1, nullptr, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(take(doc), "Its name");
    ti->Release();
}

TEST_F(TypeLibTest, NamesResolveWithoutCaseAndThroughTheBaseInterface)
{
    ITypeInfo* ti = info(IID_ISample);
    // The first name is a member and the rest are its parameters, whose ids are their positions.
    // For Scale, "RESULT" gives 1 and "Value" gives 0, whatever order they are asked in.
    struct Case {
        std::vector<std::string> names;
        HRESULT hr;
        std::vector<MEMBERID> ids;
    } cases[] = {
        {{"SCALE"}, S_OK, {2}},
        {{"scale", "RESULT", "Value"}, S_OK, {2, 1, 0}},
        {{"_newenum"}, S_OK, {DISPID_NEWENUM}},
        {{"name"}, S_OK, {1}},
        {{"GetIDsOfNames"}, S_OK, {0x60010002}},
        {{"queryinterface"}, S_OK, {0x60000000}},
        {{"Scale", "nothing"}, DISP_E_UNKNOWNNAME, {2, MEMBERID_NIL}},
        {{"Missing"}, DISP_E_UNKNOWNNAME, {MEMBERID_NIL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        std::vector<std::u16string> wide;
        std::vector<LPOLESTR> ptrs;
        for (const std::string& n : c.names) wide.push_back(w(n));
        // The pointers are taken only after wide is complete, since a growing vector may move its
        // strings and leave earlier pointers dangling.
        for (auto& s : wide) ptrs.push_back(s.data());
        // The filler is neither an expected id nor MEMBERID_NIL, so an entry the call leaves alone
        // is noticed.
        std::vector<MEMBERID> ids(c.names.size(), 12345);
        // With an unknown name the call fails as a whole but still fills the array: "Scale" keeps
        // its id 2 and "nothing" gets MEMBERID_NIL.
        EXPECT_EQ(ti->GetIDsOfNames(ptrs.data(), static_cast<UINT>(ptrs.size()), ids.data()), c.hr);
        EXPECT_EQ(ids, c.ids);
    }
    HREFTYPE base;
    // For an interface, implemented type 0 is its base.
    ASSERT_EQ(ti->GetRefTypeOfImplType(0, &base), S_OK);
    ITypeInfo* dispatch;
    ASSERT_EQ(ti->GetRefTypeInfo(base, &dispatch), S_OK);
    EXPECT_EQ(nameOf(dispatch), "IDispatch");
    TYPEATTR* a;
    dispatch->GetTypeAttr(&a);
    EXPECT_TRUE(a->guid == IID_IDispatch);
    // Three slots from IUnknown and four of its own.
    EXPECT_EQ(a->cbSizeVft, 7 * sizeof(void*));
    dispatch->ReleaseTypeAttr(a);
    dispatch->Release();
    ti->Release();
}

TEST_F(TypeLibTest, CoclassEnumAndEventInterface)
{
    ITypeInfo* cls = info(CLSID_Sample);
    // Listed in the order in which the coclass numbers its implemented types. Two entries are
    // defaults, one for calls to the object and one, marked as source, for events from it.
    struct {
        const char* name;
        INT flags;
    } impls[] = {{"ISample", IMPLTYPEFLAG_FDEFAULT},
                 {"ISampleChild", 0},
                 {"_ISampleEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    for (UINT i = 0; i < 3; ++i) {
        HREFTYPE ref;
        ASSERT_EQ(cls->GetRefTypeOfImplType(i, &ref), S_OK);
        ITypeInfo* t;
        ASSERT_EQ(cls->GetRefTypeInfo(ref, &t), S_OK);
        EXPECT_EQ(nameOf(t), impls[i].name);
        t->Release();
        // Starts at -1 because 0 is the right answer for ISampleChild and would hide a missing
        // write.
        INT flags = -1;
        ASSERT_EQ(cls->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, impls[i].flags);
    }
    HREFTYPE ref;
    // The valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(cls->GetRefTypeOfImplType(3, &ref), TYPE_E_ELEMENTNOTFOUND);
    cls->Release();

    ITypeInfo* en = info(GUID_SampleColor);
    LONG values[] = {0, 1, 16, -1};
    const char* names[] = {"scRed", "scGreen", "scBlue", "scNone"};
    for (UINT i = 0; i < 4; ++i) {
        VARDESC* v;
        ASSERT_EQ(en->GetVarDesc(i, &v), S_OK);
        EXPECT_EQ(v->varkind, VAR_CONST);
        // For a VAR_CONST member the union holds a pointer to the value, not an offset into an
        // instance.
        EXPECT_EQ(v->lpvarValue->lVal, values[i]);
        BSTR name;
        UINT got;
        ASSERT_EQ(en->GetNames(v->memid, &name, 1, &got), S_OK);
        EXPECT_EQ(take(name), names[i]);
        en->ReleaseVarDesc(v);
    }
    en->Release();
    // Ties the C++ header to the same numbers that were just read from the library.
    static_assert(scBlue == 16 && scNone == -1);

    ITypeInfo* events = info(DIID__ISampleEvents);
    FUNCDESC* f = func(events, 1, INVOKE_FUNC);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->funckind, FUNC_DISPATCH);
    // A dispinterface function has no HRESULT around it, so its declared void result appears
    // directly, unlike in the dual interface.
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_VOID);
    events->ReleaseFuncDesc(f);
    events->Release();
}

// Each method of IPositions answers its own position; the header's members and
// the type library's slots must name the same table entries.
struct Positions : IPositions {
    // The three IUnknown methods take up slots 0 to 2, which is why the numbering below starts at
    // 3.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
// The method writes its own number and returns S_OK through the comma operator, so the answer
// tells which method was really reached.
#define POS(n) \
    HRESULT Pos##n(LONG* p) override { return *p = n, S_OK; }
    POS(3) POS(4) POS(5) POS(6) POS(7) POS(8) POS(9) POS(10) POS(11) POS(12) POS(13) POS(14) POS(15) POS(16)
    POS(17) POS(18) POS(19) POS(20) POS(21) POS(22) POS(23) POS(24) POS(25)
#undef POS
};

TEST_F(TypeLibTest, EverySlotOfTheTypeLibraryReachesTheHeadersMethod)
{
    Positions obj;
    // Reads the table pointer from the start of the object. This relies on the platform's object
    // layout, with the pointer first and the virtual methods in order of declaration.
    void** vtable = *reinterpret_cast<void***>(static_cast<IPositions*>(&obj));
    ITypeInfo* ti = info(IID_IPositions);
    for (UINT i = 0; i < 23; ++i) {
        FUNCDESC* f;
        ASSERT_EQ(ti->GetFuncDesc(i, &f), S_OK);
        BSTR name;
        UINT got;
        ti->GetNames(f->memid, &name, 1, &got);
        // The digits after the three letters of the name are the expected slot: "Pos17" gives 17.
        int declared = std::stoi(take(name).substr(3));
        int slot = f->oVft / static_cast<int>(sizeof(void*));
        EXPECT_EQ(slot, declared);
        using Raw = HRESULT (*)(IPositions*, LONG*);
        LONG answer = -1;
        // Calls the table entry as a plain function with the object as first argument, the way a
        // caller that knows only the type library would. If the header and the library disagree on
        // the order, another method's number comes back.
        EXPECT_EQ(reinterpret_cast<Raw>(vtable[slot])(&obj, &answer), S_OK);
        EXPECT_EQ(answer, declared);
        ti->ReleaseFuncDesc(f);
    }
    ti->Release();
}

// Registration is checked first through the raw keys, then through LoadRegTypeLib, and last by
// removing it and repeating both kinds of check.
TEST_F(TypeLibTest, RegistrationFindsTheLibraryByVersionAndIsRemoved)
{
    std::u16string path = w(SAMPLE_TLB);
    ASSERT_EQ(RegisterTypeLib(lib_, path.c_str(), nullptr), S_OK);
    std::string libKey = "TypeLib\\" + win32::guidText(LIBID_SampleLib);
    EXPECT_EQ(classesText(libKey + "\\2.3"), "Sample Type Library");
    // The path is kept below the version, under locale 0 and then the platform.
    EXPECT_EQ(classesText(libKey + "\\2.3\\0\\win32"), SAMPLE_TLB);
    std::string itf = "Interface\\" + win32::guidText(IID_ISample);
    EXPECT_EQ(classesText(itf), "ISample");
    EXPECT_EQ(classesText(itf + "\\TypeLib"), win32::guidText(LIBID_SampleLib));
    EXPECT_EQ(classesText("Interface\\" + win32::guidText(DIID__ISampleEvents)), "_ISampleEvents");
    // A plain vtable interface is not entered.
    EXPECT_FALSE(classesKeyExists("Interface\\" + win32::guidText(IID_IPositions)));

    // The major version must be equal and the registered minor at least as high as the one asked
    // for. With 2.3 registered, 2.0 and 2.3 are found, 2.4 asks for too much, and 1.0 and 3.0 have
    // the wrong major.
    struct {
        WORD major, minor;
        HRESULT hr;
    } versions[] = {{2, 0, S_OK}, {2, 3, S_OK}, {1, 0, TYPE_E_LIBNOTREGISTERED}, {2, 4, TYPE_E_LIBNOTREGISTERED},
                    {3, 0, TYPE_E_LIBNOTREGISTERED}};
    for (auto& v : versions) {
        // The non-null dummy shows that a failed lookup sets the result to null. It must never be
        // released, hence the branch on the expected result.
        ITypeLib* found = reinterpret_cast<ITypeLib*>(1);
        EXPECT_EQ(LoadRegTypeLib(LIBID_SampleLib, v.major, v.minor, 0, &found), v.hr) << v.major << "." << v.minor;
        if (v.hr == S_OK) {
            ASSERT_NE(found, nullptr);
            TLIBATTR* a;
            found->GetLibAttr(&a);
            EXPECT_TRUE(a->guid == LIBID_SampleLib);
            found->ReleaseTLibAttr(a);
            found->Release();
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }

    // Removal names the registered version, 2.3, in full.
    ASSERT_EQ(UnRegisterTypeLib(LIBID_SampleLib, 2, 3, 0, SYS_WIN32), S_OK);
    // No other version was entered, so the whole library key has to go and not just its version
    // subkey.
    EXPECT_FALSE(classesKeyExists(libKey));
    EXPECT_FALSE(classesKeyExists(itf));
    ITypeLib* gone = nullptr;
    // The same request for 2.0 succeeded before the removal.
    EXPECT_EQ(LoadRegTypeLib(LIBID_SampleLib, 2, 0, 0, &gone), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(TypeLibTest, ARegistryThatCannotBeWrittenFailsTheRegistration)
{
    setenv("MVL_REGISTRY_READONLY", "1", 1);
    std::u16string path = w(SAMPLE_TLB);
    // SetUp has already loaded the library, so this error can only come from the registration
    // step.
    EXPECT_EQ(RegisterTypeLib(lib_, path.c_str(), nullptr), TYPE_E_REGISTRYACCESS);
}

TEST_F(TypeLibTest, DamagedOrMissingFilesAreRefused)
{
    std::ifstream in(SAMPLE_TLB, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string damaged = folder_ + "/damaged.tlb";
    // Cut at several points, and one reference bent out of range.
    for (size_t cut : {size_t(3), size_t(40), bytes.size() / 2, bytes.size() - 1}) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is loaded. Opening it also discards what the previous round wrote.
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, cut);
        ITypeLib* tl = reinterpret_cast<ITypeLib*>(1);
        EXPECT_EQ(LoadTypeLib(w(damaged).c_str(), &tl), TYPE_E_CANTLOADLIBRARY) << cut;
        EXPECT_EQ(tl, nullptr);
    }
    ITypeLib* tl = nullptr;
    EXPECT_EQ(LoadTypeLib(w(folder_ + "/absent.tlb").c_str(), &tl), TYPE_E_CANTLOADLIBRARY);
    // A bare name in capitals, with no folder, must still lead to the standard library.
    ASSERT_EQ(LoadTypeLib(u"STDOLE2.TLB", &tl), S_OK);
    ITypeInfo* unk;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(IID_IUnknown, &unk), S_OK);
    unk->Release();
    tl->Release();
}


// Walks from an interface to its root, and at each step compares the ITypeInfo2 shortcuts with the
// full attributes.
TEST_F(TypeLibTest, TypeInfo2WalksBaseInterfacesToIUnknown)
{
    struct Case {
        const GUID* iid;
        std::vector<std::string> chain;   // the interface, then its bases
    } cases[] = {{&IID_ISampleChild, {"ISampleChild", "IUnknown"}},
                 {&IID_ISample, {"ISample", "IDispatch", "IUnknown"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain[0]);
        ITypeInfo* ti = info(*c.iid);
        std::vector<std::string> walked;
        // The loop owns one reference at a time: ti is released at the end of a round and the base
        // takes its place.
        while (ti) {
            walked.push_back(nameOf(ti));
            ITypeInfo2* ti2 = nullptr;
            ASSERT_EQ(ti->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&ti2)), S_OK);
            // Compared as ITypeInfo pointers: the query must answer with the same object, not with
            // a copy.
            EXPECT_EQ(static_cast<ITypeInfo*>(ti2), ti);
            TYPEATTR* a;
            ti->GetTypeAttr(&a);
            TYPEKIND kind;
            ULONG flags;
            EXPECT_EQ(ti2->GetTypeKind(&kind), S_OK);
            EXPECT_EQ(kind, a->typekind);
            EXPECT_EQ(ti2->GetTypeFlags(&flags), S_OK);
            EXPECT_EQ(flags, a->wTypeFlags);
            for (UINT i = 0; i < a->cFuncs; ++i) {
                FUNCDESC* f;
                ti->GetFuncDesc(i, &f);
                UINT index = 999;
                // The invoke kind is needed to tell entries apart: in ISample, memid 1 is both the
                // property's get and its put, and each has to lead back to its own index.
                EXPECT_EQ(ti2->GetFuncIndexOfMemId(f->memid, f->invkind, &index), S_OK);
                EXPECT_EQ(index, i);
                ti->ReleaseFuncDesc(f);
            }
            UINT none = 999;
            EXPECT_EQ(ti2->GetFuncIndexOfMemId(0x7FFF1234, INVOKE_FUNC, &none), TYPE_E_ELEMENTNOTFOUND);
            // Copied out because the attributes are released before the base is fetched.
            WORD bases = a->cImplTypes;
            ti->ReleaseTypeAttr(a);
            // Stays null for an interface without a base, such as IUnknown, and that ends the
            // walk.
            ITypeInfo* base = nullptr;
            HREFTYPE ref;
            if (bases > 0) {
                ASSERT_EQ(ti2->GetRefTypeOfImplType(0, &ref), S_OK);
                ASSERT_EQ(ti2->GetRefTypeInfo(ref, &base), S_OK);
            }
            ti2->Release();
            // The reference to the base is resolved through this type info, so it is released only
            // after the base has been fetched.
            ti->Release();
            ti = base;
        }
        EXPECT_EQ(walked, c.chain);
    }
}

// References into another library are followed before and after that library is registered, using
// the same type info and the same reference values.
TEST_F(TypeLibTest, TypesOfAnImportedLibraryResolveOnceItIsRegistered)
{
    static_assert(std::is_base_of_v<ISampleChild, IGrandChild>, "the header derives from the imported interface");
    ITypeLib* importing = nullptr;
    ASSERT_EQ(LoadTypeLib(w(IMPORT_TLB).c_str(), &importing), S_OK);
    ITypeInfo* grand = nullptr;
    ASSERT_EQ(importing->GetTypeInfoOfGuid(IID_IGrandChild, &grand), S_OK);
    TYPEATTR* a;
    grand->GetTypeAttr(&a);
    // IUnknown, ISampleChild's Value, then its own two.
    EXPECT_EQ(a->cbSizeVft, 6 * sizeof(void*));
    grand->ReleaseTypeAttr(a);
    FUNCDESC* parent;
    // Function 0 is the one that hands back an ISample**.
    ASSERT_EQ(grand->GetFuncDesc(0, &parent), S_OK);
    ASSERT_EQ(parent->cParams, 1);
    // A reference into parent's own memory, so parent must stay unreleased while t is in use.
    const TYPEDESC& t = parent->lprgelemdescParam[0].tdesc;
    // Each level is asserted before the next one is followed, since lptdesc only means something
    // below a pointer.
    ASSERT_EQ(t.vt, VT_PTR);
    ASSERT_EQ(t.lptdesc->vt, VT_PTR);
    ASSERT_EQ(t.lptdesc->lptdesc->vt, VT_USERDEFINED);
    // An hreftype has meaning only to the type info it came from, so this one is later resolved
    // through grand.
    HREFTYPE sampleRef = t.lptdesc->lptdesc->hreftype;
    HREFTYPE base;
    ASSERT_EQ(grand->GetRefTypeOfImplType(0, &base), S_OK);

    // Not registered, the imported library is not found.
    ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
    // The failure must not be remembered, because the same reference is expected to resolve once
    // the library is registered.
    EXPECT_EQ(grand->GetRefTypeInfo(sampleRef, &none), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(none, nullptr);

    ASSERT_EQ(RegisterTypeLib(lib_, w(SAMPLE_TLB).c_str(), nullptr), S_OK);
    // One reference comes from a parameter and the other from the base interface, so both ways
    // into the imported library are tried.
    struct Case {
        HREFTYPE ref;
        const char* name;
        const GUID* iid;
    } cases[] = {{sampleRef, "ISample", &IID_ISample}, {base, "ISampleChild", &IID_ISampleChild}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ITypeInfo* ti = nullptr;
        ASSERT_EQ(grand->GetRefTypeInfo(c.ref, &ti), S_OK);
        EXPECT_EQ(nameOf(ti), c.name);
        TYPEATTR* ta;
        ti->GetTypeAttr(&ta);
        EXPECT_TRUE(ta->guid == *c.iid);
        ti->ReleaseTypeAttr(ta);
        ITypeLib* home = nullptr;
        UINT index = 0;
        ASSERT_EQ(ti->GetContainingTypeLib(&home, &index), S_OK);
        TLIBATTR* la;
        home->GetLibAttr(&la);
        // The home library is compared by id and version, not by pointer with lib_, since
        // resolving may have loaded it afresh.
        EXPECT_TRUE(la->guid == LIBID_SampleLib);
        EXPECT_EQ(la->wMajorVerNum, 2);
        home->ReleaseTLibAttr(la);
        home->Release();
        ti->Release();
    }
    grand->ReleaseFuncDesc(parent);
    grand->Release();
    importing->Release();
}

TEST_F(TypeLibTest, AWalkOfTheRegisteredInterfacesFindsEachByNameWithItsLibrary)
{
    ASSERT_EQ(RegisterTypeLib(lib_, w(SAMPLE_TLB).c_str(), nullptr), S_OK);
    // As a script host looks a name up: the name read into a buffer of its own
    // length + 1, the library into a 50-character buffer.
    struct Want {
        std::string name;
        bool found = false;
    } wants[] = {{"ISample"}, {"ISampleChild"}, {"_ISampleEvents"}};
    HKEY interfaces;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Interface", 0, KEY_READ, &interfaces), 0);
    // Room for a GUID in braces, 38 characters, and its terminating null.
    char sub[64];
    for (DWORD i = 0;; ++i) {
        // The call overwrites len with the length it found, so the full size has to be set again
        // on each round.
        DWORD len = sizeof sub;
        // A non-zero result ends the walk, including the one that reports no more keys.
        if (RegEnumKeyExA(interfaces, i, sub, &len, nullptr, nullptr, nullptr, nullptr) != 0) break;
        HKEY k;
        ASSERT_EQ(RegOpenKeyExA(interfaces, sub, 0, KEY_READ, &k), 0);
        for (Want& want : wants) {
            // A longer name does not fit and the query fails, which counts as no match. For
            // "ISample" the buffer has 8 bytes, while "ISampleChild" would need 13.
            std::vector<char> name(want.name.size() + 1);
            DWORD size = static_cast<DWORD>(name.size());
            if (RegQueryValueExA(k, "", nullptr, nullptr, reinterpret_cast<BYTE*>(name.data()), &size) != 0 ||
                want.name != name.data())
                continue;
            HKEY lib;
            // A matching interface without a TypeLib key is an error here, not a reason to look
            // further.
            ASSERT_EQ(RegOpenKeyExA(k, "TypeLib", 0, KEY_READ, &lib), 0) << want.name;
            char libid[50];
            // Set anew because size still holds what the name query left in it; the id needs 39 of
            // the 50 bytes.
            size = sizeof libid;
            ASSERT_EQ(RegQueryValueExA(lib, "", nullptr, nullptr, reinterpret_cast<BYTE*>(libid), &size), 0);
            RegCloseKey(lib);
            EXPECT_EQ(std::string(libid), win32::guidText(LIBID_SampleLib)) << want.name;
            want.found = true;
        }
        RegCloseKey(k);
    }
    RegCloseKey(interfaces);
    // Checked after the walk, because the order in which keys are enumerated is not relied on.
    for (const Want& want : wants)
        EXPECT_TRUE(want.found) << want.name;
}

// An object that tells its class, as a script host asks it.
struct WalkerObject : IGrandChild, IProvideClassInfo {
    // Must be filled in before GetClassInfo is called; the reference belongs to the test, which
    // releases it at the end.
    ITypeInfo* coclass = nullptr;
    // Switched off by the test to play an object that offers no class information.
    bool tellsClass = true;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered through IGrandChild every time, which keeps the object's identity
        // the same. The casts matter because the IProvideClassInfo part lies at a different
        // address.
        if (riid == IID_IUnknown || riid == IID_ISampleChild || riid == IID_IGrandChild)
            *ppv = static_cast<IGrandChild*>(this);
        else if (riid == IID_IProvideClassInfo && tellsClass)
            *ppv = static_cast<IProvideClassInfo*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        // No AddRef is needed before this, as the counts are constants.
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Value(LONG* v) override { return *v = 1, S_OK; }
    HRESULT Parent(ISample** p) override { return *p = nullptr, E_NOTIMPL; }
    HRESULT Colour(SampleColor) override { return S_OK; }
    HRESULT GetClassInfo(ITypeInfo** ti) override
    {
        // The caller receives a reference of its own and releases it, so one is added here to keep
        // the stored one valid.
        coclass->AddRef();
        *ti = coclass;
        return S_OK;
    }
};

TEST_F(TypeLibTest, AScriptHostWalksTheClassItsInterfacesAndTheirInterfaceResults)
{
    // The results and the base of IGrandChild lie in the sample library, so without this
    // registration the walk could not resolve them.
    ASSERT_EQ(RegisterTypeLib(lib_, w(SAMPLE_TLB).c_str(), nullptr), S_OK);
    ITypeLib* importing = nullptr;
    ASSERT_EQ(LoadTypeLib(w(IMPORT_TLB).c_str(), &importing), S_OK);
    WalkerObject obj;
    // The class description goes straight into the object, which later hands it out through
    // GetClassInfo.
    ASSERT_EQ(importing->GetTypeInfoOfGuid(CLSID_Walker, &obj.coclass), S_OK);

    IProvideClassInfo* pci = nullptr;
    ASSERT_EQ(obj.QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci)), S_OK);
    ITypeInfo* cls = nullptr;
    ASSERT_EQ(pci->GetClassInfo(&cls), S_OK);
    TYPEATTR* ca;
    cls->GetTypeAttr(&ca);
    // The interfaces the class implements, without IUnknown and IDispatch; for
    // each the functions whose [out, retval] result is an interface, with its name.
    std::vector<std::string> interfaces, results;
    for (UINT i = 0; i < ca->cImplTypes; ++i) {
        HREFTYPE ref;
        ITypeInfo* itf = nullptr;
        ASSERT_EQ(cls->GetRefTypeOfImplType(i, &ref), S_OK);
        ASSERT_EQ(cls->GetRefTypeInfo(ref, &itf), S_OK);
        TYPEATTR* ia;
        itf->GetTypeAttr(&ia);
        // Noted before the attributes are released; the two standard interfaces have nothing a
        // script host would list.
        bool skip = ia->guid == IID_IUnknown || ia->guid == IID_IDispatch;
        itf->ReleaseTypeAttr(ia);
        if (!skip) interfaces.push_back(nameOf(itf));
        // The interface, then its bases through ITypeInfo2.
        while (!skip && itf) {
            TYPEATTR* a;
            itf->GetTypeAttr(&a);
            for (UINT f = 0; f < a->cFuncs; ++f) {
                FUNCDESC* fd;
                itf->GetFuncDesc(f, &fd);
                // Without this check a function with no parameters would index position -1.
                if (fd->cParams > 0) {
                    const ELEMDESC& last = fd->lprgelemdescParam[fd->cParams - 1];
                    const TYPEDESC* t = &last.tdesc;
                    // An interface result is a pointer to a pointer to a user-defined type. A
                    // plain number, such as the LONG* of Value, has a single pointer and is passed
                    // over. The order of the tests also ensures that lptdesc is followed only
                    // below a VT_PTR.
                    if ((last.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) && t->vt == VT_PTR && t->lptdesc->vt == VT_PTR &&
                        t->lptdesc->lptdesc->vt == VT_USERDEFINED) {
                        ITypeInfo* result = nullptr;
                        ASSERT_EQ(itf->GetRefTypeInfo(t->lptdesc->lptdesc->hreftype, &result), S_OK);
                        BSTR fname = nullptr;
                        itf->GetDocumentation(fd->memid, &fname, nullptr, nullptr, nullptr);
                        // Builds entries such as "Parent -> ISample" from the function's name and
                        // the name of the type it returns.
                        results.push_back(take(fname) + " -> " + nameOf(result));
                        result->Release();
                    }
                }
                itf->ReleaseFuncDesc(fd);
            }
            WORD bases = a->cImplTypes;
            itf->ReleaseTypeAttr(a);
            ITypeInfo2* ti2 = nullptr;
            // Stays null when there is no base, no ITypeInfo2 or a reference that does not
            // resolve, and the climb then stops quietly.
            ITypeInfo* base = nullptr;
            if (bases > 0 && itf->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&ti2)) == S_OK) {
                HREFTYPE b;
                // Fetching the base has to come before the release of itf, through which the
                // reference is resolved.
                if (ti2->GetRefTypeOfImplType(0, &b) == S_OK) ti2->GetRefTypeInfo(b, &base);
                ti2->Release();
            }
            itf->Release();
            itf = base;
        }
        // Only a skipped interface still holds its reference here.
        if (itf) itf->Release();
    }
    cls->ReleaseTypeAttr(ca);
    cls->Release();
    // ISampleChild is not listed: it is reached as a base during the climb, while this list takes
    // only what the class itself names.
    EXPECT_EQ(interfaces, std::vector<std::string>{"IGrandChild"});
    // Across the whole climb one function qualifies, and its result is named from the imported
    // library.
    EXPECT_EQ(results, std::vector<std::string>{"Parent -> ISample"});

    // Without class information the walk has nothing, and that is no error.
    obj.tellsClass = false;
    // Again a non-null dummy, to show that the refusal also clears the pointer.
    IProvideClassInfo* none = reinterpret_cast<IProvideClassInfo*>(1);
    EXPECT_EQ(obj.QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Gives back the reference obtained when the class was looked up, before the library it came
    // from is released.
    obj.coclass->Release();
    importing->Release();
}

}  // namespace
