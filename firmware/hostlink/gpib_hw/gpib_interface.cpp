/*
 * Sets up the GPIB chip on the PCI bus and tests its registers with data looped back inside the
 * chip. testGpib takes the port off line, saves a register and sets the wrap bit, resets the chip,
 * runs the checks, then undoes this and puts the port back as the configured mode asks. The expect
 * functions report through logFailure, which keeps the verdict and the first message in file-level
 * variables, so two runs must not overlap.
 */
#include "gpib_interface.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/diag_func_table.h"
#include "diagnostics/diag_gpib_warning.h"
#include "hostlink/gpib/mvl_gpib_driver.h"
#include "paramdb/isdb_facade.h"
#include "shellSym.h"
#include "sysLib.h"
#include "pc87560.h"

// Holds one saved value. Calling gpibSetWrapBit twice without a restore would overwrite it with
// the wrap setting.
uint32_t miscRegSaved = 0;

namespace {

// The top bit enables the configuration access, and the device number starts at bit 11: 13 * 0x800
// = 0x6800.
constexpr uint32_t kGpibConfigAddress = 0x80006800;   // bus 0, device 13
constexpr uint32_t kGpibIoBase = 0x00870000;
constexpr uint32_t kGpibMemBase = 0x80200000;
constexpr uint32_t kGpibCommand = 6;                  // memory space, bus master
constexpr int kGpibIntSource = 13;
constexpr int kGpibIntLevel = 14;

constexpr uint32_t kMiscRegister = 0x15;
constexpr uint8_t kWrapBit = 0x04;

constexpr uint32_t gpibMgr_mode = 0x0015C070;
constexpr uint32_t GPIBtalkListen = 0x00130004;
constexpr uint32_t GPIBoffBus = 0x0012C004;

constexpr char kPass = 'P';
constexpr char kFail = 'F';

// The state of one run of the test.
uint8_t firstFailureLogged = 0;
uint8_t verbose = 0;
char testResult = kPass;

// The first failure of a run goes into result and later ones do not replace it; with verbose set,
// all are printed. Both format strings must take the same three numbers.
void logFailure(char* result, const char* text, const char* printed, uint16_t offset, uint16_t expected,
                uint16_t actual)
{
    testResult = kFail;
    if (!firstFailureLogged) {
        std::snprintf(result, kCalDiagResultBytes, text, offset, expected, actual);
        firstFailureLogged = 1;
    }
    if (verbose)
        std::printf(printed, offset, expected, actual);
}

void expectEqual(char* result, uint32_t offset, uint8_t expected)
{
    const uint8_t actual = readGpibReg(offset);
    if (actual != expected)
        logGpibFailure(result, static_cast<uint16_t>(offset), expected, actual);
}

// Ignores the other bits: for 0x8B a reading of 0xCB passes and 0x8A fails.
void expectSet(char* result, uint32_t offset, uint8_t bits)
{
    const uint8_t actual = readGpibReg(offset);
    if ((actual & bits) != bits)
        logGpibFailureSet(result, static_cast<uint16_t>(offset), bits, actual);
}

// For 0x1F a reading of 0x60 passes and 0x61 fails, since bit 0 is set.
void expectClear(char* result, uint32_t offset, uint8_t bits)
{
    const uint8_t actual = readGpibReg(offset);
    if ((actual & bits) != 0)
        logGpibFailureClear(result, static_cast<uint16_t>(offset), bits, actual);
}

// The chip needs time to move a byte through its loop-back.
void shortWait()
{
    // volatile keeps the compiler from dropping the loop. The delay is a count of turns, so its
    // length depends on the processor's speed.
    volatile int turns = 0;
    for (int k = 0; k < 1000; ++k)
        turns = k;
    (void)turns;
}

void step(const char* title)
{
    if (verbose)
        std::printf("%s", title);
}

// Goes on after a failure, so a verbose run lists all mismatches. Step 1 expects the values left
// by gpibDiagReset, which must therefore run directly before.
void runSteps(char* result)
{
    step("1. Read Initial Values:\n");
    expectEqual(result, 0x02, 0x00);
    expectEqual(result, 0x04, 0x00);
    expectSet(result, 0x08, 0x40);
    expectClear(result, 0x0C, 0x1F);
    expectClear(result, 0x0E, 0x1F);
    expectSet(result, 0x10, 0x8B);
    expectSet(result, 0x1A, 0x19);
    expectSet(result, 0x1C, 0x9A);
    expectEqual(result, 0x0A, 0x00);
    expectSet(result, 0x1D, 0x01);

    step("2. BSR & DCR \n");
    // 0x55 and 0xAA are complements, so the two rounds drive each bit both ways. What is written
    // at 0x1B is read back at 0x11.
    writeGpibReg(0x1F, 0x55);
    writeGpibReg(0x1B, 0xAA);
    expectSet(result, 0x1F, 0x55);
    expectEqual(result, 0x11, 0xAA);
    writeGpibReg(0x1F, 0xAA);
    writeGpibReg(0x1B, 0x55);
    expectEqual(result, 0x1F, 0xAA);
    expectEqual(result, 0x11, 0x55);
    writeGpibReg(0x1F, 0x00);
    writeGpibReg(0x1B, 0x00);
    expectEqual(result, 0x1F, 0x00);
    expectEqual(result, 0x11, 0x00);

    // Bit 7 of a write picks the address register: 0xAA lands in ADR1 as 0x2A.
    step("3. ADR0,1 \n");
    writeGpibReg(0x0C, 0x55);
    writeGpibReg(0x0C, 0xAA);
    expectEqual(result, 0x0C, 0x55);
    expectEqual(result, 0x0E, 0x2A);
    writeGpibReg(0x0C, 0x2A);
    // 0xD5 has bit 7 set, so its lower seven bits, 0x55, go to the second address register.
    writeGpibReg(0x0C, 0xD5);
    expectEqual(result, 0x0C, 0x2A);
    expectEqual(result, 0x0E, 0x55);

    step("4. CDOR/DIR \n");
    writeGpibReg(0x08, 0xF0);
    expectSet(result, 0x02, 0x02);
    expectEqual(result, 0x08, 0x46);
    // With the wrap bit set, the byte written here comes back at the same offset, after the wait.
    writeGpibReg(0x00, 0xAA);
    shortWait();
    expectSet(result, 0x02, 0x03);
    expectEqual(result, 0x00, 0xAA);
    writeGpibReg(0x00, 0x55);
    shortWait();
    expectEqual(result, 0x00, 0x55);

    step("5. spmr/spsr \n");
    writeGpibReg(0x06, 0x00);
    expectEqual(result, 0x06, 0x00);
    writeGpibReg(0x06, 0xBF);
    expectEqual(result, 0x06, 0xBF);

    step("6 Count 0,1 \n");
    writeGpibReg(0x14, 0x55);
    // Both registers are written before either is read, so a write that landed in the wrong one
    // would show.
    writeGpibReg(0x16, 0xAA);
    expectEqual(result, 0x14, 0x55);
    expectEqual(result, 0x16, 0xAA);
    writeGpibReg(0x14, 0xAA);
    writeGpibReg(0x16, 0x55);
    expectEqual(result, 0x14, 0xAA);
    expectEqual(result, 0x16, 0x55);
}

// Without a driver this gives -1, which testGpib reports as a failure.
int placeOnOrOffLine(int on)
{
    return driver != nullptr ? driver->placeGPIBonOrOffLine(on) : -1;
}

}  // namespace

void gpibHwInitC()
{
    // Must come first: it places the chip's memory at 0x80200000, where the last two writes below
    // go.
    sysPciDevConfig(kGpibConfigAddress, kGpibIoBase, kGpibMemBase, kGpibCommand);
    sysBusWrite32(0x80068000, 0x06008002);
    sysBusWrite32(0x80000000, 0x00010000);
    sysBusWrite32(0x80200314, 0x00013080);
    sysBusWrite32(0x802000C0, 0x80003080);
    pc87560IntRoute(kGpibIntSource, kGpibIntLevel, 1);
}

void writeGpibReg(uint32_t offset, uint8_t value)
{
    sysBusWrite8(kGpibRegisterBase + offset, value);
}

uint8_t readGpibReg(uint32_t offset)
{
    return sysBusRead8(kGpibRegisterBase + offset);
}

void gpibSetWrapBit()
{
    miscRegSaved = readGpibReg(kMiscRegister);
    // Writes the whole register, so its other bits become 0 until the restore.
    writeGpibReg(kMiscRegister, kWrapBit);
}

void gpibRestoreWrapBit()
{
    writeGpibReg(kMiscRegister, static_cast<uint8_t>(miscRegSaved));
}

void gpibDiagReset()
{
    // Some offsets appear several times with different values, so the order matters. The row for
    // 0x15 sets the wrap bit again.
    static constexpr uint8_t kSequence[][2] = {
        {0x0A, 0x80}, {0x0A, 0x99}, {0x0A, 0x02}, {0x06, 0x00}, {0x0E, 0x00}, {0x00, 0x00},
        {0x02, 0x00}, {0x04, 0x00}, {0x0C, 0x80}, {0x0C, 0x80}, {0x0C, 0x00}, {0x08, 0x00},
        {0x0A, 0x00}, {0x0A, 0x60}, {0x1F, 0x00}, {0x15, 0x04}, {0x1C, 0xB2}, {0x0D, 0x00},
    };
    for (const auto& write : kSequence)
        writeGpibReg(write[0], write[1]);
}

void logGpibFailure(char* result, uint16_t offset, uint16_t expected, uint16_t actual)
{
    logFailure(result, "reg ofst=0x%x, exp=0x%x, act=0x%x", "reg ofst=0x%x, exp=0x%x, act=0x%x\n", offset,
               expected, actual);
}

// Here expected is a mask of the bits that had to be 1, not a full register value.
void logGpibFailureSet(char* result, uint16_t offset, uint16_t expected, uint16_t actual)
{
    logFailure(result, "reg ofst=0x%x, exp=0x%x (bits should be set), act=0x%x",
               "reg ofst=0x%x, exp=0x%x (bits should be set), act=0x%x\n", offset, expected, actual);
}

void logGpibFailureClear(char* result, uint16_t offset, uint16_t expected, uint16_t actual)
{
    logFailure(result, "reg ofst=0x%x, exp=0x%x (bits should be cleared), act=0x%x",
               "reg ofst=0x%x, exp=0x%x (bits should be clered), act=0x%x\n", offset, expected, actual);
}

int32_t testGpib(TestParams_s* params, char* result)
{
    std::strcpy(result, " ");
    if (driver != nullptr && driver->isGPIBonLine()) {
        // The port leaves the bus before its registers are disturbed. If that fails, the test ends
        // with no register written.
        const int status = driver->placeGPIBonOrOffLine(0);
        if (status != 0) {
            std::snprintf(result, kCalDiagResultBytes, "placeGPIBonOrOffLine returned error %d", status);
            return kFail;
        }
    }

    gpibSetWrapBit();
    gpibDiagReset();
    // The state outlives a run, so an earlier failure must be cleared here.
    firstFailureLogged = 0;
    testResult = kPass;
    verbose = params != nullptr && params->verbose != 0;

    runSteps(result);

    gpibDiagReset();
    // Has to follow the reset, which writes the wrap bit itself and would undo the restore.
    gpibRestoreWrapBit();

    const uint32_t mode =
        dbDirty != nullptr ? dbDirty->getEnum(gpibMgr_mode, dbErrorLog, GPIBtalkListen) : GPIBtalkListen;
    // After a failed register check the port stays off the bus.
    if (testResult == kPass) {
        int status = placeOnOrOffLine(1);
        // In off-bus mode the port goes on line and, if that worked, off again, so both directions
        // are tried and it ends off the bus.
        if (status == 0 && mode == GPIBoffBus)
            status = placeOnOrOffLine(0);
        if (status != 0) {
            std::snprintf(result, kCalDiagResultBytes, "placeGPIBonOrOffLine returned error %d", status);
            testResult = kFail;
        }
    }
    diagGpibTestWarning(0, 0, 0);
    return testResult;
}

namespace {
// The initializer is there for its call, which enters testGpib in the diagnostics table as entry
// 78 during static initialization.
const bool kEntrySet = calDiagSetEntry(78, testGpib);
}

SHELL_FUNC(gpibHwInitC);
SHELL_FUNC(testGpib);
SHELL_FUNC(writeGpibReg);
SHELL_FUNC(readGpibReg);
SHELL_FUNC(gpibSetWrapBit);
SHELL_FUNC(gpibRestoreWrapBit);
SHELL_FUNC(gpibDiagReset);
SHELL_VAR(miscRegSaved);
