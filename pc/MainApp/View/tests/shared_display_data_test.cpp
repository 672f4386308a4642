// The display record: its binary layout as the readout manager reads it, the
// layout table on two screen sizes, and the scale caches over a fake server.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "SharedDisplayData.h"
#include "com/objbase.h"
#include "entry_points.h"
#include "fake_server.h"
#include "param_base.h"
#include "registry/registry.h"
#include "server_list.h"
#include "widget_environment.h"

namespace {

// The initialiser runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, and this pointer must not be deleted.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainview_shared"));


// One row of an expected layout. The alignment is stated apart from the size because one does not
// give the other: a layout table element is 60 bytes long but aligned to 4.
struct Field {
    const char* name;
    size_t offset;  // where the record has it
    size_t size;    // of one element
    size_t align;
    size_t count;
};

// Rounds n up to the next multiple of a, which must not be zero. AlignUp(5, 4) is 8 / 4 * 4 = 8,
// and a multiple such as AlignUp(8, 4) stays 8.
size_t AlignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }

// Walks the fields in their documented order with natural alignment.
void ExpectNaturalLayout(const std::vector<Field>& fields, size_t recordSize)
{
    // The running offset comes from the rows alone, never from the offsets being checked, so a
    // misplaced field is reported against the expected chain. Rows must therefore be in record
    // order, with none left out.
    size_t at = 0, maxAlign = 1;
    for (const Field& f : fields) {
        at = AlignUp(at, f.align);
        EXPECT_EQ(f.offset, at) << f.name;
        at += f.size * f.count;
        maxAlign = std::max(maxAlign, f.align);
    }
    // The record's size is rounded up to its strictest member alignment, as the compiler pads the
    // tail so that array elements stay aligned.
    EXPECT_EQ(recordSize, AlignUp(at, maxAlign));
}

TEST(SharedDataLayout, FieldsFollowTheDocumentedOrderWithNaturalAlignment)
{
    // A readout slot: 124 bytes of the manager's, then a string.
    const size_t slotAlign = std::max<size_t>(1, alignof(CString));
    // The inner rounding places the string after the 124 bytes, the outer one pads the slot's end.
    // With a string of 8 bytes aligned to 8, the text would sit at 128 and the slot would take 136
    // bytes.
    const size_t slotSize = AlignUp(AlignUp(124, alignof(CString)) + sizeof(CString), slotAlign);
    EXPECT_EQ(offsetof(ReadoutSlot, text), AlignUp(124, alignof(CString)));
    EXPECT_EQ(sizeof(ReadoutSlot), slotSize);

    // The opaque blocks are listed too, because they hold the later fields in place: 4 horizontal
    // positions of 4 bytes and block 1 take 16 + 176 = 192 bytes. The two 4-byte values after the
    // vertical scales together keep the horizontal scales on an 8-byte boundary.
    ExpectNaturalLayout(
        {
            {"reference positions", offsetof(SharedData, refHorzPosition), 8, 8, 4},
            {"readout slots", offsetof(SharedData, readouts), slotSize, slotAlign, 12},
            {"main view size", offsetof(SharedData, mainViewSize), 8, 8, 1},
            {"zoom horizontal positions", offsetof(SharedData, zoomHorzPos), 4, 4, 4},
            {"block 1", offsetof(SharedData, reserved1), 1, 1, 176},
            {"zoom horizontal factors", offsetof(SharedData, zoomHorzFactor), 4, 4, 4},
            {"block 2", offsetof(SharedData, reserved2), 1, 1, 176},
            {"zoom vertical factors", offsetof(SharedData, zoomVertFactor), 4, 4, 12},
            {"block 3", offsetof(SharedData, reserved3), 1, 1, 144},
            {"zoom vertical positions", offsetof(SharedData, zoomVertPos), 8, 8, 12},
            {"block 4", offsetof(SharedData, reserved4), 1, 1, 288},
            {"vertical scales", offsetof(SharedData, vertScale), 8, 8, 12},
            {"cleared value", offsetof(SharedData, cleared), 4, 4, 1},
            {"manager's value", offsetof(SharedData, reserved5), 4, 4, 1},
            {"horizontal scales", offsetof(SharedData, horzScale), 8, 8, 12},
            {"two-channel flag", offsetof(SharedData, twoChannel), 4, 4, 1},
            {"layout table", offsetof(SharedData, layouts), 60, 4, 8},
            {"display layout", offsetof(SharedData, DisplayLayout), 4, 4, 1},
        },
        sizeof(SharedData));

    ExpectNaturalLayout(
        {
            {"layout", offsetof(LayoutRecord, layout), 4, 4, 1},
            {"upper", offsetof(LayoutRecord, upper), 4, 4, 4},
            {"lower", offsetof(LayoutRecord, lower), 4, 4, 4},
            {"horizontal per division", offsetof(LayoutRecord, horzPixPerDiv), 4, 4, 1},
            {"horizontal per minor", offsetof(LayoutRecord, horzPixPerMinor), 4, 4, 1},
            {"upper per division", offsetof(LayoutRecord, upperVertPixPerDiv), 4, 4, 1},
            {"lower per division", offsetof(LayoutRecord, lowerVertPixPerDiv), 4, 4, 1},
            {"upper per minor", offsetof(LayoutRecord, upperVertPixPerMinor), 4, 4, 1},
            {"lower per minor", offsetof(LayoutRecord, lowerVertPixPerMinor), 4, 4, 1},
        },
        sizeof(LayoutRecord));
    // 4 for the layout number, 16 for each rectangle and 6 * 4 for the sizes make 60. The row for
    // the layout table above relies on this number.
    EXPECT_EQ(sizeof(LayoutRecord), 60u);
}

// Expected result for one layout on one screen size. A graticule that the layout does not have is
// given as an all-zero rectangle with 0 pixels per division.
struct LayoutCase {
    int width, height, layout;
    LayoutRect upper, lower;
    float upperPerDiv, lowerPerDiv;
};

// Worked by hand from L = 23 sx, T = 14 sy, GW = 501 sx, H4 = 400 sy, H2 = 200 sy.
const LayoutCase kLayouts[] = {
    {640, 480, 0, {23, 14, 525, 415}, {0, 0, 0, 0}, 50, 0},
    {640, 480, 1, {23, 14, 525, 215}, {0, 0, 0, 0}, 25, 0},
    {640, 480, 2, {23, 14, 525, 215}, {23, 218, 525, 419}, 25, 25},
    {640, 480, 3, {23, 14, 525, 115}, {23, 116, 525, 217}, 12.5f, 12.5f},
    {640, 480, 4, {23, 14, 525, 95}, {23, 98, 525, 419}, 10, 40},
    {640, 480, 5, {23, 14, 525, 55}, {23, 56, 525, 217}, 5, 20},
    {640, 480, 6, {0, 0, 0, 0}, {23, 14, 525, 415}, 0, 50},
    {640, 480, 7, {0, 0, 0, 0}, {23, 14, 525, 215}, 0, 25},
    {1024, 768, 0, {36, 22, 838, 663}, {0, 0, 0, 0}, 80, 0},
    {1024, 768, 2, {36, 22, 838, 343}, {36, 346, 838, 667}, 40, 40},
    {1024, 768, 4, {36, 22, 838, 151}, {36, 154, 838, 667}, 16, 64},
    {1024, 768, 7, {0, 0, 0, 0}, {36, 22, 838, 343}, 0, 40},
};

// Compares edge by edge so that a failure names the edge, and what names the screen width, layout
// and graticule.
void ExpectRect(const LayoutRect& got, const LayoutRect& want, const std::string& what)
{
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

// Right and bottom edges lie one past the scaled size: at 640 x 480, 23 + 501 + 1 = 525 and 14 +
// 400 + 1 = 415. There are 8 vertical divisions, so a height of 400 gives 50 pixels each, and 5
// minor steps to a division.
TEST(LayoutTable, GraticulesAndDivisionSizesOfEachLayout)
{
    for (const LayoutCase& c : kLayouts) {
        SharedData d{};
        // Scales are relative to 640 x 480, so 1024 x 768 gives 1.6 both ways. Each call fills the
        // table in a fresh record, and only the case's own layout is then looked at.
        shareddisplay::BuildLayoutTable(d, c.width / 640.0, c.height / 480.0);
        const LayoutRecord& r = d.layouts[c.layout];
        const std::string what = std::to_string(c.width) + " layout " + std::to_string(c.layout);
        EXPECT_EQ(r.layout, c.layout) << what;
        ExpectRect(r.upper, c.upper, what + " upper");
        ExpectRect(r.lower, c.lower, what + " lower");
        // The width is cut to whole pixels before it is divided: 501 * 1.6 = 801.6 becomes 801, so
        // a division is 80.1 pixels wide and not 80.16.
        const float gw = c.width == 640 ? 501 : 801;
        EXPECT_FLOAT_EQ(r.horzPixPerDiv, gw / 10) << what;
        EXPECT_FLOAT_EQ(r.horzPixPerMinor, gw / 50) << what;
        EXPECT_FLOAT_EQ(r.upperVertPixPerDiv, c.upperPerDiv) << what;
        EXPECT_FLOAT_EQ(r.lowerVertPixPerDiv, c.lowerPerDiv) << what;
        EXPECT_FLOAT_EQ(r.upperVertPixPerMinor, c.upperPerDiv / 5) << what;
        EXPECT_FLOAT_EQ(r.lowerVertPixPerMinor, c.lowerPerDiv / 5) << what;
    }
}

// The bindings are reached by name through shareddisplay and not through the fixture, yet they
// write into its record d. They must be released before d goes away with the fixture.
class ScaleCaches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is a single instance shared by the tests, so it is emptied before the server
        // is opened and no value served by an earlier test can be read.
        fakeisdb::Table::instance().reset();
        ScopeServerInit();
        // Marks every cached entry so that one the build must not read stays visible.
        for (double& v : d.vertScale) v = kUntouched;
        for (double& v : d.horzScale) v = kUntouched;
        for (double& v : d.zoomVertPos) v = kUntouched;
        for (double& v : d.refHorzPosition) v = kUntouched;
        for (float& v : d.zoomVertFactor) v = kUntouched;
    }
    void TearDown() override
    {
        // Bindings go first, while the server is still open. One test has already released them by
        // this point, so a second release must be harmless.
        shareddisplay::ReleaseScales();
        ScopeServerClose();
    }
    static fakeisdb::Table& server() { return fakeisdb::Table::instance(); }
    // Every element of name (a scalar's too) holds v.
    static void serve(const char* name, double v, bool whole = false)
    {
        // Index -1 addresses a scalar. The elements are filled for all waveform slots even where a
        // parameter is read for only four, so the same helper serves every name.
        server().setReal(name, -1, v);
        for (long i = 0; i < kWaveformSlots; ++i)
            if (whole)
                server().setLong(name, i, static_cast<long>(v));
            else
                server().setReal(name, i, v);
    }
    // The instrument changes one element and says so.
    static void change(const char* name, double v, long index, bool whole = false)
    {
        // whole picks the stored type, since the horizontal zoom scale is served as an integer and
        // the other parameters as reals.
        if (whole)
            server().setLong(name, index, static_cast<long>(v));
        else
            server().setReal(name, index, v);
        // The value is stored before the notification so that a handler reading the table finds
        // the new one. Pumping the messages lets the change arrive before the caller checks the
        // cache.
        server().notify(name, index);
        pumpMessages();
    }
    // The same change with knob-assignment fields in the notification.
    static void changeWithFields(const char* name, double v, long index, long fields)
    {
        // The new value is already in the table when the binding is called directly, without the
        // server's notify. If the cache then keeps its old value, only the fields can be the
        // reason.
        server().setReal(name, index, v);
        CParamBase* p = shareddisplay::Binding(name);
        ASSERT_NE(p, nullptr) << name;
        p->Notify(fields, p->GetID(), index, nullptr);
    }
    static void serveAll()
    {
        serve("zoomMgr_horzScale", 5, true);
        serve("zoomMgr_vertScale", 2.5);
        serve("zoomMgr_horzPos", 40.5);
        serve("zoomMgr_vertPos", 0.25);
        serve("horzCmdr_mainTimePerDiv", 1e-6);
        serve("signalPathMgr_gain", 0.5);
        serve("mathMgr_vertScale", 2);
        serve("refMgr_vertScale", 3);
        serve("mathMgr_horzTDiv", 2e-6);
        serve("refMgr_horzTDiv", 3e-6);
        serve("acqMgr_mainViewSize", 1e-5);
        serve("refMgr_horzPosition", 60);
    }

    // No test serves a negative value, so -7 cannot be mistaken for one that was read. It is exact
    // in both float and double, which lets the tests compare it with ==.
    static constexpr double kUntouched = -7;
    SharedData d{};
};

TEST_F(ScaleCaches, FourChannelBuildReadsEveryEntry)
{
    serveAll();
    shareddisplay::BindScales(d, false);
    EXPECT_EQ(d.twoChannel, 0);
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(d.zoomHorzFactor[z], 5) << z;
        EXPECT_FLOAT_EQ(d.zoomHorzPos[z], 40.5f) << z;
        EXPECT_DOUBLE_EQ(d.refHorzPosition[z], 60) << z;
    }
    // Slots come in groups of four: channels, then math, then references. Slot 5 has 5 / 4 = 1 and
    // so expects the math values, 2 and 2e-6.
    const double vert[3] = {0.5, 2, 3}, horz[3] = {1e-6, 2e-6, 3e-6};
    for (int slot = 0; slot < kWaveformSlots; ++slot) {
        EXPECT_FLOAT_EQ(d.zoomVertFactor[slot], 2.5f) << slot;
        EXPECT_DOUBLE_EQ(d.zoomVertPos[slot], 0.25) << slot;
        EXPECT_DOUBLE_EQ(d.vertScale[slot], vert[slot / 4]) << slot;
        EXPECT_DOUBLE_EQ(d.horzScale[slot], horz[slot / 4]) << slot;
    }
    EXPECT_DOUBLE_EQ(d.mainViewSize, 1e-5);
}

TEST_F(ScaleCaches, TwoChannelBuildLeavesTheMissingEntriesAndLaterChangesFillThem)
{
    serveAll();
    shareddisplay::BindScales(d, true);
    EXPECT_EQ(d.twoChannel, 1);
    for (int slot = 0; slot < kWaveformSlots; ++slot) {
        // Only the first two of each group of four are read: slots 0, 1, 4, 5, 8 and 9. The others
        // must still hold the mark.
        const bool read = slot % 4 < 2;
        EXPECT_EQ(d.vertScale[slot] != kUntouched, read) << slot;
        EXPECT_EQ(d.horzScale[slot] != kUntouched, read) << slot;
        EXPECT_EQ(d.zoomVertPos[slot] != kUntouched, read) << slot;
    }
    EXPECT_EQ(d.refHorzPosition[2], kUntouched);

    // A change of the main time base fills all four channel entries.
    change("horzCmdr_mainTimePerDiv", 4e-3, -1);
    // The main time base is one scalar for all channels, so entries 2 and 3, skipped by the build,
    // are filled as well. Slot 4 belongs to math and keeps its own time base.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(d.horzScale[i], 4e-3) << i;
    EXPECT_DOUBLE_EQ(d.horzScale[4], 2e-6);

    // One element changes only its own entry.
    change("signalPathMgr_gain", 0.125, 3);
    EXPECT_DOUBLE_EQ(d.vertScale[3], 0.125);
    EXPECT_EQ(d.vertScale[2], kUntouched);
    change("refMgr_vertScale", 7, 2);
    // An element's slot is its index plus the start of its group: reference 2 lands in 8 + 2 = 10,
    // and math 3 below in 4 + 3 = 7. The zoom vertical position is indexed by slot directly.
    EXPECT_DOUBLE_EQ(d.vertScale[10], 7);
    EXPECT_EQ(d.vertScale[11], kUntouched);
    change("mathMgr_horzTDiv", 9e-3, 3);
    EXPECT_DOUBLE_EQ(d.horzScale[7], 9e-3);
    change("zoomMgr_vertPos", 0.75, 11);
    EXPECT_DOUBLE_EQ(d.zoomVertPos[11], 0.75);
    change("refMgr_horzPosition", 10, 3);
    EXPECT_DOUBLE_EQ(d.refHorzPosition[3], 10);
    change("zoomMgr_horzScale", 20, 1, true);
    EXPECT_EQ(d.zoomHorzFactor[1], 20);
    EXPECT_EQ(d.zoomHorzFactor[0], 5);
}

TEST_F(ScaleCaches, AKnobAssignmentChangeLeavesTheCacheAlone)
{
    serveAll();
    shareddisplay::BindScales(d, false);
    // Each bit is tried alone beside 0x1, for example 0x8001, so every one of the four must by
    // itself keep the cache from being refreshed, for a scalar and for an element.
    for (long knobBit : {0x8000L, 0x10000L, 0x20000L, 0x40000L}) {
        changeWithFields("horzCmdr_mainTimePerDiv", 5e-3, -1, 0x1 | knobBit);
        EXPECT_DOUBLE_EQ(d.horzScale[0], 1e-6) << std::hex << knobBit;
        changeWithFields("zoomMgr_vertScale", 8, 2, 0x1 | knobBit);
        EXPECT_FLOAT_EQ(d.zoomVertFactor[2], 2.5f) << std::hex << knobBit;
    }
    // The same value with 0x1 alone does get through, which shows that the knob bits held it back
    // before.
    changeWithFields("zoomMgr_vertScale", 8, 2, 0x1);
    EXPECT_FLOAT_EQ(d.zoomVertFactor[2], 8);
    // The table has held 5e-3 for the time base since the loop, but a notification refreshes only
    // its own parameter, so the cached 1e-6 stays.
    EXPECT_DOUBLE_EQ(d.horzScale[0], 1e-6);
}

TEST_F(ScaleCaches, ReleasedBindingsAreEmptied)
{
    // Nothing has been served here: the bindings must exist even when the table holds no values
    // for them.
    shareddisplay::BindScales(d, false);
    for (const char* name : {"zoomMgr_horzScale", "refMgr_horzTDiv", "acqMgr_mainViewSize", "refMgr_horzPosition"})
        EXPECT_NE(shareddisplay::Binding(name), nullptr) << name;
    // After the release a lookup must give null and not a stale pointer, as changeWithFields
    // relies on that check before it calls the binding.
    shareddisplay::ReleaseScales();
    for (const char* name : {"zoomMgr_horzScale", "refMgr_horzTDiv", "acqMgr_mainViewSize", "refMgr_horzPosition"})
        EXPECT_EQ(shareddisplay::Binding(name), nullptr) << name;
}

}  // namespace
