// The knob-following parameter object and screen-object picking against a
// server in this process; the measurement status texts.
#include <gtest/gtest.h>

// First: the server's interface is declared before the platform's GDI renames GetObject.
#include "server_fake.h"

#include <string>
#include <vector>

#include "client_dictionary.h"
#include "fresh_environment.h"
#include "mpk_param.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

// The dynamic initializer of this variable registers the environment, which happens before the
// tests are run. The framework then owns the object, so nothing here deletes it, and the variable
// exists to give the call a place at namespace scope.
const auto* environment = ::testing::AddGlobalTestEnvironment(new FreshEnvironment("brvknob"));

// The value type sits in bits 2 to 6 of an id: 0x158054 >> 2 is 0x56015, and its low five bits are
// 0x15, which is 21. That is the type the tests expect GetType to return for this id.
constexpr long kAddress = 0x158054;   // gpibMgr_address: a scalar long

// The first dictionary parameter of the value type, scalar or array.
long firstOfType(long type, bool array)
{
    // Rows without a positive id are passed over. The type is taken from the id itself, as (id >>
    // 2) & 0x1F, and a row with a positive element count is an array.
    for (const brv::ClientParamRow& r : brv::kClientParamTable)
        if (r.id > 0 && ((r.id >> 2) & 0x1F) == type && (r.elements > 0) == array) return r.id;
    // No row of that type and shape gives 0, which is also the id of an unassigned knob, so a
    // table of cases built on this function should check for it before use.
    return 0;
}

// A knob's set id, set index, get id and get index as the fake keeps them.
std::vector<LONG> pairs(long setId, long setIndex, long getId, long getIndex)
{
    // The casts are explicit because a braced list refuses a narrowing conversion, which this is
    // wherever long is wider than the 32-bit LONG.
    return {static_cast<LONG>(setId), static_cast<LONG>(setIndex), static_cast<LONG>(getId),
            static_cast<LONG>(getIndex)};
}

std::string nameOf(long id) { return brv::clientDictionary().GetName(id); }

class Knobs : public ::testing::Test {
protected:
    // The connection must exist before it can be handed the fake. Knob 1 starts with both of its
    // pairs on kAddress. Knob 2 starts with id 0 in both pairs, which means it is assigned
    // nothing. A null connection fails the assertion, and the framework then skips the test body.
    void SetUp() override
    {
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        ASSERT_NE(local, nullptr);
        local->Initialize(&fake);
        fake.redirections[1] = pairs(kAddress, -1, kAddress, -1);
        fake.redirections[2] = pairs(0, -1, 0, -1);
    }
    // Runs before the fixture's members are destroyed, so the connections are closed while the
    // fake they were given still exists.
    void TearDown() override { ScopeServerClose(); }
    // The index of the first call starting with prefix, or -1.
    long callAt(const std::string& prefix) const
    {
        // rfind with position 0 can match at the start of the string and nowhere else. The
        // comparison is on text, so a prefix ending in "0x1" also matches a call whose id merely
        // begins that way, such as 0x158054.
        for (size_t i = 0; i < fake.calls.size(); ++i)
            if (fake.calls[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1;
    }

    FakeServer fake;
    CScopeServer* local = nullptr;
};

TEST_F(Knobs, ConnectTakesNameAndTypeOfTheAssignedSettingAndRegistersInItsOrder)
{
    const long text = firstOfType(26, false);
    // With no read id, the write id has to supply the knob's name and type. A text setting is used
    // so that the lower knob's type, 26, differs from the upper knob's 21.
    fake.redirections[2] = pairs(text, -1, 0, -1);   // only a write pair: its name and type
    CMPKParam top, bottom;
    ASSERT_EQ(top.ConnectTop(CString("")), 0);
    EXPECT_EQ(top.GetID(), 1);
    EXPECT_EQ(std::string(top.GetName()), "gpibMgr_address");
    EXPECT_EQ(top.GetType(-1), 21);
    EXPECT_EQ(top.GetAccess(), 3);
    // the upper knob reads its assignment first, then registers
    ASSERT_GE(callAt("AddISDBParamNotification 0 0x1"), 0);
    EXPECT_LT(callAt("GetRedirectionEx 0x1"), callAt("AddISDBParamNotification 0 0x1"));

    ASSERT_EQ(bottom.ConnectBottom(CString("")), 0);
    EXPECT_EQ(bottom.GetID(), 2);
    EXPECT_EQ(std::string(bottom.GetName()), nameOf(text));
    EXPECT_EQ(bottom.GetType(-1), 26);
    // the lower knob registers first
    ASSERT_GE(callAt("GetRedirectionEx 0x2"), 0);
    EXPECT_LT(callAt("AddISDBParamNotification 0 0x2"), callAt("GetRedirectionEx 0x2"));

    // The outputs start at 9, a value the assignment does not contain, so each of them is seen to
    // be written.
    long w = 9, wi = 9, r = 9, ri = 9;
    bottom.GetRedirection(w, wi, r, ri);
    EXPECT_EQ((std::vector<long>{w, wi, r, ri}), (std::vector<long>{text, -1, 0, -1}));
    // a server that cannot answer: an unassigned knob
    fake.redirections.erase(2);
    bottom.UpdateInfo();
    EXPECT_EQ(std::string(bottom.GetName()), "");
    EXPECT_EQ(bottom.GetType(-1), 0);
    EXPECT_EQ(bottom.SetValue(CString("1"), -1), -1);

    CMPKParam unbound;
    // An object that was never connected must leave the caller's variables as they were, hence the
    // starting value 5 in all four.
    w = wi = r = ri = 5;
    unbound.GetRedirection(w, wi, r, ri);
    EXPECT_EQ((std::vector<long>{w, wi, r, ri}), (std::vector<long>{5, 5, 5, 5}));
    top.Disconnect();
    bottom.Disconnect();
}

TEST_F(Knobs, OnlyItsOwnKnobsAssignAndDeassignChangeTheObject)
{
    // The second setting is a double, type 24, so a switch from kAddress shows in both the name
    // and the type.
    const long other = firstOfType(24, false);
    // Knob 1 answers to 0x8000 (assigned) and 0x20000 (deassigned), knob 2 to 0x10000 and 0x40000.
    // The other knob's bits must change nothing. In the table "other" is a marker for a name that
    // is looked up at run time, and an empty text means the knob lost its assignment.
    struct Case {
        long knob;
        long mask;
        const char* after;   // name after the notification; the knob was on gpibMgr_address, then moved to other
    } cases[] = {
        {1, 0x10000, "gpibMgr_address"}, {1, 0x40000, "gpibMgr_address"}, {1, 0x8000, "other"}, {1, 0x20000, ""},
        {2, 0x8000, "gpibMgr_address"},  {2, 0x20000, "gpibMgr_address"}, {2, 0x10000, "other"}, {2, 0x40000, ""},
    };
    for (const Case& c : cases) {
        // Both knobs go back to kAddress for each case, because the case before has moved one of
        // them.
        fake.redirections[1] = fake.redirections[2] = pairs(kAddress, -1, kAddress, -1);
        CMPKParam knob;
        ASSERT_EQ(c.knob == 1 ? knob.ConnectTop(CString("")) : knob.ConnectBottom(CString("")), 0);
        ASSERT_EQ(std::string(knob.GetName()), "gpibMgr_address");
        // The fake's assignment moves after the connect, so the object can learn of it from the
        // notification alone. On a deassign the name must become empty even though the fake would
        // now answer with the second setting.
        fake.redirections[c.knob] = pairs(other, -1, other, -1);
        knob.Notify(c.mask, c.knob, -1, nullptr);
        const std::string expected = std::string(c.after) == "other" ? nameOf(other) : c.after;
        EXPECT_EQ(std::string(knob.GetName()), expected) << c.knob << " " << std::hex << c.mask;
        const long type = expected.empty() ? 0 : expected == "gpibMgr_address" ? 21 : 24;
        EXPECT_EQ(knob.GetType(-1), type) << c.knob << " " << std::hex << c.mask;
        if (expected.empty()) {
            // A knob without an assignment must refuse the write by itself, so the list of server
            // calls may not grow.
            const size_t before = fake.calls.size();
            EXPECT_EQ(knob.SetValue(CString("1"), -1), -1);
            EXPECT_EQ(fake.calls.size(), before);
        }
        knob.Disconnect();
    }
}

TEST_F(Knobs, TextGoesToTheWritePairInTheAssignedType)
{
    // An array is needed for the row with write index 2, which shows that the element number of
    // the write pair reaches the server.
    const long longArray = firstOfType(21, true);
    // Text is parsed as a number with an optional prefix and then cut toward zero for integer
    // types: "2.7" gives 2, "-2.7" gives -2, "1.5m" gives 0.0015 and "2k" gives 2000. The parse
    // also guards text settings: "12" is sent as the string itself, while "text" is refused. Type
    // 22 takes no text at all.
    struct Case {
        long id;
        long writeIndex;
        const char* text;
        int result;
        VARTYPE vt;   // of the variant sent (VT_EMPTY: nothing sent)
        double number;
    } cases[] = {
        {longArray, 2, "2.7", 0, VT_I4, 2},
        {kAddress, -1, "-2.7", 0, VT_I4, -2},
        {firstOfType(20, false), -1, "3.9", 0, VT_I2, 3},
        {firstOfType(23, false), -1, "1.5m", 0, VT_R4, 0.0015f},
        {firstOfType(24, false), -1, "2k", 0, VT_R8, 2000},
        {firstOfType(28, false), -1, "4", 0, VT_I4, 4},
        {firstOfType(22, false), -1, "5", -1, VT_EMPTY, 0},
        {kAddress, -1, "volts", -1, VT_EMPTY, 0},
        {firstOfType(26, false), -1, "12", 0, VT_BSTR, 0},
        {firstOfType(26, false), -1, "text", -1, VT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.id, 0);
        fake.redirections[1] = pairs(c.id, c.writeIndex, kAddress, -1);
        CMPKParam knob;
        ASSERT_EQ(knob.ConnectTop(CString("")), 0);
        // the read id names the knob; the write pair receives the value
        fake.redirections[1] = pairs(c.id, c.writeIndex, 0, -1);
        // Reads the assignment again. With the read id now 0, the type comes from the write id.
        // Without this step the knob would keep the long type of kAddress from the connect, and
        // the rows for other types would be converted as longs.
        knob.UpdateInfo();
        const size_t before = fake.count("SetISDBParamValue");
        // The index argument 0 is not the one sent. The recorded call must carry the write pair's
        // own index, 2 for the array and -1 for the scalars.
        EXPECT_EQ(knob.SetValue(CString(c.text), 0), c.result) << c.text;
        if (c.vt == VT_EMPTY) {
            EXPECT_EQ(fake.count("SetISDBParamValue"), before) << c.text;
        } else {
            ASSERT_EQ(fake.count("SetISDBParamValue"), before + 1) << c.text;
            // Comparing with the last call also shows that nothing follows the write. For the
            // first row the text ends in " 2 vt 3", since VT_I4 is 3.
            EXPECT_EQ(fake.calls.back(), "SetISDBParamValue " + FakeServer::hex(c.id) + " " +
                                             std::to_string(c.writeIndex) + " vt " + std::to_string(c.vt));
            const VARIANT& v = fake.lastValue;
            if (c.vt == VT_I4) {
                EXPECT_EQ(v.lVal, static_cast<LONG>(c.number));
            }
            if (c.vt == VT_I2) {
                EXPECT_EQ(v.iVal, static_cast<SHORT>(c.number));
            }
            if (c.vt == VT_R4) {
                // The table stores a double, so the expected value is narrowed to float first and
                // compared with a tolerance of a few units in the last place.
                EXPECT_FLOAT_EQ(v.fltVal, static_cast<float>(c.number));
            }
            if (c.vt == VT_R8) {
                EXPECT_DOUBLE_EQ(v.dblVal, c.number);
            }
            if (c.vt == VT_BSTR) {
                EXPECT_EQ(win32::ansiFromBstr(v.bstrVal), c.text);
            }
        }
        knob.Disconnect();
    }
}

TEST_F(Knobs, VariantsAreConvertedByTheirOwnKindThenByTheAssignedType)
{
    const long text = firstOfType(26, false), real = firstOfType(24, false);
    // Binds a new knob with both pairs on the id, sends the variant, and checks that exactly one
    // write went out on success and none on refusal. The lambda returns a value, so it uses
    // EXPECT: a fatal assertion needs a function returning void.
    auto sent = [&](long id, const VARIANT& in) {
        fake.redirections[1] = pairs(id, -1, id, -1);
        CMPKParam knob;
        EXPECT_EQ(knob.ConnectTop(CString("")), 0);
        const size_t before = fake.count("SetISDBParamValue");
        const int r = knob.SetValue(in, 5);
        EXPECT_EQ(fake.count("SetISDBParamValue"), before + (r == 0 ? 1 : 0));
        knob.Disconnect();
        return r;
    };
    VARIANT seven{};
    seven.vt = VT_I4;
    seven.lVal = 7;
    ASSERT_EQ(sent(text, seven), 0);
    ASSERT_EQ(fake.lastValue.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(fake.lastValue.bstrVal), "7");

    // The same number takes two paths. A text setting gets its engineering form, 0.25 as 250
    // milli, and a long setting gets it cut toward zero, which is 0.
    VARIANT quarter{};
    quarter.vt = VT_R8;
    quarter.dblVal = 0.25;
    ASSERT_EQ(sent(text, quarter), 0);
    EXPECT_EQ(win32::ansiFromBstr(fake.lastValue.bstrVal), "250.0m");
    ASSERT_EQ(sent(kAddress, quarter), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_I4);
    EXPECT_EQ(fake.lastValue.lVal, 0);

    // A string without a number is 0 for a numeric setting, not a failure.
    VARIANT word{};
    word.vt = VT_BSTR;
    word.bstrVal = win32::bstrFromAnsi("abc");
    ASSERT_EQ(sent(real, word), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_R8);
    EXPECT_EQ(fake.lastValue.dblVal, 0.0);
    VariantClear(&word);
    // VariantClear has freed the string and set the type to VT_EMPTY, so the type must be set
    // again along with the new string.
    word.vt = VT_BSTR;
    word.bstrVal = win32::bstrFromAnsi("3.5k");
    ASSERT_EQ(sent(kAddress, word), 0);
    EXPECT_EQ(fake.lastValue.lVal, 3500);
    VariantClear(&word);

    // Another kind of variant is sent as an empty one; a 64-bit setting takes nothing.
    VARIANT flag{};
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    ASSERT_EQ(sent(kAddress, flag), 0);
    EXPECT_EQ(fake.lastValue.vt, VT_EMPTY);
    EXPECT_EQ(sent(firstOfType(22, false), seven), -1);
}

// ---- picking ------------------------------------------------------------------------------

TEST_F(Knobs, PickReadsTheOutlineAndTheOutputsInEachOperationsOrder)
{
    // The outline arrives as a flat list of x and y in turn, so eight integers make four points:
    // (1,2), (3,4), (5,6) and (7,8).
    fake.outline = {1, 2, 3, 4, 5, 6, 7, 8};
    CArray<CPoint, CPoint> outline;
    // A leftover point from an earlier pick. The size of 4 checked below, not 5, shows that the
    // array is replaced and not appended to.
    outline.Add(CPoint(99, 99));
    CRect bounds(0, 0, 0, 0);
    long rate = 0, direction = 0, set1 = 0, get1 = 0, set2 = 0, get2 = 0, index = 0;
    // The assign argument goes both ways: the 5 must appear in the recorded call, and the fake's
    // answer, 1, must come back in the same variable.
    int assign = 5;
    ASSERT_EQ(local->GetObjectEx(CPoint(33, -44), outline, bounds, rate, direction, assign, set1, get1, set2, get2,
                                 index),
              1);
    EXPECT_EQ(fake.calls.back(), "GetObjectEx 33 -44 assign 5");
    ASSERT_EQ(outline.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline[i].x, 2 * i + 1);
        EXPECT_EQ(outline[i].y, 2 * i + 2);
    }
    EXPECT_EQ((std::vector<long>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<long>{10, 20, 110, 220}));
    EXPECT_EQ(rate, 50);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(assign, 1);
    EXPECT_EQ((std::vector<long>{set1, get1, set2, get2, index}),
              (std::vector<long>{0x158054, 0x158058, 0x15805C, 0x158060, 7}));

    // GetObjectA names the direction before the rate.
    fake.outline = {-5, 6};
    // A pick that finds nothing is still a call that succeeded. The result is 0, yet the outline
    // and the two numbers are filled in, unlike after a failed call.
    fake.pickResult = 0;
    long first = 0, second = 0;
    EXPECT_EQ(local->GetObjectA(CPoint(1, 2), outline, bounds, first, second), 0);
    EXPECT_EQ(fake.calls.back(), "GetObject 1 2");
    EXPECT_EQ(first, -1);    // direction
    EXPECT_EQ(second, 50);   // update rate
    ASSERT_EQ(outline.GetSize(), 1);
    EXPECT_EQ(outline[0].x, -5);
    EXPECT_EQ(outline[0].y, 6);
}

// Points are made from whole pairs. Five integers give (1,2) and (3,4), and the 5 is dropped. A
// single integer gives an empty outline, which also removes the two points left from the first
// call.
TEST_F(Knobs, AnOddOutlineDropsItsLoneLastInteger)
{
    fake.outline = {1, 2, 3, 4, 5};
    CArray<CPoint, CPoint> outline;
    CRect bounds;
    long direction = 0, rate = 0;
    ASSERT_EQ(local->GetObjectA(CPoint(0, 0), outline, bounds, direction, rate), 1);
    ASSERT_EQ(outline.GetSize(), 2);
    EXPECT_EQ(outline[1].x, 3);
    EXPECT_EQ(outline[1].y, 4);
    fake.outline = {9};
    ASSERT_EQ(local->GetObjectA(CPoint(0, 0), outline, bounds, direction, rate), 1);
    EXPECT_EQ(outline.GetSize(), 0);
}

TEST_F(Knobs, WithTheLinkDownOrAFailedCallNothingIsWritten)
{
    fake.outline = {1, 2, 3, 4};
    // The pass with the link down must come first. The fake's calls add up over both passes, so
    // the counts are 0 after the first and 1 after the second.
    for (bool linkDown : {true, false}) {
        fake.linkUp = !linkDown;
        // With the link down the fake would answer S_OK, so that in this pass the link alone can
        // be what stops the call.
        fake.pickHr = linkDown ? S_OK : E_FAIL;
        CArray<CPoint, CPoint> outline;
        outline.Add(CPoint(7, 8));
        CRect bounds(1, 2, 3, 4);
        // Each variable starts with its own number, so an output that was cleared, written or
        // swapped with another would show in the comparison.
        long rate = 11, direction = 12, set1 = 13, get1 = 14, set2 = 15, get2 = 16, index = 17;
        int assign = 18;
        EXPECT_EQ(local->GetObjectEx(CPoint(5, 5), outline, bounds, rate, direction, assign, set1, get1, set2, get2,
                                     index),
                  0);
        ASSERT_EQ(outline.GetSize(), 1);
        EXPECT_EQ(outline[0].x, 7);
        EXPECT_EQ((std::vector<long>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
                  (std::vector<long>{1, 2, 3, 4}));
        EXPECT_EQ((std::vector<long>{rate, direction, assign, set1, get1, set2, get2, index}),
                  (std::vector<long>{11, 12, 18, 13, 14, 15, 16, 17}));
        EXPECT_EQ(fake.count("GetObjectEx"), linkDown ? 0u : 1u);
        // the other three: nothing sent with the link down, failures dropped
        local->SetObject(CPoint(3, 4));
        local->AreaSelect(CRect(1, 2, 3, 4), 20);
        local->ReleaseObject();
        EXPECT_EQ(fake.count("SetObject 3 4"), linkDown ? 0u : 1u);
        EXPECT_EQ(fake.count("AreaSelect 1 2 3 4 20"), linkDown ? 0u : 1u);
        EXPECT_EQ(fake.count("ReleaseObject"), linkDown ? 0u : 1u);
    }
}

TEST(MeasureMessages, TextsByCodeFromTheLibrarysTable)
{
    // Built directly, with neither the library's start-up nor a server behind it: the texts come
    // from a table and need no connection.
    CScopeServer s(CString("nowhere"));
    // The line breaks belong to the texts. Codes 27 and 29 differ by a single space before the
    // break, and that space must stay.
    struct Case {
        short code;
        const char* text;
    } cases[] = {
        {0, "Not yet\r\ncomputed"},       {1, "Valid"},
        {13, "Clipping\r\npos\r\nneg"},   {27, "Wfm does not\r\ncross ref"},
        {29, "Wfm does not \r\ncross ref"}, {42, "Clipping\r\npos/neg"},
        {43, "High Ref <\r\nLow Ref"},    {44, ""},
        {-1, ""},                          {0x7FFF, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(s.GetMeasureMessage(c.code)), c.text) << c.code;
    // The table above samples the codes. The count covers the rest: from -100 to 199 exactly 44
    // codes have a text, so an added or lost entry is noticed.
    int known = 0;
    for (short code = -100; code < 200; ++code)
        if (!s.GetMeasureMessage(code).IsEmpty()) ++known;
    EXPECT_EQ(known, 44);
}

}  // namespace
