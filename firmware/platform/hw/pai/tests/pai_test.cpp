// The PCI acquisition interface against the simulated PAI chip: configuration,
// transfers that move exactly the bytes asked on both channels (linear, linked, with
// the display's short page), time-outs, aborts, the merged interrupt with its
// handler slots and overflow protection, and the event counters.
#include "platform/hw/pai.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "intLib.h"
#include "pai_sim.h"
#include "sysLib.h"
#include "tickLib.h"
#include "vMemLib.h"

#include "platform/hw/device_table_pai.h"
#include "platform/hw/pai_internal.h"
#include "platform/tests/run_in_task.h"
#include "serial_trace.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<UINT8>;

fwtest::LogCapture* logs = nullptr;

class PaiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        // The display's interrupt handler reads its controller through the register layer.
        hwtest::prepareBoard();
        paiSimInstall();
        paiSimReset();
        paiInit();
    }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new PaiEnvironment);

bool logged(const std::string& text, std::chrono::milliseconds patience = 2000ms)
{
    auto end = std::chrono::steady_clock::now() + patience;
    do {
        for (const std::string& line : logs->lines())
            if (line.find(text) != std::string::npos)
                return true;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

template <typename F>
bool eventually(F cond)
{
    for (int k = 0; k < 2000 && !cond(); ++k)
        std::this_thread::sleep_for(1ms);
    return cond();
}

Bytes pattern(size_t n, int seed)
{
    Bytes b(n);
    for (size_t k = 0; k < n; ++k)
        b[k] = static_cast<UINT8>(k * 31 + seed + (k >> 8));
    return b;
}

// Page-aligned memory for linked transfers.
struct Pages {
    explicit Pages(int n) : bytes(static_cast<UINT8*>(std::aligned_alloc(VMEM_PAGE_SIZE, n * VMEM_PAGE_SIZE)))
    {
        std::memset(bytes, 0xEE, n * VMEM_PAGE_SIZE);
    }
    ~Pages() { std::free(bytes); }
    UINT8* bytes;
};

UINT32 phys(const void* p)
{
    UINT32 a = 0;
    EXPECT_EQ(OK, vMemVirtToPhys(p, 1, &a));
    return a;
}

class Pai : public ::testing::Test {
protected:
    void SetUp() override
    {
        logs->clear();
        paiSimHoldRequests(0, false);
        paiSimHoldRequests(1, false);
        paiSimClearDisplayData();
        paiEnableTimeoutMessages = 0;
        intDebug = 0;
    }
};

TEST_F(Pai, StartUpConfiguresTheDeviceAndItsRegisterMapMatchesTheChip)
{
    EXPECT_EQ(static_cast<UINT32>(SYS_PAI_PCI_VENDOR_ID), paiReadConfigReg(0));
    EXPECT_EQ(0x0203u, paiReadConfigReg(1));
    EXPECT_EQ(0x86u, paiReadConfigReg(3));
    EXPECT_EQ(0x2008u, paiReadConfigReg(5));
    EXPECT_EQ(0x80100000u, paiReadConfigReg(6));
    EXPECT_EQ(0xCu, paiReadConfigReg(8) & 0xFF);
    int major = 0, minor = 0;
    paiGetVersionNumber(&major, &minor);
    EXPECT_EQ(3, major);
    EXPECT_EQ(2, minor);
    EXPECT_EQ(33333, dmaPntsPerTick);

    struct Expect {
        PaiBaseRegisterIndex reg;
        UINT32 value;
    } after[] = {
        {PAIBASE_GlobalIntEnable, 1}, {PAIBASE_MbModeMRM, 1},         {PAIBASE_MabPgSize, 0x400},
        {PAIBASE_MbToDsy, 1},         {PAIBASE_MasterAPack16, 1},     {PAIBASE_MasterAWSwab, 1},
        {PAIBASE_MasterBPABusWidth, 1}, {PAIBASE_MasterBPackPhase, 1}, {PAIBASE_MasterBWSwab, 1},
        {PAIBASE_DimNoStop, 0},       {PAIBASE_DimNoTee, 0},          {PAIBASE_MaRun, 0},
    };
    for (const Expect& e : after)
        EXPECT_EQ(e.value, paiGet(e.reg)) << PaiBaseRegisters[e.reg].name;

    // The simulated chip and the register table agree on every field the chip knows.
    for (const PaiSimField& f : paiSimFields()) {
        const RaxRegister* r = nullptr;
        for (const RaxRegister& candidate : PaiBaseRegisters)
            if (std::string(candidate.name) == f.name)
                r = &candidate;
        ASSERT_NE(nullptr, r) << f.name;
        EXPECT_EQ(f.word, r->address) << f.name;
        EXPECT_EQ(f.lsb, r->startBit) << f.name;
        EXPECT_EQ(f.width, r->width) << f.name;
    }

    UINT32 enables = paiGet(PAIBASE_General);
    EXPECT_EQ(-1, paiEnableInterrupt(6));
    EXPECT_EQ(-1, paiDisableInterrupt(-1));
    EXPECT_EQ(enables, paiGet(PAIBASE_General));
    EXPECT_EQ(0, paiEnableInterrupt(PAI_INT_TARGET));
    EXPECT_EQ(1u, paiGet(PAIBASE_TargetIntEnable));
    EXPECT_EQ(0, paiDisableInterrupt(PAI_INT_TARGET));
    EXPECT_EQ(enables, paiGet(PAIBASE_General));
}

TEST_F(Pai, TransfersMoveExactlyTheBytesAskedAndRaiseTheirCompletion)
{
    Bytes data = pattern(4000, 1);
    paiSimSetAcqData(data);
    Bytes dest(2100, 0xEE);
    int raised = paiSimInterruptsRaised();
    UINT32 runs = paiEvtCounts[0];
    intDebug = 1;
    EXPECT_EQ(0, paiDmaFromDemuxLinear(dest.data() + 2, 1000, 1));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 2000), Bytes(dest.begin() + 2, dest.begin() + 2002));
    EXPECT_EQ(Bytes(2, 0xEE), Bytes(dest.begin(), dest.begin() + 2));
    EXPECT_EQ(Bytes(98, 0xEE), Bytes(dest.begin() + 2002, dest.end()));
    EXPECT_GT(paiSimInterruptsRaised(), raised);
    EXPECT_TRUE(logged("Got dma A int\n"));
    EXPECT_EQ(0u, paiGet(PAIBASE_DmaAIntEnable));   // the done handler switched it off
    EXPECT_EQ(0, paiAActive);
    EXPECT_EQ(runs + 1, paiEvtCounts[0]);

    // With the tee the same bytes reach display memory.
    Bytes teed(400);
    EXPECT_EQ(0, paiDmaFromDemuxLinearWithTee(teed.data(), 200, 1));
    EXPECT_EQ(Bytes(data.begin() + 2000, data.begin() + 2400), teed);
    EXPECT_EQ(teed, paiSimDisplayData());
    EXPECT_EQ(0, paiDIMActive);

    // Channel B counts 32-bit words: half the points.
    paiSimClearDisplayData();
    Bytes source = pattern(2000, 2);
    paiSimHoldRequests(PAI_DMA_B, true);
    EXPECT_EQ(0, paiDmaToDsyLinear(source.data(), 1000, 0));
    EXPECT_EQ(500u, paiGet(PAIBASE_MbXfrCnt));
    EXPECT_EQ(1, paiDmaToDsyStatus());
    paiSimHoldRequests(PAI_DMA_B, false);
    ASSERT_TRUE(eventually([] { return paiDmaToDsyStatus() == 0; }));
    EXPECT_EQ(source, paiSimDisplayData());
    EXPECT_EQ(1, paiBActive);   // stays set until the channel's abort
    paiAbortDmaToDsy();
    EXPECT_EQ(0, paiBActive);
}

TEST_F(Pai, LinkedTransfersFollowThePagesAndTheDisplayTakesAShortPage)
{
    Pages pages(4);
    Bytes data = pattern(0x100 + VMEM_PAGE_SIZE + 0x200, 3);
    paiSimSetAcqData(data);
    UINT8* start = pages.bytes + VMEM_PAGE_SIZE - 0x100;
    EXPECT_EQ(0, paiDmaFromDemuxLinked(start, static_cast<int>(data.size() / 2), 1));
    EXPECT_EQ(data, Bytes(start, start + data.size()));
    EXPECT_EQ(0xEE, start[data.size()]);
    EXPECT_EQ(nullptr, dmaAPointerTbl);

    // A list starting on a page boundary: the display writes the first 4 points itself.
    struct Case {
        size_t offset;
        int byHand;
    } cases[] = {{0, 4}, {VMEM_PAGE_SIZE - 2, 2}, {0x20, 0}};
    // Four points on a page boundary: the display takes them all and the transfer is empty.
    paiSimClearDisplayData();
    Bytes four = pattern(8, 11);
    std::memcpy(pages.bytes + VMEM_PAGE_SIZE, four.data(), four.size());
    EXPECT_EQ(0, paiDmaToDsyLinked(pages.bytes + VMEM_PAGE_SIZE, 4, 1));
    EXPECT_EQ(four, paiSimDisplayData());
    EXPECT_EQ(0, paiBActive);
    for (const Case& c : cases) {
        paiSimClearDisplayData();
        UINT8* src = pages.bytes + VMEM_PAGE_SIZE + c.offset;
        Bytes points = pattern(600, static_cast<int>(c.offset));
        std::memcpy(src, points.data(), points.size());
        paiSimHoldRequests(PAI_DMA_B, true);
        EXPECT_EQ(0, paiDmaToDsyLinked(src, 300, 0));
        EXPECT_EQ((300u - c.byHand) / 2, paiGet(PAIBASE_MbXfrCnt)) << c.offset;
        EXPECT_EQ(Bytes(points.begin(), points.begin() + 2 * c.byHand), paiSimDisplayData()) << c.offset;
        EXPECT_NE(nullptr, dmaBPointerTbl);
        paiSimHoldRequests(PAI_DMA_B, false);
        ASSERT_TRUE(eventually([] { return paiDmaToDsyStatus() == 0; }));
        EXPECT_EQ(points, paiSimDisplayData()) << c.offset;
        paiAbortDmaToDsy();
        EXPECT_EQ(nullptr, dmaBPointerTbl) << "the table of a transfer nobody waited for";
    }

    // The linked start with the tee scatters too, and copies into display memory.
    paiSimClearDisplayData();
    Bytes teeData = pattern(0x300, 6);
    paiSimSetAcqData(teeData);
    UINT8* teeStart = pages.bytes + 3 * VMEM_PAGE_SIZE - 0x100;
    EXPECT_EQ(0, paiDmaFromDemuxLinkedWithTee(teeStart, 0x180, 1));
    EXPECT_EQ(teeData, Bytes(teeStart, teeStart + teeData.size()));
    EXPECT_EQ(teeData, paiSimDisplayData());

    // Two bytes before a boundary: the first page is dropped, with a word count of 0.
    paiSimHoldRequests(PAI_DMA_A, true);
    UINT8* odd = pages.bytes + 2 * VMEM_PAGE_SIZE - 2;
    EXPECT_EQ(0, paiDmaFromDemuxLinked(odd, 100, 0));
    EXPECT_EQ(0u, paiGet(PAIBASE_MaPgCnt));
    EXPECT_EQ(phys(pages.bytes + 2 * VMEM_PAGE_SIZE), paiGet(PAIBASE_MaPointer));
    UINT32 abortsBefore = paiEvtCounts[3];
    paiAbortDmaFromDemux();
    EXPECT_EQ(nullptr, dmaAPointerTbl);
    EXPECT_EQ(0, paiAActive);
    EXPECT_EQ(abortsBefore + 1, paiEvtCounts[3]);
}

TEST_F(Pai, RefusedStartsLeaveNothingBehind)
{
    Bytes buffer(64);
    EXPECT_EQ(-1, paiDmaFromDemuxLinear(nullptr, 10, 0));
    EXPECT_EQ(-1, paiDmaFromDemuxLinked(buffer.data(), 0x8000001, 0));
    EXPECT_EQ(-1, paiDmaToDsyLinear(buffer.data(), -4, 1));
    EXPECT_EQ(-1, generalPaiDma(PAI_DMA_B, 0, 1, buffer.data(), 10, 1));
    EXPECT_EQ(0, paiAActive);
    EXPECT_EQ(0, paiBActive);
    paiSimSetAcqData(pattern(64, 9));
    EXPECT_EQ(0, paiDmaFromDemuxLinear(buffer.data(), 32, 1));
    EXPECT_EQ(pattern(64, 9), buffer);
}

TEST_F(Pai, StartWaitsForItsChannelToEnd)
{
    paiSimSetAcqData(pattern(300, 7));
    Bytes first(200), second(100);
    paiSimHoldRequests(PAI_DMA_A, true);
    ASSERT_EQ(0, paiDmaFromDemuxLinear(first.data(), 100, 0));
    std::atomic<int> result{1};
    std::function<void()> next = [&] { result = generalPaiDma(PAI_DMA_A, 0, 0, second.data(), 50, 1); };
    TASK_ID tid = fwtest::spawnFunction("tNext", &next);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(1, result.load());   // still waiting for the first transfer
    paiSimHoldRequests(PAI_DMA_A, false);
    ASSERT_EQ(0, vxsimTaskWait(tid, 3000));
    EXPECT_EQ(0, result.load());
    Bytes all = pattern(300, 7);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 200), first);
    EXPECT_EQ(Bytes(all.begin() + 200, all.end()), second);
    paiAbortDmaFromDemux();
    EXPECT_EQ(0, paiAActive);
}

TEST_F(Pai, TransferThatNeverEndsTimesOutAfterItsTicksAndFails)
{
    paiSimSetAcqData({});
    std::vector<UINT8> big(2000000);
    paiEnableTimeoutMessages = 1;
    ULONG start = tickGet();
    EXPECT_EQ(-1, paiDmaFromDemuxLinear(big.data(), 1000000, 1));
    ULONG ticks = tickGet() - start;
    EXPECT_GE(ticks, 49u);   // 1000000 / 33333 + 20
    EXPECT_LE(ticks, 120u);  // bounded, with room for a loaded machine
    EXPECT_TRUE(logged("paiDmaTimeout, waiting for finish.\n"));
    EXPECT_TRUE(logged("paiDmaTimeout(channel=0) aborted at count 1000000\n"));
    EXPECT_TRUE(logged("\tDEMUX NOT Requesting\n"));
    EXPECT_EQ(0, paiDmaFromDemuxStatus());
    EXPECT_EQ(0, paiAActive);

    paiSimSetAcqData(pattern(100, 4));
    Bytes dest(100);
    EXPECT_EQ(0, paiDmaFromDemuxLinear(dest.data(), 50, 1));
    EXPECT_EQ(pattern(100, 4), dest);
}

std::atomic<int> overloads{0}, acqDones{0}, pointAvails{0}, gtlPointAvails{0};
std::atomic<bool> clearOnService{true};
void served()
{
    if (clearOnService)
        paiSimSetAcqBoardInterrupt(false);
}
void countOverload() { ++overloads, served(); }
void countAcqDone() { ++acqDones, served(); }
void countPointAvail() { ++pointAvails, served(); }
void countGtlPointAvail() { ++gtlPointAvails, served(); }

TEST_F(Pai, AcquisitionBoardStatusBitsAreActiveLowAndReachTheirSlots)
{
    PaiIntHandler saved[] = {intSvcOverload50Ohm, intSvcAcqDone, intSvcPointAvail, intSvcGTLPointAvail};
    intSvcOverload50Ohm = countOverload;
    intSvcAcqDone = countAcqDone;
    intSvcPointAvail = countPointAvail;
    intSvcGTLPointAvail = countGtlPointAvail;
    ASSERT_EQ(0, paiEnableInterrupt(PAI_INT_ACQ_BOARD));
    struct Case {
        UINT8 status;
        int overload, acqDone, gtl, pointAvail;
    } cases[] = {
        {0xF4, 1, 0, 0, 0},   // bit 0 reads 0: overload
        {0xF1, 0, 0, 1, 0},   // bit 0 reads 1, bit 2 reads 0: GTL point available only
        {0xE5, 0, 1, 0, 0},   // an acquisition done (bit 4 low)
        {0x07, 0, 1, 0, 1},   // all four done; bit 1 is active high: demultiplexer point available
        {0xF7, 0, 0, 0, 1},   // demultiplexer point available alone
        {0xE0, 1, 1, 1, 0},   // everything at once, in one pass
    };
    for (const Case& c : cases) {
        overloads = acqDones = pointAvails = gtlPointAvails = 0;
        ASSERT_EQ(0, paiEnableInterrupt(PAI_INT_ACQ_BOARD));
        paiSimSetAcqBoardStatus(c.status);
        paiSimSetAcqBoardInterrupt(true);
        ASSERT_TRUE(eventually([] { return !(paiGet(PAIBASE_InterruptReadback) & (1u << 22)); }));
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(c.overload, overloads.load()) << int(c.status);
        EXPECT_EQ(c.acqDone, acqDones.load()) << int(c.status);
        EXPECT_EQ(c.gtl, gtlPointAvails.load()) << int(c.status);
        EXPECT_EQ(c.pointAvail, pointAvails.load()) << int(c.status);
        EXPECT_EQ(1u, paiGet(PAIBASE_AcqBdIntEnable));
    }
    paiSimSetAcqBoardStatus(0xF5);
    intSvcOverload50Ohm = saved[0];
    intSvcAcqDone = saved[1];
    intSvcPointAvail = saved[2];
    intSvcGTLPointAvail = saved[3];

    // The defaults say so.
    paiSimSetAcqBoardStatus(0xE4);
    paiSimSetAcqBoardInterrupt(true);
    EXPECT_TRUE(logged("Fifty ohms overheat interrupt called with no handler!\n"));
    EXPECT_TRUE(logged("Acqusition done interrupt called with no handler!\n"));
    paiSimSetAcqBoardInterrupt(false);
    paiSimSetAcqBoardStatus(0xF5);
    paiEnableInterrupt(PAI_INT_ACQ_BOARD);
}

TEST_F(Pai, SourceStillBusyAfterTenPassesIsDisabled)
{
    PaiIntHandler saved = intSvcOverload50Ohm;
    clearOnService = false;
    overloads = 0;
    intSvcOverload50Ohm = countOverload;
    ASSERT_EQ(0, paiEnableInterrupt(PAI_INT_ACQ_BOARD));
    ASSERT_EQ(0, paiEnableInterrupt(PAI_INT_DISPLAY));
    paiSimSetAcqBoardStatus(0xF4);
    // Both lines rise before the handler runs, so each of its ten passes sees the
    // busy source (a pass for the display alone would leave nine).
    const int key = intLock();
    paiSimSetDisplayInterrupt(true);   // the display handler acknowledges it at once
    paiSimSetAcqBoardInterrupt(true);
    intUnlock(key);
    ASSERT_TRUE(eventually([] { return paiGet(PAIBASE_AcqBdIntEnable) == 0; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(10, overloads.load());
    char expected[100];
    std::snprintf(expected, sizeof expected, "\033[7mAcq board interrupt overflow: 0x%x ! ... interrupts disabled.\033[m\n",
                  paiGet(PAIBASE_InterruptReadback));
    EXPECT_TRUE(logged(expected)) << expected;
    EXPECT_FALSE(logged("Dsy interrupt overflow", 50ms));
    EXPECT_EQ(1u, paiGet(PAIBASE_DsyIntEnable));
    EXPECT_EQ(0u, paiGet(PAIBASE_InterruptReadback) & (1u << 24));

    paiSimSetAcqBoardInterrupt(false);
    paiSimSetAcqBoardStatus(0xF5);
    paiDisableInterrupt(PAI_INT_DISPLAY);
    intSvcOverload50Ohm = saved;
    clearOnService = true;
}

TEST_F(Pai, AbortStatusAndEventCounters)
{
    // A master that found nobody at its address.
    paiSimSetAcqData(pattern(64, 5));
    paiSet(PAIBASE_MaLinked, 0);
    paiSet(PAIBASE_MaXfrCnt, 16);
    paiSet(PAIBASE_MaPointer, 0x7FF00000);
    paiSet(PAIBASE_MaRun, 1);
    ASSERT_TRUE(eventually([] { return paiGet(PAIBASE_MaAborted) == 1; }));
    paiMasterStatusIntHdlr();
    EXPECT_TRUE(logged("DMA A aborted because of no DEVSEL\n"));
    localPaiDmaAbort(PAI_DMA_A);
    EXPECT_EQ(0u, paiGet(PAIBASE_MaAborted));

    paiDIMEnable(1);
    EXPECT_EQ(1u, paiGet(PAIBASE_DimNoStop));
    EXPECT_EQ(1u, paiGet(PAIBASE_DimNoTee));
    paiDIMEnable(0);
    EXPECT_EQ(0u, paiGet(PAIBASE_DimNoStop));

    paiDumpEvtStats();
    logs->clear();
    paiDumpEvtStats();
    std::vector<std::string> lines = logs->lines();
    ASSERT_EQ(8u, lines.size());
    for (int k = 0; k < PAI_EVT_COUNTERS; ++k)
        EXPECT_EQ("\t  " + std::to_string(k) + " " + PaiEvtStrings[k] + ": " + std::to_string(paiEvtCounts[k]) +
                      "\t(0)\n",
                  lines[k + 1]);

    testing::internal::CaptureStdout();
    dumpPaiAll();
    paiPrintVersionNumber();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Vendor id \t= 0x1a5e"));
    EXPECT_NE(std::string::npos, out.find("Master Page Size \t= 0x0400"));
    EXPECT_NE(std::string::npos, out.find("Pai version: 3.2\n"));
}

}  // namespace
