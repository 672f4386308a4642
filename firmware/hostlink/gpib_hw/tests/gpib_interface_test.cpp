// The GPIB interface's set-up on the simulated PCI bus and its self-test (entry
// 78) against the simulated chip, with the port's driver going off and on line on
// the NI-488.2 stand-in and the port's mode read from the instrument's definition:
// where a pass leaves the port, the failure texts of each kind of check, verbose
// printing, and a port that cannot go back on line.
#include "hostlink/gpib_hw/gpib_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "definition_store_fixture.h"
#include "diagnostics/diag_func_table.h"
#include "gpib488.h"
#include "gpib_chip_sim.h"
#include "hostlink/gpib/mvl_gpib_driver.h"
#include "pc87560.h"
#include "platform/sys_log.h"
#include "sysLib.h"

namespace {

// The parameter id that transaction() writes in these tests; the next two constants are values it
// can take, the port's mode after a run.
constexpr uint32_t gpibMgr_mode = 0x0015C070;
constexpr uint32_t GPIBtalkListen = 0x00130004;
constexpr uint32_t GPIBoffBus = 0x0012C004;
// Each run of the test is expected to report this id once, whether it passes or fails.
constexpr uint32_t kGpibTestWarning = 32;

// Runs the real driver and the self-test against simulators whose state is global, so both ends of
// a test reset them.
class GpibInterface : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        // The simulators are reset, installed and powered on before the driver exists, and the
        // definition is open by then too. The status handler comes before the driver, which is
        // given a pointer to it.
        semInitForQueueCheckLogMsg();
        gpibsim::reset();
        gpibsim::setPort(0);
        gpibChipSimInstall();
        gpibChipSimPowerOn();
        openDefinition();
        collectErrors();
        GpibDebugRegister = 0;
        status = std::make_unique<StatusHandlerSrun>();
        driver = new MvlGpibDriver(nullptr, status.get(), nullptr);
    }

    void TearDown() override
    {
        // Deleted while the status handler it was given is still there: that member goes only with
        // the fixture, after TearDown.
        delete driver;
        driver = nullptr;
        GpibDebugRegister = 1;
        closeDefinition();
        gpibsim::reset();
        gpibChipSimPowerOn();
    }

    void onLine()
    {
        // The address has to come first, since a port without one is refused the line, as the last
        // test shows. A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(driver->setGPIBprimaryAddress(9), 0);
        ASSERT_EQ(driver->placeGPIBonOrOffLine(1), 0);
    }

    // Entry 78 as the diagnostics run it; the warnings it reported.
    int32_t runTest(bool verbose, std::string* result)
    {
        // The fourth character is byte 3 of the parameters, the verbose flag; it is a number, 1 or
        // 0, not a digit.
        TestParams_s params{'G', 'P', 'I', static_cast<char>(verbose ? 1 : 0), 0};
        char text[kCalDiagResultBytes];
        const int32_t outcome = calDiagRun(78, &params, text, sizeof text);
        *result = text;
        // Emptied just before the distribution, so a count taken after runTest covers this run and
        // not an earlier row of the same test.
        errors.clear();
        reporter->distributeErrors(kAccess);
        return outcome;
    }

    std::unique_ptr<StatusHandlerSrun> status;
};

TEST_F(GpibInterface, SetUpConfiguresThePciDeviceItsWordsAndItsInterrupt)
{
    gpibHwInitC();
    // The configuration space as the host bridge's ports show it.
    auto configRead = [](uint32_t address) {
        // Address and data are both byte-swapped, because PCI configuration space is
        // little-endian. In 0x80006810 the top bit enables the access, bits 11 to 15 give device
        // 13 and the low byte is register 0x10, the first base address.
        sysBusWrite32(0xFEC00CF8, __builtin_bswap32(address));
        return __builtin_bswap32(sysBusRead32(0xFEE00CFC));
    };
    EXPECT_EQ(configRead(0x80006810), 0x80200000u);
    // Only the low half is the command register; 6 is memory access (2) plus bus mastering (4).
    EXPECT_EQ(configRead(0x80006804) & 0xFFFF, 6u);
    const struct {
        uint32_t address, value;
    } words[] = {{0x80068000, 0x06008002}, {0x80000000, 0x00010000}, {0x80200314, 0x00013080},
                 {0x802000C0, 0x80003080}};
    for (const auto& w : words)
        EXPECT_EQ(gpibChipSimSetupWord(w.address), w.value) << std::hex << w.address;
    EXPECT_NE(pc87560SourceVector(13), -1);
    // Compares the low five bits only, so the vector's higher bits are left open.
    EXPECT_EQ(pc87560SourceVector(13) & 0x1F, 14);
}

TEST_F(GpibInterface, PassLeavesThePortAsItsModeSays)
{
    const struct {
        uint32_t mode;
        bool onLine;
    } cases[] = {{GPIBoffBus, false}, {GPIBtalkListen, true}};
    // Each row starts on line, so the off-bus row proves that the test took the port down and the
    // talk/listen row that it brought it back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onLine ? "talk/listen" : "off bus");
        onLine();
        ASSERT_NE(transaction(gpibMgr_mode, c.mode), -1);
        std::string result;
        EXPECT_EQ(runTest(false, &result), 'P');
        // A pass leaves a single blank as its text, not an empty string.
        EXPECT_EQ(result, " ");
        EXPECT_EQ(driver->isGPIBonLine(), c.onLine ? 1 : 0);
        EXPECT_EQ(gpibsim::isOnLine(), c.onLine);
        EXPECT_EQ(errors.count(kGpibTestWarning), 1u);
        // The chip is back in the mode it had before the test.
        EXPECT_EQ(readGpibReg(0x15), 0x00);
        // Leaves the port off line again before the row ends.
        if (c.onLine) {
            ASSERT_EQ(driver->placeGPIBonOrOffLine(0), 0);
        }
    }
}

TEST_F(GpibInterface, FailedChecksKeepTheFirstTextAndLeaveThePortOffLine)
{
    // One register is stuck in each row, which picks the kind of check that fails. With 0xff at
    // 0x0C the bits of 0x1f should read clear but all five are set; with 0 at 0x10 none of the
    // bits of 0x8b is set.
    const struct {
        int offset, stuckValue;
        const char* text;
    } cases[] = {
        {0x11, 0x00, "reg ofst=0x11, exp=0xaa, act=0x0"},
        {0x10, 0x00, "reg ofst=0x10, exp=0x8b (bits should be set), act=0x0"},
        {0x0C, 0xFF, "reg ofst=0xc, exp=0x1f (bits should be cleared), act=0xff"},
        {0x00, 0x12, "reg ofst=0x0, exp=0xaa, act=0x12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Needed in every row, as the failure before it has left the port off line.
        onLine();
        gpibChipSimStuckRead(c.offset, c.stuckValue);
        std::string result;
        EXPECT_EQ(runTest(false, &result), 'F');
        // A value of -1 frees the register, so that the next row meets only its own fault.
        gpibChipSimStuckRead(c.offset, -1);
        EXPECT_EQ(result, c.text);
        EXPECT_EQ(driver->isGPIBonLine(), 0);
        EXPECT_FALSE(gpibsim::isOnLine());
        EXPECT_EQ(errors.count(kGpibTestWarning), 1u);
    }
}

TEST_F(GpibInterface, VerbosePrintsStepsAndEveryFailureQuietPrintsNothing)
{
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        onLine();
        // The register is checked with 0xaa and then 0x55, so a stuck 0 gives two printed failures
        // while the result keeps the first. Steps 3 to 6 still appear, as a failure does not end
        // the run.
        gpibChipSimStuckRead(0x11, 0x00);
        testing::internal::CaptureStdout();
        std::string result;
        EXPECT_EQ(runTest(verbose, &result), 'F');
        const std::string printed = testing::internal::GetCapturedStdout();
        gpibChipSimStuckRead(0x11, -1);
        EXPECT_EQ(result, "reg ofst=0x11, exp=0xaa, act=0x0");
        if (!verbose) {
            EXPECT_EQ(printed, "");
            continue;
        }
        EXPECT_EQ(printed,
                  "1. Read Initial Values:\n"
                  "2. BSR & DCR \n"
                  "reg ofst=0x11, exp=0xaa, act=0x0\n"
                  "reg ofst=0x11, exp=0x55, act=0x0\n"
                  "3. ADR0,1 \n"
                  "4. CDOR/DIR \n"
                  "5. spmr/spsr \n"
                  "6 Count 0,1 \n");
    }
}

TEST_F(GpibInterface, PortThatCannotGoBackOnLineFails)
{
    // Never given an address: placing it on line is refused.
    std::string result;
    // Here the registers are sound and onLine is left out on purpose: the failure comes from the
    // last step, so the text names the driver call and not a register.
    EXPECT_EQ(runTest(false, &result), 'F');
    EXPECT_EQ(result, "placeGPIBonOrOffLine returned error -1");
    EXPECT_EQ(driver->isGPIBonLine(), 0);
}

}  // namespace
