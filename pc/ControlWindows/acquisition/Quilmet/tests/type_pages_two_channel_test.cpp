// The pattern and state pages on a two-channel model. The model is read once per
// process, so this test has a program of its own: in one with the four-channel
// tests the first model read would stay.
#include "type_pages_bench.h"

namespace {

auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("quilmet_types_2ch"));

}  // namespace

TEST_F(TypePagesTest, OnTwoChannelsThePatternAndStatePagesShowChannelsOneAndTwo)
{
    instrument("Qrs5810");
    set("trigMgr_uiMainType", ENUM_TRIGstate);
    Bench b;
    HWND page = b.right();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(::GetDlgItem(page, 411), nullptr);
    for (int id : {307, 308, 410, 411, 303}) EXPECT_FALSE(shown(page, id)) << id;
    for (int id : {302, 306, 408, 409, 321}) EXPECT_TRUE(shown(page, id)) << id;
    EXPECT_EQ(text(page, 306, "Caption"), "Ch2 (clk)");
    EXPECT_EQ(text(page, 306, "SetParamID"), "trigMgr_stateInputCh4");
    EXPECT_EQ(number(page, 306, "CaptionStyle"), 2);

    changeElsewhere("trigMgr_uiMainType", ENUM_TRIGpattern);
    page = b.right();
    ASSERT_NE(::GetDlgItem(page, 412), nullptr);
    for (int id : {307, 308, 311, 312}) EXPECT_FALSE(shown(page, id)) << id;
    for (int id : {302, 306, 309, 310, 412}) EXPECT_TRUE(shown(page, id)) << id;
    EXPECT_EQ(text(page, 306, "SetParamID"), "trigMgr_commonInputCh2");
}
