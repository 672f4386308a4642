// Engine parameters by demultiplexer mask and the dealing of segmented frames among
// demultiplexer groups.
#include <gtest/gtest.h>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_setup_records.h"

namespace {

class AcqEngParams : public ::testing::Test {
protected:
    // The tests write straight into the global set-up, so the whole record is kept and not just
    // single fields.
    void SetUp() override
    {
        saved_ = tSetup;
        savedEngine_ = use_acq_engine;
    }
    void TearDown() override
    {
        tSetup = saved_;
        use_acq_engine = savedEngine_;
        // Comes after the restore because acqEngInit takes the controlling demultiplexer from
        // tSetup.trigDemuxId[0].
        acqEngInit();
    }

    // Three groups taking frames in turn: places 0, 1, 2 are demultiplexers
    // B (index 2), C (index 3) and A (index 1).
    static void dealAmongThree()
    {
        tSetup.frameDemuxCount = 3;
        // Indexed by demultiplexer, 1 to 4, and holding its place in the turn: B first, then C, A
        // and D.
        tSetup.demuxFrameOrder[1] = 2;
        tSetup.demuxFrameOrder[2] = 0;
        tSetup.demuxFrameOrder[3] = 1;
        tSetup.demuxFrameOrder[4] = 3;
        const int16_t index[3] = {2, 3, 1};
        for (int g = 0; g < 3; ++g) {
            tSetup.trigDemuxIndex[g] = index[g];
            // The id is the index as a mask bit: B gives 2, C gives 4, A gives 1.
            tSetup.trigDemuxId[g] = 1 << (index[g] - 1);
            tSetup.frameChanDemuxIds[g][1][0] = 100 + g;
        }
        // 99 marks the map used without dealing and 100 to 102 those of the groups, so a result
        // tells which table it came from.
        tSetup.chanDemuxIds[1][0] = 99;
    }

private:
    TimebaseSetup saved_{};
    int32_t savedEngine_ = 2;
};

}  // namespace

TEST_F(AcqEngParams, ValuesAreStoredForTheDemultiplexersOfTheMask)
{
    acqEngInit();
    acqEngSetFrameSize(5, 4096);      // A and C
    // Mask 8 is bit 3, hence index 4 alone; the others keep the initial count 1.
    acqEngSetCurTotalFrameCount(8, 12);
    acqEngAcceptMetaStableAcqs(15, 1);
    // Entry 0 only fills the place below the first index; 768 is the size acqEngInit sets.
    const int32_t size[5] = {0, 4096, 768, 4096, 768};
    const int32_t cur[5] = {0, 1, 1, 1, 12};
    for (int index = 1; index <= 4; ++index) {
        EXPECT_EQ(size[index], acqEngFrameSize[index]) << index;
        EXPECT_EQ(cur[index], acqEngCurTotalFrameCount[index]) << index;
        EXPECT_EQ(1, acqEngAcceptMetaStables[index]) << index;
        EXPECT_EQ(7900, acqEngMaxTotalFrameCount[index]) << index;
    }
    EXPECT_EQ(0, acqEngFrameSize[0]);
    // A second initialization has to discard the stored values, not just fill in unset ones.
    acqEngInit();
    EXPECT_EQ(768, acqEngFrameSize[1]);
    EXPECT_EQ(0, acqEngAcceptMetaStables[2]);
    EXPECT_EQ(tSetup.trigDemuxId[0], acqEngDemuxControllingAcquisitions);
}

TEST_F(AcqEngParams, TenFramesDealtAmongThreeGroups)
{
    dealAmongThree();
    acqEngSetControllingDemux(tSetup.trigDemuxId[0], 10);
    EXPECT_EQ(2, acqEngDemuxControllingAcquisitions);   // place (10 - 1) mod 3 = 0: B
    // Ten frames over three groups are 4, 3 and 3; the result is the largest share, rounded up.
    EXPECT_EQ(4, framesInEachDemux(10));
    EXPECT_EQ(3, digHasTrigInfo(7));    // place 1: C
    // Frames count from 0: frame 7 is 7 / 3 = 2 within its group, the third one there.
    EXPECT_EQ(2, digFrameNumber(7));
    EXPECT_EQ(1, digHasTrigInfo(5));    // place 2: A
    EXPECT_EQ(1, digFrameNumber(5));
    EXPECT_EQ(1, demuxWhichAcquiresTheLastFrame(9));   // place (9 - 1) mod 3 = 2: A
    // Frame 4 has place 4 mod 3 = 1, so the map is that of group 1, marked 101.
    EXPECT_EQ(101, digMapForFrame(4, 1)[0]);
}

TEST_F(AcqEngParams, WithoutDealingEveryFrameIsOnTheTriggerDemultiplexer)
{
    dealAmongThree();
    struct Case {
        int32_t engine;
        // The last case keeps three groups, showing that the per-frame engine alone switches
        // dealing off.
        int16_t groups;
    } cases[] = {{2, 1}, {2, 0}, {1, 3}};   // one group, none, or the per-frame engine
    for (const Case& c : cases) {
        use_acq_engine = c.engine;
        tSetup.frameDemuxCount = c.groups;
        // 8 is the id of none of the three groups, so getting it back proves that the stored value
        // is returned and no place computed.
        acqEngDemuxControllingAcquisitions = 8;
        EXPECT_EQ(2, digHasTrigInfo(7));
        // The frame number passes through undivided, where dealing would have given 2.
        EXPECT_EQ(7, digFrameNumber(7));
        EXPECT_EQ(10, framesInEachDemux(10));
        EXPECT_EQ(8, demuxWhichAcquiresTheLastFrame(10));
        EXPECT_EQ(99, digMapForFrame(4, 1)[0]);
    }
}
