// The DSP port protocol word by word on the simulated demultiplexers: register
// writes to the broadcast instance or each selected demux in turn, the R1 bank
// through its pointer, byte access inside memory words, the named programs and the
// self-test program as they land, identifier 0 refused, a DSP that does not answer.
#include "digitizer/dsp_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acqboard_registers.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_dumps.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"
#include "vxsim.h"

namespace {

using Stores = std::vector<DemuxDspSimStore>;
// Word numbers within one demux instance, as the simulator records them with each store.
constexpr int kCtrl = 0x10;
constexpr int kPort = 0x11;

// The port words one instance received, in order.
std::vector<int> portWords(const Stores& stores, int instance)
{
    // Stores to other words and other instances drop out, which leaves the protocol sequence as
    // one DSP saw it.
    std::vector<int> words;
    for (const DemuxDspSimStore& s : stores)
        if (s.instance == instance && s.word == kPort)
            words.push_back(s.value);
    return words;
}

// Each test starts with reset DSPs and an empty store record. Three numberings meet here: the DSP
// calls take a mask (1, 2, 4, 8), the recorded stores carry an instance (1 to 4, 0 for broadcast),
// and the simulator's accessors take an index (0 to 3). Mask 4 is therefore instance 3 and index
// 2.
class DspAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardRegistersInstall();
        demuxDspSimInstall();
        demuxDspSimReset();
        // pdWait is a global that outlives the test, so TearDown sets it to 5 again.
        pdWait = 0;
        // Recording starts last, so that the set-up's own stores stay out of the record.
        demuxDspSimRecordStores(true);
    }
    void TearDown() override
    {
        demuxDspSimReset();
        pdWait = 5;
    }
};

TEST_F(DspAccess, RegisterWritesGoOnceToTheBroadcastInstanceOrToEachSelectedDemuxInTurn)
{
    // The first word carries the register in its high byte and value bits 16 to 23 in its low
    // byte, 0x1800 | 0x12; the second is the low half, 0x3456. Mask 15 needs one store per word,
    // at instance 0.
    dspRegSet(15, 0x1800, 0x123456);
    EXPECT_EQ((Stores{{0, kPort, 0x1812}, {0, kPort, 0x3456}}), demuxDspSimStores());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0x123456u, demuxDspSimRegister(k, 0x18)) << k;

    // Calling this again empties the record: the list expected below holds nothing of the first
    // write.
    demuxDspSimRecordStores(true);
    dspRegSet(5, 0x1900, 2);
    EXPECT_EQ((Stores{{1, kPort, 0x1900}, {3, kPort, 0x1900}, {1, kPort, 0x0002}, {3, kPort, 0x0002}}),
              demuxDspSimStores())
        << "each word goes to demux 1, then 3";
    EXPECT_EQ(2u, demuxDspSimRegister(2, 0x19));
    EXPECT_EQ(0u, demuxDspSimRegister(1, 0x19));

    // Reads: the register word with bit 15, then high and low halves.
    demuxDspSimSetRegister(3, 0x58, 0xABCDEF);
    // Mask 8 is index 3, and the AMPC is its register 0x58.
    EXPECT_EQ(0xABCDEFu, dspReadAMPC(8));
    EXPECT_EQ(0x123456u, dspRegGet(4, 0x1800));
}

TEST_F(DspAccess, R1EntriesGoThroughThePointerWhichIsLeftAsFound)
{
    demuxDspSimSetRegister(1, 0x1F, 0x0A0B);
    demuxDspSimSetR1(1, 5, 0x654321, 2);
    // Entry 0x0B matches the low byte of the pointer found, so a read that failed to set the
    // pointer to 5 would return 0x111111 instead.
    demuxDspSimSetR1(1, 0x0B, 0x111111);
    EXPECT_EQ(0x2654321u, dspR1Get(2, 5)) << "the tag in bits 24 and 25";
    // In order: read the pointer (0x1F00 with bit 15), set it to 5, read the data register 0x24
    // (0x2400 with bit 15), then put 0x0A0B back.
    EXPECT_EQ((std::vector<int>{0x9F00, 0x1F00, 0x0005, 0xA400, 0x1F00, 0x0A0B}),
              portWords(demuxDspSimStores(), 2));
    EXPECT_EQ(0x0A0Bu, demuxDspSimRegister(1, 0x1F));

    // A write addresses both pointer bytes; every DSP gets the pointer the first had.
    for (int k = 0; k < 4; ++k)
        demuxDspSimSetRegister(k, 0x1F, 0x0303);
    // Bit 24 of the value is not kept: 0x1ABCDEF is held as 0xABCDEF.
    dspR1Set(15, 7, 0x1ABCDEF);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(0xABCDEFu, demuxDspSimR1(k, 7)) << k;
        EXPECT_EQ(0x0303u, demuxDspSimRegister(k, 0x1F)) << k;
    }
    dspR1Set(8, 63, 42);
    EXPECT_EQ(42u, demuxDspSimR1(3, 63));
    EXPECT_EQ(0u, demuxDspSimR1(2, 63));
}

TEST_F(DspAccess, MemoryWordsLongsBytesAndFills)
{
    demuxDspSimPoke(0, 0x100, 0x1234);
    EXPECT_EQ(0x12, dspReadByte(1, 0x101)) << "an odd address is the word's high byte";
    EXPECT_EQ(0x34, dspReadByte(1, 0x100));
    // A byte write has to keep the word's other half: 0x1234 becomes 0xAB34, then 0xABCD.
    dspWriteByte(1, 0x101, 0xAB);
    EXPECT_EQ(0xAB34, demuxDspSimPeek(0, 0x100));
    dspWriteByte(1, 0x100, 0xCD);
    EXPECT_EQ(0xABCD, demuxDspSimPeek(0, 0x100));

    // Several DSPs: each keeps its own other byte.
    demuxDspSimPoke(0, 0x200, 0x1111);
    demuxDspSimPoke(2, 0x200, 0x2222);
    dspWriteByte(5, 0x201, 0x99);
    EXPECT_EQ(0x9911, demuxDspSimPeek(0, 0x200));
    EXPECT_EQ(0x9922, demuxDspSimPeek(2, 0x200));
    EXPECT_EQ(0, demuxDspSimPeek(1, 0x200));

    // The lowest address bit is ignored, so 0x301 lands at 0x300, high half first and low half at
    // 0x302.
    dspWriteLong(2, 0x301, 0x89ABCDEF);
    EXPECT_EQ(0x89AB, demuxDspSimPeek(1, 0x300));
    EXPECT_EQ(0xCDEF, demuxDspSimPeek(1, 0x302));
    EXPECT_EQ(static_cast<int>(0x89ABCDEF), dspReadLong(2, 0x301));
    // The short is signed: 0x89AB is 35243, less 65536 gives -30293.
    EXPECT_EQ(-30293, dspReadShort(2, 0x300));

    dspWFill(15, 0x400, 3, 0x7766);
    UINT8 bytes[4] = {1, 1, 1, 1};
    // The count is in words and the low byte of each is kept. The fill covered three words, so the
    // fourth byte is 0, and the buffer's initial 1s show that it was written.
    dspWCopyRead(8, bytes, 0x400, 4);
    EXPECT_EQ((std::vector<UINT8>{0x66, 0x66, 0x66, 0}), std::vector<UINT8>(bytes, bytes + 4));
}

TEST_F(DspAccess, NamedAndSelfTestProgramsReadBackAsStored)
{
    for (int name = 0; name < INVALID_DSP_PROG; ++name) {
        SCOPED_TRACE(name);
        dspInitForProgLoad(4);
        dspLoadNamedProgToAcqMem(4, name);
        // A program's segment list ends with a null pointer; addresses count bytes, so word w lies
        // at address + 2 * w.
        for (int s = 0; dspProgList[name][s] != nullptr; ++s) {
            const DspSegment& seg = *dspProgList[name][s];
            for (uint32_t w = 0; w < seg.length; ++w)
                ASSERT_EQ(seg.words[w], demuxDspSimPeek(2, seg.address + 2 * w)) << w;
        }
        EXPECT_EQ(name, dspReadShort(4, 2));
    }
    // Lengths in words, in the order of the program numbers.
    const uint32_t lengths[] = {400, 283, 391, 164, 249, 177, 31, 106, 16, 164, 337};
    for (int name = 0; name < INVALID_DSP_PROG; ++name)
        EXPECT_EQ(lengths[name], dspProgList[name][0]->length) << name;

    vxsimClockManual(true);   // a started program reads busy until the next tick
    dspTest(2);
    // Start address and length in words of each segment. They must not overlap: 610 words from
    // 0x86 end at 0x54A, below the next start at 0x54E.
    const uint32_t layout[][2] = {{0x0, 13}, {0x1E, 2}, {0x86, 610}, {0x54E, 1}, {0x550, 1}, {0x558, 2377}};
    for (int s = 0; s < 6; ++s) {
        const DspSegment& seg = *dspTestCodeAllSegs[s];
        EXPECT_EQ(layout[s][0], seg.address);
        EXPECT_EQ(layout[s][1], seg.length);
        for (uint32_t w = 0; w < seg.length; ++w) {
            const uint32_t at = seg.address + 2 * w;
            // One word differs from the stored image: the action word reads 1 once dspTest has
            // run.
            ASSERT_EQ(at == DSP_actionWord ? 1 : seg.words[w], demuxDspSimPeek(1, at)) << s << " word " << w;
        }
    }
    EXPECT_EQ(nullptr, dspTestCodeAllSegs[6]);
    EXPECT_EQ(0x500u, demuxDspSimRegister(0, 0x1A)) << "every DSP prepared";
    EXPECT_EQ(0u, demuxDspSimRegister(1, 0x58));
    // Bit 9 is the busy bit; it stays set here because the manual clock does not advance.
    EXPECT_NE(0, dspReadControlReg(2) & 0x200) << "started";
    EXPECT_EQ(0, dspReadControlReg(1) & 0x200);
    vxsimClockManual(false);

    fwtest::LogCapture log;
    // INVALID_DSP_PROG is one past the last program, so this is the smallest number that is
    // refused.
    EXPECT_EQ(1, fwtest::runInTaskState([] { dspLoadNamedProgToAcqMem(15, INVALID_DSP_PROG); }));
    EXPECT_EQ(1, log.count("Assertion failed: ((0 <= progName) && (progName < INVALID_DSP_PROG))"));
}

TEST_F(DspAccess, IdentifierZeroIsAMissingArgument)
{
    demuxDspSimPoke(0, 0x10, 0x5555);
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, dspReadLong(0, 0x10));
    EXPECT_EQ(-1, dspReadShort(0, 0x10));
    // The error value -1 comes back as 255 through the byte-wide result.
    EXPECT_EQ(255, dspReadByte(0, 0x10));
    EXPECT_EQ(-1, dspReadControlReg(0));
    dspWriteLong(0, 0x10, 1);
    dspWriteShort(0, 0x10, 1);
    dspWriteByte(0, 0x10, 1);
    dspWFill(0, 0x10, 1, 1);
    UINT8 byte = 7;
    dspWCopyRead(0, &byte, 0x10, 1);
    dspTest(0);
    std::string expected;
    // One message for each of the ten calls above, reads and writes alike.
    for (int k = 0; k < 10; ++k)
        expected += "which dmux?\n";
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
    EXPECT_EQ(7, byte);
    EXPECT_EQ(0x5555, demuxDspSimPeek(0, 0x10));
    // The refusal comes before the port is touched; the poke above bypasses the port and is not
    // recorded.
    EXPECT_TRUE(demuxDspSimStores().empty());
}

TEST_F(DspAccess, ADspThatDoesNotAnswerGivesWhatThePortHolds)
{
    demuxDspSimPoke(3, 0x20, 0x4242);
    demuxDspSimSetSilent(3, true);
    EXPECT_EQ(0x0B00, dspReadShort(8, 0x20)) << "the last word on the port";
    // The unanswered read word, 0x1F00 with bit 15, comes back as the high half of the value.
    EXPECT_EQ(0x9F00u, dspRegGet(8, 0x1F00) >> 16);
    demuxDspSimSetSilent(3, false);
    EXPECT_EQ(0x4242, dspReadShort(8, 0x20));
}

TEST_F(DspAccess, TickedTimesPrintInTheUnitThatFits)
{
    struct Case {
        UINT32 count, prescale;
        const char* text;
    };
    // A prescale of 0 means 16 ns per count and 4 means 256 ns, so 1000 counts give 16.0 and 256
    // uSec. With bit 15 set a count is 1 us. The 4000000000 row fits only in an unsigned 32-bit
    // count.
    const Case cases[] = {
        {1000, 0, "16.0uSec"},      {5, 0x8000, "5.00uSec"},         {10, 0, " 160nSec"},
        {200, 0x8000, " 200uSec"},  {5000, 0x8000, "5.00mSec"},      {50000, 0x8000, "50.0mSec"},
        {500000, 0x8000, " 500mSec"}, {5000000, 0x8000, "5.000Sec"}, {50000000, 0x8000, "50.00Sec"},
        {500000000, 0x8000, "500.0Sec"}, {4000000000u, 0x8000, "4000Sec"}, {1000, 4, " 256uSec"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        spitTickedTime(c.count, c.prescale);
        EXPECT_EQ(c.text, testing::internal::GetCapturedStdout()) << c.count << " x " << c.prescale;
    }
}

}  // namespace
