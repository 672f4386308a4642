// The server's type library as compiled: declarations in order, the aliases'
// GUIDs, the interfaces' DISPIDs and slots, the identifier enums' sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "com/typeinfo.h"
#include "ostrivel.h"

namespace {

class OstrivelTypeLib : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LoadTypeLib(win32::widen(OSTRIVEL_TLB).c_str(), &lib_), S_OK); }
    void TearDown() override
    {
        if (lib_) lib_->Release();
    }
    std::string name(INT index, std::string* doc = nullptr)
    {
        BSTR n = nullptr, d = nullptr;
        lib_->GetDocumentation(index, &n, &d, nullptr, nullptr);
        std::string out = n ? win32::ansiFromBstr(n) : "";
        if (doc) *doc = d ? win32::ansiFromBstr(d) : "";
        SysFreeString(n);
        SysFreeString(d);
        return out;
    }
    ITypeInfo* info(REFGUID guid)
    {
        ITypeInfo* ti = nullptr;
        EXPECT_EQ(lib_->GetTypeInfoOfGuid(guid, &ti), S_OK);
        return ti;
    }
    ITypeLib* lib_ = nullptr;
};

TEST_F(OstrivelTypeLib, DeclaresItsTypesInOrder)
{
    std::string doc;
    EXPECT_EQ(name(-1, &doc), "OSTRIVELLib");
    EXPECT_EQ(doc, "Ostrivel 1.0 Type Library");
    std::vector<std::string> names;
    for (UINT i = 0; i < lib_->GetTypeInfoCount(); ++i) names.push_back(name(static_cast<INT>(i)));
    const std::vector<std::string> want = {"ISDBPARAM_TYPE", "ISDBENUM_TYPE", "PARAMID_TYPE", "ISDBCHGD_FIELDS_TYPE",
                                           "ISDBINCREMENT_TYPE", "IChgNotifyData", "IISDBParams",
                                           "IISDBParamsChangeEvent", "IDebugMsg", "ISDBParams", "_IISDBPrivateParams",
                                           "ChgNotifyData", "DDebugMsg"};
    // an enum with its alias may take two entries; the order of the named ones holds
    std::vector<std::string> seen;
    for (const std::string& n : names)
        if (std::find(want.begin(), want.end(), n) != want.end() && std::find(seen.begin(), seen.end(), n) == seen.end())
            seen.push_back(n);
    EXPECT_EQ(seen, want);

    const struct {
        GUID guid;
        const char* name;
    } aliases[] = {{{0xF0F97F8F, 0x9383, 0x11D2, {0xAB, 0x42, 0x00, 0x80, 0x5F, 0xC7, 0x3D, 0x05}}, "ISDBPARAM_TYPE"},
                   {{0xF0F97F8E, 0x9383, 0x11D2, {0xAB, 0x42, 0x00, 0x80, 0x5F, 0xC7, 0x3D, 0x05}}, "ISDBENUM_TYPE"},
                   {{0x7A584261, 0x57B4, 0x11D2, {0xA8, 0xEE, 0x00, 0xA0, 0xC9, 0x76, 0x3A, 0x0A}}, "PARAMID_TYPE"},
                   {{0x8452FE61, 0x5154, 0x11D2, {0xA8, 0xEE, 0x00, 0xA0, 0xC9, 0x76, 0x3A, 0x0A}}, "ISDBCHGD_FIELDS_TYPE"},
                   {{0x41F4C321, 0x5E9A, 0x11D2, {0xA8, 0xEE, 0x00, 0xA0, 0xC9, 0x76, 0x3A, 0x0A}}, "ISDBINCREMENT_TYPE"}};
    for (const auto& a : aliases) {
        ITypeInfo* ti = info(a.guid);
        ASSERT_TRUE(ti) << a.name;
        BSTR n = nullptr;
        ti->GetDocumentation(-1, &n, nullptr, nullptr, nullptr);
        EXPECT_EQ(win32::ansiFromBstr(n), a.name);
        SysFreeString(n);
        ti->Release();
    }
}

TEST_F(OstrivelTypeLib, InterfacesHaveTheirDispidsAndSlots)
{
    struct Want {
        const IID* iid;
        UINT funcs;
        bool pairs;   // get and put per DISPID
    } wants[] = {{&IID_IISDBParams, 56, false}, {&IID_IChgNotifyData, 54, true}, {&IID_IDebugMsg, 99, false},
                 {&IID_IISDBParamsChangeEvent, 3, false}, {&IID__IISDBPrivateParams, 1, false}};
    for (const Want& w : wants) {
        ITypeInfo* ti = info(*w.iid);
        ASSERT_TRUE(ti);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        EXPECT_EQ(a->cFuncs, w.funcs);
        EXPECT_TRUE(a->wTypeFlags & TYPEFLAG_FDUAL);
        const UINT n = a->cFuncs;
        ti->ReleaseTypeAttr(a);
        for (UINT i = 0; i < n; ++i) {
            FUNCDESC* f = nullptr;
            ti->GetFuncDesc(i, &f);
            EXPECT_EQ(f->memid, static_cast<MEMBERID>(w.pairs ? i / 2 + 1 : i + 1)) << i;
            EXPECT_EQ(f->oVft / static_cast<SHORT>(sizeof(void*)), static_cast<SHORT>(7 + i)) << i;
            ti->ReleaseFuncDesc(f);
        }
        ti->Release();
    }
    ITypeInfo* params = info(IID_IISDBParams);
    BSTR n = nullptr, d = nullptr;
    params->GetDocumentation(11, &n, &d, nullptr, nullptr);
    EXPECT_EQ(win32::ansiFromBstr(n), "GetParamNameFromId");
    EXPECT_EQ(win32::ansiFromBstr(d), "method GetISDBNameFromId");
    SysFreeString(n);
    SysFreeString(d);
    params->GetDocumentation(56, &n, &d, nullptr, nullptr);
    EXPECT_EQ(win32::ansiFromBstr(n), "GetScopeModel");
    EXPECT_EQ(win32::ansiFromBstr(d), "method GetScopeModel");
    SysFreeString(n);
    SysFreeString(d);
    params->Release();
}

TEST_F(OstrivelTypeLib, IdentifierEnumsHoldTheDictionary)
{
    EXPECT_EQ(PARAM_mpk_top, 1);
    EXPECT_EQ(PARAM_mpk_bottom, 2);
    EXPECT_EQ(PARAM_acqMgr_acqCount, 0x4058);
    EXPECT_EQ(PARAM_limitTest_SRQOnFailure, -1);
    EXPECT_EQ(PARAM_emailMgr_wfmAttachment, -49);
    EXPECT_EQ(ENUM_ACQbuttonStop, 0x4004);
    EXPECT_EQ(ENUM_TAVISHEL, 0x004EC084);
    EXPECT_EQ(ENUM_EMAILsend, -10);
    EXPECT_EQ(ISDB_LONG_TYPE, 21);
    EXPECT_EQ(CHGDFIELDS_ERROR, 0x80000);
    EXPECT_EQ(ISDBINCREMENT_RELATIVENOWRAP, 3);
    const struct {
        GUID guid;
        UINT vars;
        const char* first;
    } enums[] = {{{0xF0F97F8F, 0x9383, 0x11D2, {0xAB, 0x42, 0x00, 0x80, 0x5F, 0xC7, 0x3D, 0x05}}, 1057, "PARAM_mpk_top"},
                 {{0xF0F97F8E, 0x9383, 0x11D2, {0xAB, 0x42, 0x00, 0x80, 0x5F, 0xC7, 0x3D, 0x05}}, 971, "ENUM_ACQbuttonStop"}};
    for (const auto& e : enums) {
        ITypeInfo* ti = info(e.guid);
        ASSERT_TRUE(ti);
        TYPEATTR* a = nullptr;
        ti->GetTypeAttr(&a);
        if (a->typekind == TKIND_ALIAS) {
            // follow the alias to its enum
            HREFTYPE ref = a->tdescAlias.hreftype;
            ti->ReleaseTypeAttr(a);
            ITypeInfo* target = nullptr;
            ASSERT_EQ(ti->GetRefTypeInfo(ref, &target), S_OK);
            ti->Release();
            ti = target;
            ti->GetTypeAttr(&a);
        }
        EXPECT_EQ(a->cVars, e.vars);
        ti->ReleaseTypeAttr(a);
        VARDESC* v = nullptr;
        ti->GetVarDesc(0, &v);
        BSTR n = nullptr;
        ti->GetDocumentation(v->memid, &n, nullptr, nullptr, nullptr);
        EXPECT_EQ(win32::ansiFromBstr(n), e.first);
        SysFreeString(n);
        ti->ReleaseVarDesc(v);
        ti->Release();
    }
}

}  // namespace
