// The client dictionary, CParamInfo and the listener interfaces.
#include <gtest/gtest.h>

#include <string>

#include "client_dictionary.h"
#include "listeners.h"
#include "param_info.h"

namespace {

using brv::clientDictionary;

TEST(ClientDictionary, NamesIdentifiersLabelsAndElementCounts)
{
    const auto& d = clientDictionary();
    EXPECT_EQ(d.GetID("acqMgr_acqCount"), 0x4058);
    EXPECT_EQ(d.GetName(0x4058), "acqMgr_acqCount");
    EXPECT_EQ(brv::kClientParamTable[1].id, 0x4058);
    EXPECT_EQ(d.GetShortLabelId(0x4058), 5001);
    EXPECT_EQ(d.GetLongLabelId(0x4058), 5002);
    // Names are case-sensitive: the same letters in capitals are unknown and give 0.
    EXPECT_EQ(d.GetID("ACQMGR_ACQCOUNT"), 0);
    EXPECT_EQ(d.GetName(0x4054), "");
    EXPECT_EQ(d.GetShortLabelId(0x4054), 0);
    // 0 is the answer for a known parameter without an element count; an unknown id or name gives
    // -1.
    EXPECT_EQ(d.GetIndexCount(0x4058), 0);
    EXPECT_EQ(d.GetIndexCount(d.GetID("signalPathMgr_bandwidth")), 4);
    EXPECT_EQ(d.GetIndexCount("signalPathMgr_coupling"), 4);
    EXPECT_EQ(d.GetIndexCount(0x4054), -1);
    EXPECT_EQ(d.GetIndexCount("nothing_here"), -1);
    // the PC-only settings, by name
    EXPECT_EQ(d.GetID("limitTest_SRQOnFailure"), -1);
    EXPECT_EQ(brv::kClientParamTable[1999].id, -1);
    EXPECT_EQ(d.GetID("emailMgr_wfmAttachment"), -49);
    // 48 rows after row 1999 the id is 48 lower: -1 - 48 = -49.
    EXPECT_EQ(brv::kClientParamTable[2047].id, -49);
    EXPECT_EQ(d.GetNameCount(), 1055);
    // Positions among the names are not table rows: this name is at position 0 but in row 1 of the
    // table.
    EXPECT_EQ(d.GetNameAt(0), "acqMgr_acqCount");
    EXPECT_EQ(d.GetNameAt(1054), "emailMgr_wfmAttachment");
    // the knob pseudo-names are the server's, not in this table
    EXPECT_EQ(d.GetID("mpk_top"), 0);
}

// Unknown keys from callers must not turn into entries: the maps keep their size.
TEST(ClientDictionary, UnknownLookUpsLeaveTheMapsAsTheyWere)
{
    const auto& d = clientDictionary();
    const size_t before = d.MapEntries();
    // The ids end at 0x7FF00000 + 99999 * 4 = 0x7FF61A7C, still within a 32-bit signed long.
    // ASSERT stops at the first wrong answer instead of repeating it up to 100000 times.
    for (int i = 0; i < 100000; ++i) {
        const std::string name = "unknown_" + std::to_string(i);
        ASSERT_EQ(d.GetID(name), 0);
        ASSERT_EQ(d.GetName(0x7FF00000 + i * 4), "");
        ASSERT_EQ(d.GetIndexCount(name), -1);
        ASSERT_EQ(d.GetIndexCount(static_cast<long>(0x7FF00000 + i * 4)), -1);
    }
    // A look-up through a map's operator[] would insert an empty entry on each miss and show up
    // here as growth.
    EXPECT_EQ(d.MapEntries(), before);
    EXPECT_EQ(d.GetID("unknown_7"), 0);
    EXPECT_EQ(d.GetID("acqMgr_acqCount"), 0x4058);
}

TEST(ClientParamInfo, DynamicCreationCopiesAndTypeNames)
{
    CObject* o = RUNTIME_CLASS(CParamInfo)->CreateObject();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    // The unchecked cast holds because the object was created from CParamInfo's own runtime class.
    auto* info = static_cast<CParamInfo*>(o);
    info->AddName("acqMgr_acqCount");
    info->AddIndexCount(4);
    info->AddIdValue(0x4058);
    info->AddType(22);
    CParamInfo copy(*info);
    EXPECT_EQ(std::string(copy.m_name), "acqMgr_acqCount");
    EXPECT_EQ(copy.m_indexCount, 4);
    EXPECT_EQ(copy.m_id, 0x4058);
    EXPECT_EQ(copy.m_type, 22);
    CParamInfo assigned;
    assigned = copy;
    // Self-assignment must keep the fields; an operator that cleared the name before copying it
    // would fail the checks below.
    assigned = assigned;
    EXPECT_EQ(assigned.m_id, 0x4058);
    EXPECT_EQ(std::string(assigned.m_name), "acqMgr_acqCount");
    delete o;

    // Types without a name of their own come back as their number in brackets, so 22 gives "[22]"
    // and 0 gives "[0]".
    const struct {
        long type;
        const char* text;
    } names[] = {{20, "Short/Enum"}, {21, "Long"}, {22, "[22]"}, {23, "Float"}, {24, "Double"}, {26, "String"},
                 {27, "[27]"}, {28, "EnumList"}, {29, "LongList"}, {30, "FloatList"}, {31, "[31]"}, {0, "[0]"}};
    for (const auto& n : names) {
        CParamInfo p;
        p.AddType(n.type);
        EXPECT_EQ(std::string(p.TypeName()), n.text) << n.type;
    }
}

// Overrides Error alone, so Filter stays the one inherited from CErrorTarget.
struct CountingTarget : CErrorTarget {
    int errors = 0;
    void Error(long, long, long, long, const CString&, long, const CString&) override { ++errors; }
};

TEST(ClientListeners, AnErrorTargetWithoutItsOwnFilterAcceptsEveryReport)
{
    CountingTarget t;
    CErrorTarget& base = t;
    for (long code : {0L, 1L, -1L, 105L, 0x7FFFFFFFL})
        for (long type : {0L, 2L, -1L}) {
            EXPECT_NE(base.Filter(code, type), 0);
            // the connection's rule: Error only when Filter lets the report through
            if (base.Filter(code, type)) base.Error(code, type, 0, -1, "", -1, "");
        }
    // Five codes times three types, each let through once, make 15.
    EXPECT_EQ(t.errors, 15);
}

TEST(ClientListeners, TraceRecordsNothing)
{
    {
        // The inner scope destroys both objects before the shared indent is read, so the check
        // covers construction, Indent, copying, assignment and destruction together.
        Trace t("CScopeServer::OnChange");
        t.Indent();
        Trace copy(t);
        copy = t;
    }
    EXPECT_EQ(Trace::m_indent, 0);
}

}  // namespace
