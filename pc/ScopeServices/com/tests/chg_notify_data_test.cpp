// The change-notification data object and the changed-field mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "change_mask.h"
#include "chg_notify_data.h"
#include "isdb_dictionary.h"

CComModule _Module;

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ChgNotifyData, CChgNotifyData)
END_OBJECT_MAP()

namespace {

struct ModuleInit {
    ModuleInit() { _Module.Init(ObjectMap, nullptr); }
    ~ModuleInit() { _Module.Term(); }
} moduleInit;

CComPtr<IChgNotifyData> newData()
{
    CComPtr<IChgNotifyData> p;
    EXPECT_EQ(CChgNotifyData::_CreatorClass::CreateInstance(nullptr, IID_IChgNotifyData,
                                                            reinterpret_cast<void**>(&p)),
              S_OK);
    return p;
}

SAFEARRAY* longs(std::initializer_list<LONG> values)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
    LONG* data = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
    for (LONG v : values) *data++ = v;
    SafeArrayUnaccessData(sa);
    return sa;
}

LONG element(const VARIANT& v, LONG k)
{
    LONG out = -12345;
    SafeArrayGetElement(v.parray, &k, &out);
    return out;
}

TEST(ChgNotifyData, ASafeArrayPutThenTwoGetsGiveIndependentCopies)
{
    auto data = newData();
    ASSERT_TRUE(data);
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_ARRAY | VT_I4;
    in.parray = longs({10, 20, 30});
    EXPECT_EQ(data->put_ValueList(in), S_OK);
    VariantClear(&in);   // the caller's array goes; the object kept its own

    VARIANT a, b;
    EXPECT_EQ(data->get_ValueList(&a), S_OK);
    EXPECT_EQ(data->get_ValueList(&b), S_OK);
    ASSERT_EQ(a.vt, VT_ARRAY | VT_I4);
    ASSERT_EQ(b.vt, VT_ARRAY | VT_I4);
    EXPECT_NE(a.parray, b.parray);
    LONG k = 0, changed = 99;
    SafeArrayPutElement(a.parray, &k, &changed);
    EXPECT_EQ(element(b, 0), 10);
    VariantClear(&a);
    VariantClear(&b);
    VARIANT c;
    EXPECT_EQ(data->get_ValueList(&c), S_OK);
    EXPECT_EQ(element(c, 0), 10);
    EXPECT_EQ(element(c, 2), 30);
    VariantClear(&c);
}

TEST(ChgNotifyData, PutsStoreWhatTheyCanAndAlwaysAnswerOk)
{
    auto data = newData();
    // new: empty VARIANTs and texts
    VARIANT v;
    EXPECT_EQ(data->get_CurrentValue(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    BSTR text = nullptr;
    EXPECT_EQ(data->get_Units(&text), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(text), "");
    SysFreeString(text);

    // a VARIANT that cannot be copied is kept as the failure
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(data->put_MaxValue(bad), S_OK);
    EXPECT_EQ(data->get_MaxValue(&v), S_OK);
    EXPECT_EQ(v.vt, VT_ERROR);
    EXPECT_EQ(v.scode, DISP_E_BADVARTYPE);

    // a null BSTR puts ""; texts go through the code page (0xB0, the degree sign)
    EXPECT_EQ(data->put_CurrentStringValue(nullptr), S_OK);
    EXPECT_EQ(data->get_CurrentStringValue(&text), S_OK);
    EXPECT_EQ(SysStringLen(text), 0u);
    SysFreeString(text);
    BSTR deg = win32::bstrFromAnsi("10\xB0");
    EXPECT_EQ(data->put_Units(deg), S_OK);
    SysFreeString(deg);
    EXPECT_EQ(data->get_Units(&text), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(text), "10\xB0");
    SysFreeString(text);

    // short properties keep the low 16 bits; the identifiers stay signed
    SHORT s = 0;
    EXPECT_EQ(data->put_ListIndex(static_cast<SHORT>(0x12345)), S_OK);
    EXPECT_EQ(data->get_ListIndex(&s), S_OK);
    EXPECT_EQ(s, 0x2345);
    ISDBPARAM_TYPE id{};
    EXPECT_EQ(data->put_ID(static_cast<ISDBPARAM_TYPE>(-49)), S_OK);
    EXPECT_EQ(data->get_ID(&id), S_OK);
    EXPECT_EQ(static_cast<int32_t>(id), -49);
    LONG flags = 0;
    EXPECT_EQ(data->put_ChgdAttrFlags(0x80000), S_OK);
    EXPECT_EQ(data->get_ChgdAttrFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x80000);

    // IChgNotifyData, IDispatch and IUnknown only
    CComPtr<IDispatch> disp;
    EXPECT_EQ(data->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
    CComPtr<IUnknown> other;
    EXPECT_EQ(data->QueryInterface(IID_IISDBParams, reinterpret_cast<void**>(&other)), E_NOINTERFACE);
}

TEST(ChgNotifyData, AcceptsAnOuterUnknown)
{
    auto outer = newData();   // any object serves as the outer unknown
    CComPtr<IUnknown> inner;
    EXPECT_EQ(CChgNotifyData::_CreatorClass::CreateInstance(outer.p, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              S_OK);
    EXPECT_TRUE(inner);
}

ParamInfoRecord rec(int32_t type)
{
    ParamInfoRecord r;
    std::memset(&r, 0, sizeof r);
    r.type = type;
    return r;
}

// bit n of list position n in the record's mask words
void setPosition(uint64_t (&mask)[3], int n) { mask[2 - n / 64] |= uint64_t{1} << (n % 64); }

TEST(ChangedFields, NumbersEnumerationsListsAndStrings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct NumberCase {
        const char* what;
        void (*change)(ParamInfoRecord&);
        int32_t type;
        long mask;
    } numbers[] = {
        {"long same", [](ParamInfoRecord&) {}, PARAM_RECORD_LONG, 0x11},
        {"long value only", [](ParamInfoRecord& r) { r.longInfo.value = 5; }, PARAM_RECORD_LONG, 0x11},
        {"short minimum", [](ParamInfoRecord& r) { r.shortInfo.minimum = -1; }, PARAM_RECORD_SHORT, 0x19},
        {"float maximum", [](ParamInfoRecord& r) { r.floatInfo.maximum = 2.5f; }, PARAM_RECORD_FLOAT, 0x15},
        {"double resolution", [](ParamInfoRecord& r) { r.doubleInfo.resolution = 0.1; }, PARAM_RECORD_DOUBLE, 0x13},
        {"long long units", [](ParamInfoRecord& r) { std::strcpy(r.longLongInfo.units, "s"); }, PARAM_RECORD_LONG_LONG, 0x4011},
        {"double NaN", [](ParamInfoRecord& r) { r.doubleInfo.maximum = std::numeric_limits<double>::quiet_NaN(); }, PARAM_RECORD_DOUBLE, 0x11},
        {"float all", [](ParamInfoRecord& r) {
             r.floatInfo.minimum = 1; r.floatInfo.maximum = 2; r.floatInfo.resolution = 3; r.floatInfo.units[0] = 'V'; },
         PARAM_RECORD_FLOAT, 0x401F},
    };
    for (const auto& c : numbers) {
        ParamInfoRecord old = rec(c.type), fresh = rec(c.type);
        c.change(fresh);
        EXPECT_EQ(osv::ChangedFields(&old, fresh, 0x4058), c.mask) << c.what;
    }
    ParamInfoRecord a = rec(PARAM_RECORD_DOUBLE), b = rec(PARAM_RECORD_DOUBLE);
    a.doubleInfo.minimum = nan;
    b.doubleInfo.minimum = 1.0;
    EXPECT_EQ(osv::ChangedFields(&a, b, 0), 0x11) << "a NaN never differs";

    // no cached record, unknown kinds
    ParamInfoRecord any = rec(PARAM_RECORD_LONG);
    EXPECT_EQ(osv::ChangedFields(nullptr, any, 0), 0);
    for (int32_t kind : {0, 11, -1}) {
        ParamInfoRecord k = rec(kind);
        EXPECT_EQ(osv::ChangedFields(&any, k, 0), 0) << kind;
    }

    // enumerations: ON/OFF list, value at position 1
    auto enumRec = [] {
        ParamInfoRecord r = rec(PARAM_RECORD_ENUM);
        r.enumInfo.count = 3;
        r.enumInfo.entries[0] = 0x264004;
        r.enumInfo.entries[1] = 0x268004;
        r.enumInfo.entries[2] = 0x2A8004;
        for (int n = 0; n < 3; ++n) {
            setPosition(r.enumInfo.validMask, n);
            setPosition(r.enumInfo.grayMask, n);
        }
        r.enumInfo.value = 0x268004;
        return r;
    };
    struct EnumCase {
        const char* what;
        void (*change)(ParamInfoRecord&);
        long mask;
    } enums[] = {
        {"same", [](ParamInfoRecord&) {}, 0x11},
        {"valid word", [](ParamInfoRecord& r) { r.enumInfo.validMask[0] = 1; }, 0x411},
        {"gray word", [](ParamInfoRecord& r) { r.enumInfo.grayMask[2] = 0; }, 0x811},
        {"count", [](ParamInfoRecord& r) { r.enumInfo.count = 2; }, 0x1011},
        {"position", [](ParamInfoRecord& r) { r.enumInfo.value = 0x2A8004; }, 0x31},
        {"an invalid entry before it", [](ParamInfoRecord& r) { r.enumInfo.validMask[2] &= ~uint64_t{1}; }, 0x431},
    };
    for (const auto& c : enums) {
        ParamInfoRecord old = enumRec(), fresh = enumRec();
        c.change(fresh);
        EXPECT_EQ(osv::ChangedFields(&old, fresh, 0x524070), c.mask) << c.what;
    }

    // a long list of 5 whose range moves from 0..4 to 1..4
    ParamInfoRecord oldList = rec(PARAM_RECORD_LONG_LIST);
    oldList.longList.valueCount = 5;
    oldList.longList.valueEnd = 4;
    for (int k = 0; k < 5; ++k) oldList.longList.values[k] = 100 * k;
    oldList.longList.value = 0;   // not inside 1..4 afterwards: the position moves
    ParamInfoRecord moved = oldList;
    moved.longList.valueStart = 1;
    EXPECT_EQ(osv::ListPosition(oldList), 0);
    EXPECT_EQ(osv::ListPosition(moved), -1);
    EXPECT_EQ(osv::ChangedFields(&oldList, moved, 0), 0x11 | 0x40 | 0x20);
    oldList.longList.value = moved.longList.value = 300;   // position 3 before, 2 after
    EXPECT_EQ(osv::ChangedFields(&oldList, moved, 0), 0x11 | 0x40 | 0x20);
    // the same range with a value whose position does not move
    ParamInfoRecord same = oldList;
    same.longList.valueStart = 0;
    same.longList.valueEnd = 3;
    EXPECT_EQ(osv::ChangedFields(&oldList, same, 0), 0x11 | 0x80);
    ParamInfoRecord res = oldList;
    res.longList.resolutionCount = 2;
    res.longList.resolutionEnd = 1;
    res.longList.resolutionStart = 1;
    res.longList.valueCount = 6;
    std::strcpy(res.longList.units, "V");
    EXPECT_EQ(osv::ChangedFields(&oldList, res, 0), 0x11 | 0x2000 | 0x200 | 0x100 | 0x1000 | 0x4000);

    // strings: the text decides, except for the two time settings
    ParamInfoRecord s1 = rec(PARAM_RECORD_STRING), s2 = rec(PARAM_RECORD_STRING);
    std::strcpy(s1.text, "abc");
    std::strcpy(s2.text, "abc");
    EXPECT_EQ(osv::ChangedFields(&s1, s2, 0x478068), 0);
    const auto& d = osv::isdbDictionary();
    EXPECT_EQ(osv::ChangedFields(&s1, s2, d.paramIdFromName("time_setTimeAndDateNow")), 0x11);
    EXPECT_EQ(osv::ChangedFields(&s1, s2, d.paramIdFromName("realDateTime_newWinGMTtime")), 0x11);
    std::strcpy(s2.text, "abd");
    EXPECT_EQ(osv::ChangedFields(&s1, s2, 0x478068), 0x11);
}

}  // namespace
