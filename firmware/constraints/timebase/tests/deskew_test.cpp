// The deskew knob and the trigger-position offsets: knob steps follow the point
// spacing of the record in use.
#include "constraints/pseudo_set_relative.h"
#include "timebase_fixture.h"

using namespace tbtest;

namespace {

class Deskew : public TimeBase {
protected:
    // 5 ns/div, 500 points: four pipes of 0.4 ns interleaved, a point every 100 ps.
    void SetUp() override
    {
        TimeBase::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(transaction(kTDiv, 5e-9), 0);
        ASSERT_EQ(transaction(kRLen, int32_t{500}), 0);
        HorzNode node;
        horzNode(&node, 0, static_cast<int32_t>(byte(tbRow)), static_cast<int32_t>(byte(tbNode)), kOff);
        ASSERT_EQ(node.lng, 500);
        ASSERT_FLOAT_EQ(horzSIval(node.si) / (node.ilv * node.etr), 100e-12f);
    }
};

// A deskew written as `from`, then stepped `clicks` times of `kind`, reads `to`.
struct DeskewCase {
    double from;
    DbmsSetCmdType kind;
    int32_t clicks;
    double to;
};

}  // namespace

TEST_F(Deskew, KnobStepsFollowThePointSpacing)
{
    const DeskewCase cases[] = {
        {130e-12, setRelative, 1, 200e-12},      // rounding down, then the step
        {170e-12, setRelative, 1, 200e-12},      // rounding up is the step
        {170e-12, setRelative, -1, 100e-12},
        {130e-12, setRelative, -1, 100e-12},
        {300e-12, setRelative, 2, 500e-12},      // on the grid: exactly n steps
        {300e-12, setRelative, -3, 0.0},
        {130e-12, setRelativeFine, 3, 133e-12},  // fine: 1 ps whatever the spacing
        {130e-12, setRelativeFine, -1, 129e-12},
    };
    for (const DeskewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.clicks << " kind " << c.kind);
        ASSERT_EQ(transaction(kUIdeskew, c.from, 2), 0);
        ASSERT_DOUBLE_EQ(value<double>(kDeskew, 2), c.from);
        ASSERT_EQ(transaction({step(kUIdeskew, c.clicks, c.kind, 2)}), 0);
        // The spacing comes from the single-precision interval table.
        EXPECT_NEAR(value<double>(kDeskew, 2), c.to, 1e-16);
        EXPECT_DOUBLE_EQ(value<double>(kUIdeskew, 2), value<double>(kDeskew, 2));
        EXPECT_EQ(value<double>(kDeskew, 1), 0.0);
    }
}

// A deskew stays within +-25 ns: a write beyond either end, direct or by the knob,
// ends at that end, as any bounded setting's does.
TEST_F(Deskew, WritesBeyondTheRangeStopAtItsEnds)
{
    const DeskewCase cases[] = {
        {0.5, directSet, 0, 25e-9},
        {1e-6, directSet, 0, 25e-9},
        {-1000.0, directSet, 0, -25e-9},
        {-25e-9, directSet, 0, -25e-9},
        {24.9e-9, setRelative, 3, 25e-9},     // three points of 100 ps past the end
        {-24.999e-9, setRelativeFine, -5, -25e-9},
    };
    for (const DeskewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.clicks << " kind " << c.kind);
        ASSERT_EQ(transaction(kUIdeskew, c.kind == directSet ? c.to / 2 : c.from, 0), 0);
        if (c.kind == directSet)
            ASSERT_EQ(transaction(kUIdeskew, c.from, 0), 0);
        else
            ASSERT_EQ(transaction({step(kUIdeskew, c.clicks, c.kind, 0)}), 0);
        EXPECT_NEAR(value<double>(kDeskew, 0), c.to, 1e-18);
        EXPECT_NEAR(value<double>(kUIdeskew, 0), c.to, 1e-18);
    }
}

// A pending write of a kind the knob does not take fails the write, instead of
// stopping the transaction task.
TEST_F(Deskew, UnhandledIncrementKindFailsTheWrite)
{
    double deskew[4] = {1e-9, 0, 0, 0};
    double written = 5e-9, factor = 1.0;
    int64_t block = value<int64_t>(kNodeBlock);
    uint32_t zvh = kOff;
    void* args[] = {deskew, &written, &block, &factor, &zvh};
    int32_t result = -1;
    store->pseudoFcnMgr->pendingSetType = setListIndex;
    store->pseudoFcnMgr->pendingClicks = 1;
    EXPECT_EQ(storetest::runInTask([&] { result = tposMgrUIchannelDeskewSet(5, args); }), 0);
    store->pseudoFcnMgr->pendingSetType = directSet;
    store->pseudoFcnMgr->pendingClicks = 0;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(deskew[0], 1e-9);
}

// Trigger offset = duration x position / 100 - duration.
TEST(TriggerPosition, OffsetsFollowThePosition)
{
    int32_t count = 1;
    dbmsParameterChangeNoticeType notice = {0x009E8060, -1};
    double spacing = 0, offset = 0, position = 20.0, tdiv = 1e-7, multiplier = 10.0;
    int32_t length = 1000, flag1 = 0, flag2 = 0;
    void* tpos[] = {&count, &notice, &spacing, &offset, &position, &tdiv, &length, &multiplier,
                    &flag1, &flag2};
    ASSERT_EQ(tposMgrSetMainTPos(10, tpos), 0);
    EXPECT_NEAR(offset, -0.8e-6, 1e-18);
    EXPECT_NEAR(spacing, 1e-9, 1e-21);

    double resolution = 0, unread = -1;
    offset = 0;
    void* dtpos[] = {&count, &notice, &resolution, &offset, &position, &tdiv, &unread, &unread,
                     &multiplier, &flag1, &flag2};
    ASSERT_EQ(tposMgrSetMainDTPos(11, dtpos), 0);
    EXPECT_NEAR(offset, -0.8e-6, 1e-18);
    EXPECT_EQ(resolution, 1e-12);
}
