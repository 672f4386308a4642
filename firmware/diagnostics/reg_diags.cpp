/*
 * Checks device registers by writing patterns through the rax access functions and reading them
 * back. Everything is driven by kTests, whose row number is also the index into AllTestedDevices.
 * RegisterDiag tests data lines, then address lines, then hands over to regWalkTest, which walks a
 * one through the elements; each stage puts back the old values and testing stops at the first
 * failure. Messages are built in the shared scratch buffer and passed to the caller's text through
 * failurePrint. A separate pair of functions saves and restores the walkable registers of instance
 * 0 in a fixed order.
 */
#include "diagnostics/reg_diags.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "diagnostics/diag_console.h"
#include "platform/hw/acquisition_type.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

int32_t CvxDiagDebug = 0;

namespace {

constexpr char kPass = 'P';
constexpr char kFail = 'F';
constexpr int kMaxAddressElements = 9;

// What to test on one device. The zero and null entries fall back to the register's own
// description, so a row spells out just what differs from it.
struct DeviceTest {
    const char* testReg;      // data- and address-line register
    int32_t dataElement;
    int32_t dataWidth;        // 0: the register's own
    int32_t addressElements[kMaxAddressElements];
    int32_t addressQty;
    int32_t addressWidth;     // 0: the register's own
    const char* walkReg;
    int32_t walkElements;     // 0: the register's own element count
    // A width of 0 in this table marks an element that the walk leaves alone.
    const uint8_t* widths;    // null: every element has the register's width
    // Instances below this number are not tested; the DECIREG row starts at instance 1.
    int32_t firstInstance;
};

// Rows must follow the order of AllTestedDevices. Address elements are chosen to exercise address
// lines: in the ALLBTLREGS row 1, 2, 4, 8 and 16 each differ from 0 in a single bit, so a dead
// line makes two of them answer as one.
const DeviceTest kTests[kRegDiagDevices] = {
    {"INIT", 0, 0, {0, 1}, 2, 0, "INIT", 0, nullptr, 0},
    {"DIAGTESTREG", 0, 0, {0}, 1, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"ALLBTLREGS", 0, 0, {0, 1, 2, 4, 8, 16}, 6, 0, "ALLBTLREGS", 24, nullptr, 0},
    {"DIAGTESTREG", 1, 0, {0, 1, 2, 4, 8, 16, 32}, 7, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"DECIREG", 0, 0, {0, 1, 3, 7, 15, 19, 51, 67}, 8, 0, "DECIREG", 128, DemuxWidths, 1},
    {"DIAGTESTREG", 0, 0, {0, 1, 2}, 3, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"DIAGTESTREG", 49, 0, {51, 50, 49, 53, 61, 33, 18, 113, 179}, 9, 8, "DIAGTESTREG", 238, DsyWidths, 0},
    {"ExtendedTriggerLogic", 0, 0, {0, 1, 2, 4}, 4, 0, "ExtendedTriggerLogic", 0, nullptr, 0},
    {"Coupling", 0, 0, {0, 1, 2}, 3, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"DIAGTESTREG", 1, 0, {0, 1, 2}, 3, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"DIAGTESTREG", 245, 0, {240, 241, 242, 243, 251, 507}, 6, 6, "DIAGTESTREG", 512, GtlWidths, 0},
    {"DIAGTESTREG", 0, 0, {0, 1, 2}, 3, 0, "DIAGTESTREG", 0, nullptr, 0},
    {"DIAGTESTREG", 1, 23, {8, 9, 10, 0}, 4, 12, "DIAGTESTREG", 11, PaiBaseWidths, 0},
};

// Cleared at the start of RegisterDiag and regWalkTest, so that it covers one call.
bool FailureMsgWritten = false;
// Holds a short prefix first and then the full message, which resultsPrint writes back in place.
// It must therefore have room for DIAG_MAX_TESTMSG_LEN characters and the terminator.
char scratch[113];
uint32_t savedValues[kTestableRegsCapacity];

// Width 8 gives 0xFF. Width 32 is handled apart because shifting a 32-bit value by 32 is
// undefined, and a width of 0 or less gives an empty mask.
uint32_t maskOf(int32_t width) { return width >= 32 ? 0xFFFFFFFFu : width <= 0 ? 0 : (1u << width) - 1; }

const RaxDevice* deviceOf(int32_t index) { return AllTestedDevices[index]; }

const RaxRegister* registerOf(const RaxDevice* device, const char* name)
{
    for (uint16_t k = 0; k < device->regQty; ++k)
        if (std::strcmp(device->registerTable[k].name, name) == 0)
            return &device->registerTable[k];
    return nullptr;
}

// An element of a register held in the device's shadows must stay inside them:
// beyond they are other memory, not the device.
bool elementExists(const RaxRegister* reg, int32_t element)
{
    // A negative index means the register is not kept in the shadows, so there is no bound to
    // apply.
    if (reg->shadowIndex < 0)
        return true;
    // Elements past the register's own members are accepted while they stay inside the shadows:
    // with shadowIndex 10 and shadowQty 20, element 9 exists even if members is 1, and element 10
    // does not.
    return element < reg->members || reg->shadowIndex + element < reg->device->shadowQty;
}

uint32_t readElement(const RaxRegister* reg, int32_t instance, int32_t element)
{
    return static_cast<uint32_t>(raxRead(reg, instance, element));
}

void writeElement(const RaxRegister* reg, int32_t instance, int32_t element, uint32_t value)
{
    raxWrite(reg, instance, element, static_cast<int32_t>(value), nullptr);
}

int32_t walkCount(int32_t index, const RaxRegister* reg)
{
    return kTests[index].walkElements > 0 ? kTests[index].walkElements : reg->members;
}

int32_t walkWidth(int32_t index, const RaxRegister* reg, int32_t element)
{
    return kTests[index].widths != nullptr ? kTests[index].widths[element] : reg->width;
}

void report(bool failed, bool debug, const char* failText, const char* passText, int32_t index, int32_t instance,
            const RaxRegister* reg, int32_t element, uint32_t expected, uint32_t actual, char* text)
{
    // A pass without debug output leaves both scratch and text untouched, so text stays empty
    // until something fails.
    if (!failed && !debug)
        return;
    std::snprintf(scratch, sizeof scratch, "%s", failed ? failText : passText);
    // Has to come before failurePrint, since it turns the prefix in scratch into the complete
    // message.
    resultsPrint(scratch, index, instance, reg->name, element, expected, actual);
    if (failed)
        failurePrint(scratch, text);
    if (debug)
        diagConsolePrint("%s\n", scratch);
}

// Data lines of one instance: a single bit walking through the width, ending with 0.
char dataLines(int32_t index, int32_t instance, const RaxRegister* reg, bool debug, char* text)
{
    const DeviceTest& t = kTests[index];
    const int32_t width = t.dataWidth > 0 ? t.dataWidth : reg->width;
    const uint32_t mask = maskOf(width);
    // A data element outside the shadows counts as passed, because there is nothing of the device
    // to test.
    if (!elementExists(reg, t.dataElement))
        return kPass;
    const uint32_t saved = readElement(reg, instance, t.dataElement) & mask;
    char status = kPass;
    uint32_t value = 0;
    // Takes width + 1 steps. For width 8 the values are 1, 2, 4 and so on to 0x80, and the last
    // shift falls out of the mask and leaves 0.
    for (int32_t i = 0; i <= width && status == kPass; ++i) {
        value = i == 0 ? 1u : (value << 1) & mask;
        writeElement(reg, instance, t.dataElement, value);
        const uint32_t got = readElement(reg, instance, t.dataElement) & mask;
        if (got != value)
            status = kFail;
        report(got != value, debug, "DataLineTstStepFail-", "DataLineTstStepPass-", index, instance, reg,
               t.dataElement, value, got, text);
    }
    // Done after a failure as well, so the test does not leave its pattern behind.
    writeElement(reg, instance, t.dataElement, saved);
    return status;
}

// Address lines of one instance: each element in turn holds the pattern while every
// later one must still read 0.
char addressLines(int32_t index, int32_t instance, const RaxRegister* reg, bool debug, char* text)
{
    const DeviceTest& t = kTests[index];
    const uint32_t mask = maskOf(t.addressWidth > 0 ? t.addressWidth : reg->width);
    int32_t elements[kMaxAddressElements];
    uint32_t saved[kMaxAddressElements];
    int32_t qty = 0;
    // Drops elements outside the shadows and keeps the order of the rest; qty may end up smaller
    // than addressQty.
    for (int32_t k = 0; k < t.addressQty; ++k)
        if (elementExists(reg, t.addressElements[k]))
            elements[qty++] = t.addressElements[k];
    // All elements must read 0 before the first pattern is written, as the loop below takes any
    // other value for a disturbance.
    for (int32_t k = 0; k < qty; ++k) {
        saved[k] = readElement(reg, instance, elements[k]);
        writeElement(reg, instance, elements[k], 0);
    }
    char status = kPass;
    char failText[16], passText[16];
    for (int32_t pass = 0; pass < 2 && status == kPass; ++pass) {
        // The second pass uses the complement: for an 8-bit mask 0x55 and then 0xAA, so each bit
        // is seen both set and clear.
        const uint32_t pattern = (0x55555555u << pass) & mask;
        for (int32_t k = 0; k < qty && status == kPass; ++k) {
            writeElement(reg, instance, elements[k], pattern);
            const uint32_t got = readElement(reg, instance, elements[k]) & mask;
            std::snprintf(failText, sizeof failText, "Mismatch%d  -", static_cast<int>(pass));
            std::snprintf(passText, sizeof passText, "Passed%d    -", static_cast<int>(pass));
            if (got != pattern)
                status = kFail;
            report(got != pattern, debug, failText, passText, index, instance, reg, elements[k], pattern, got, text);
            std::snprintf(failText, sizeof failText, "Changed%d   -", static_cast<int>(pass));
            std::snprintf(passText, sizeof passText, "Unchanged%d -", static_cast<int>(pass));
            // Looking at later elements is enough to try each pair once per pass: with three
            // elements the pairs are 0-1, 0-2 and 1-2.
            for (int32_t later = k + 1; later < qty && status == kPass; ++later) {
                const uint32_t other = readElement(reg, instance, elements[later]) & mask;
                if (other != 0)
                    status = kFail;
                report(other != 0, debug, failText, passText, index, instance, reg, elements[later], 0, other,
                       text);
            }
            // The second pass relies on this: without it the elements would still hold the first
            // pattern when they are expected to read 0.
            writeElement(reg, instance, elements[k], 0);
        }
    }
    for (int32_t k = 0; k < qty; ++k)
        writeElement(reg, instance, elements[k], saved[k]);
    return status;
}

// Walking ones through every element of one instance that has a width.
char walkOnes(int32_t index, int32_t instance, const RaxRegister* reg, bool debug, char* text)
{
    const int32_t count = walkCount(index, reg);
    // Indexed by element number, so a row may walk at most 512 elements, which the row with
    // GtlWidths uses in full. Being static it is shared between calls, so two walks must not
    // overlap.
    static uint32_t saved[512];
    for (int32_t e = 0; e < count; ++e) {
        if (walkWidth(index, reg, e) == 0 || !elementExists(reg, e))
            continue;
        saved[e] = readElement(reg, instance, e);
        writeElement(reg, instance, e, 0);
        (void)readElement(reg, instance, e);
    }
    char status = kPass;
    for (int32_t e = 0; e < count && status == kPass; ++e) {
        const int32_t width = walkWidth(index, reg, e);
        if (width == 0 || !elementExists(reg, e))
            continue;
        const uint32_t mask = maskOf(width);
        bool walked = true;
        // Ends from inside, so that 0 is tested too. For width 3 the values are 1, 2, 4 and 0, and
        // the loop leaves after 0 has been read back.
        for (uint32_t value = 1;; value = (value << 1) & mask) {
            value &= mask;
            writeElement(reg, instance, e, value);
            const uint32_t got = readElement(reg, instance, e) & mask;
            if (got != value) {
                status = kFail;
                walked = false;
                report(true, debug, "Wlk1Mismatch2  -", "", index, instance, reg, e, value, got, text);
                break;
            }
            if (value == 0)
                break;
        }
        if (walked)
            report(false, debug, "", "Wlk1Passed2    -", index, instance, reg, e, 0, 0, text);
    }
    // Uses the same conditions as the saving loop, because saved[e] was not filled for the
    // elements skipped there.
    for (int32_t e = 0; e < count; ++e)
        if (walkWidth(index, reg, e) != 0 && elementExists(reg, e))
            writeElement(reg, instance, e, saved[e]);
    return status;
}

}  // namespace

void diagErrMsg_ExpAct(char* buffer, uint32_t expected, uint32_t actual)
{
    // No length is passed, so the buffer must hold 26 bytes: two values of up to 8 hex digits, the
    // fixed text and the terminator.
    std::sprintf(buffer, "exp/act=%lx/%lx", static_cast<unsigned long>(expected), static_cast<unsigned long>(actual));
}

void diagErrMsg_MinMax(char* buffer, uint32_t minimum, uint32_t maximum, uint32_t actual)
{
    // The longest result takes 40 bytes with its terminator.
    std::sprintf(buffer, "min/max=%lx-/%lx act=%lx", static_cast<unsigned long>(minimum),
                 static_cast<unsigned long>(maximum), static_cast<unsigned long>(actual));
}

void resultsPrint(char* prefix, int32_t index, int32_t instance, const char* reg, int32_t element, uint32_t expected,
                  uint32_t actual)
{
    const RaxDevice* device = deviceOf(index);
    char inst[16] = "";
    // The instance number appears in the message just for devices that have more than one.
    if (device->instanceQty > 1)
        std::snprintf(inst, sizeof inst, "[%ld]", static_cast<long>(instance));
    char message[160];
    const int msgLen = std::snprintf(message, sizeof message, "%s %s%s/%s+0x%03lx exp/act 0x%lx/0x%lx", prefix,
                                     device->name, inst, reg, static_cast<unsigned long>(element),
                                     static_cast<unsigned long>(expected), static_cast<unsigned long>(actual));
    // snprintf returns the length the full message would have had, so this notices a long message
    // even when the local buffer has already cut it.
    if (msgLen > DIAG_MAX_TESTMSG_LEN)
        diagConsolePrint("\nWARNING: Test result too big: %d chars\n", msgLen);
    SYS_ASSERT(msgLen <= DIAG_MAX_TESTMSG_LEN);
    const size_t kept = msgLen < DIAG_MAX_TESTMSG_LEN ? static_cast<size_t>(msgLen) : DIAG_MAX_TESTMSG_LEN;
    std::memcpy(prefix, message, kept);
    prefix[kept] = '\0';
}

void failurePrint(const char* message, char* text)
{
    // The first failure is stored as it is. A further one replaces it, with a note added that
    // there are more, so text then shows the latest message and not the first.
    if (!FailureMsgWritten) {
        std::snprintf(text, DIAG_MAX_TESTMSG_LEN + 1, "%s", message);
        FailureMsgWritten = true;
        return;
    }
    std::snprintf(text, DIAG_MAX_TESTMSG_LEN + 1, "%s, more failures...", message);
}

int32_t RegisterDiag(int32_t index, TestParams_s* params, char* text)
{
    FailureMsgWritten = false;
    if (index < 0 || index >= kRegDiagDevices) {
        failurePrint("Invalid devID", text);
        return kFail;
    }
    const bool debug = params != nullptr && params->verbose != 0;
    const RaxDevice* device = deviceOf(index);
    const DeviceTest& t = kTests[index];
    const RaxRegister* reg = registerOf(device, t.testReg);
    // The register name in the row must occur in the device's register table, as the pointer is
    // used from here on without another check.
    SYS_ASSERT(reg != nullptr);
    if (debug)
        diagConsolePrint("*** Beginning data/addr line register diagnostics for DeviceList[%ld] %s[0x0->0x%lx] ***\n\n",
                   static_cast<long>(index), device->name, static_cast<long>(t.addressQty - 1));
    char status = kPass;
    for (int32_t instance = t.firstInstance; instance < device->instanceQty && status == kPass; ++instance) {
        status = dataLines(index, instance, reg, debug, text);
        // Address lines are judged by data read back, so they are tried only after the data lines
        // have passed.
        if (status == kPass)
            status = addressLines(index, instance, reg, debug, text);
    }
    // regWalkTest clears FailureMsgWritten again. That loses nothing, since it is called only
    // while no failure has been written to text.
    if (status == kPass && regWalkTest(index, params, text) == kFail)
        status = kFail;
    return status;
}

int32_t regWalkTest(int32_t index, TestParams_s* params, char* text)
{
    FailureMsgWritten = false;
    if (index < 0 || index >= kRegDiagDevices) {
        failurePrint("Invalid devID.", text);
        return kFail;
    }
    const bool debug = params != nullptr && params->verbose != 0;
    const RaxDevice* device = deviceOf(index);
    const DeviceTest& t = kTests[index];
    const RaxRegister* reg = registerOf(device, t.walkReg);
    SYS_ASSERT(reg != nullptr);
    if (debug)
        diagConsolePrint("*** Beginning walking ones register diagnostics for DeviceList[%ld] %s[0x0->0x%lx] ***\n",
                   static_cast<long>(index), device->name, static_cast<long>(walkCount(index, reg) - 1));
    char status = kPass;
    for (int32_t instance = t.firstInstance; instance < device->instanceQty && status == kPass; ++instance)
        status = walkOnes(index, instance, reg, debug, text);
    return status;
}

// Defines two entry points for a device, the full register test and the walking ones alone. Both
// empty text first, because a passing test writes nothing to it.
#define REG_DIAG_DEFINE_AT(name, index)                                \
    int32_t testReg##name(TestParams_s* params, char* text)           \
    {                                                                  \
        text[0] = '\0';                                                \
        return RegisterDiag(index, params, text);                      \
    }                                                                  \
    int32_t testRegWalk##name(TestParams_s* params, char* text)       \
    {                                                                  \
        text[0] = '\0';                                                \
        return regWalkTest(index, params, text);                       \
    }
REG_DIAG_DEFINE_AT(ATOD, 0)
REG_DIAG_DEFINE_AT(AuxTrig, 1)
REG_DIAG_DEFINE_AT(BTL, 2)
REG_DIAG_DEFINE_AT(DAC, 3)
REG_DIAG_DEFINE_AT(DEMUX, 4)
REG_DIAG_DEFINE_AT(DTC, 5)
REG_DIAG_DEFINE_AT(Dsy, 6)
REG_DIAG_DEFINE_AT(EXTL, 7)
REG_DIAG_DEFINE_AT(TovarnAtten, 8)
REG_DIAG_DEFINE_AT(TovarnPreamp, 9)
REG_DIAG_DEFINE_AT(GTL, 10)
REG_DIAG_DEFINE_AT(PLL, 11)
REG_DIAG_DEFINE_AT(PaiBase, 12)
REG_DIAG_DEFINE_AT(VOut, 13)
#undef REG_DIAG_DEFINE_AT

int32_t RegisterDiags(int32_t debug)
{
    TestParams_s params{'0', 0, 0, static_cast<char>(debug), 0};
    CvxDiagDebug = debug;
    // With another acquisition type the answer is a failure and no register is touched.
    if (acquisitionType != 1)
        return kFail;
    char text[kCalDiagResultBytes];
    int32_t result = kPass;
    for (int32_t index = 0; index < kRegDiagDevices && result != kFail; ++index) {
        const char* name = deviceOf(index)->name;
        if (debug)
            diagConsolePrint("\n****************Testing DeviceList[%ld] %s**************\n", static_cast<long>(index), name);
        text[0] = '\0';
        int32_t status = RegisterDiag(index, &params, text);
        if (status == kPass)
            status = regWalkTest(index, &params, text);
        if (status == kPass)
            diagConsolePrint("*** Register Diagnostics Passed for DeviceList[%ld] %s ***\n", static_cast<long>(index), name);
        else if (status == '?')
            diagConsolePrint("*** NO_OPTION for DeviceList[%ld] %s. ***\n", static_cast<long>(index), name);
        else {
            diagConsolePrint("*** Register Diagnostics Failed for DeviceList[%ld] %s ***\n", static_cast<long>(index), name);
            // Ends the loop, so devices after a failed one are not tested.
            result = kFail;
        }
    }
    return result;
}

int32_t regList(int32_t index)
{
    if (index < 0 || index >= kRegDiagDevices) {
        // Silent unless RegisterDiags was last run with debug on or the variable was set by other
        // means.
        if (CvxDiagDebug)
            diagConsolePrint("Invalid devID.\n");
        return kFail;
    }
    const RaxDevice* device = deviceOf(index);
    for (int32_t instance = 0; instance < device->instanceQty; ++instance)
        for (uint16_t k = 0; k < device->regQty; ++k) {
            // Bits are shown from high to low: startBit 4 with width 3 prints as 06->04.
            const RaxRegister& r = device->registerTable[k];
            for (uint16_t m = 0; m < r.members; ++m)
                diagConsolePrint("DEV %s[%ld](0x%03lx) Bits %02d->%02d %s[%02ld](0x%03lx)\n", device->name,
                           static_cast<long>(instance), static_cast<unsigned long>(device->map[instance].base),
                           r.startBit + r.width - 1, r.startBit, r.name, static_cast<long>(m),
                           static_cast<unsigned long>(r.address + m));
        }
    return kPass;
}

int32_t findTestableRegQty()
{
    int32_t qty = 0;
    for (int32_t index = 0; index < kRegDiagDevices; ++index) {
        const RaxRegister* reg = registerOf(deviceOf(index), kTests[index].walkReg);
        const int32_t count = walkCount(index, reg);
        // Counts by the same two conditions that pelnorTestableRegs applies, so the result is the
        // number of slots that function fills.
        for (int32_t e = 0; e < count; ++e)
            if (walkWidth(index, reg, e) != 0 && elementExists(reg, e))
                ++qty;
    }
    return qty;
}

int32_t pelnorTestableRegs(int32_t save)
{
    const int32_t qty = findTestableRegQty();
    // Checked before the first access, so savedValues cannot overflow and no device is left half
    // restored.
    if (qty > kTestableRegsCapacity) {
        diagConsolePrint("TestableRegsQty of %ld exceeds storage capacity of %d\n", static_cast<long>(qty),
                   static_cast<int>(kTestableRegsCapacity));
        return kFail;
    }
    int32_t slot = 0;
    for (int32_t index = 0; index < kRegDiagDevices; ++index) {
        const RaxRegister* reg = registerOf(deviceOf(index), kTests[index].walkReg);
        const int32_t count = walkCount(index, reg);
        for (int32_t e = 0; e < count; ++e) {
            if (walkWidth(index, reg, e) == 0 || !elementExists(reg, e))
                continue;
            // Slots carry no label. Saving and restoring must visit the same elements in the same
            // order, or a value would go to the wrong register. Both handle instance 0 alone.
            if (save)
                savedValues[slot++] = readElement(reg, 0, e);
            else
                writeElement(reg, 0, e, savedValues[slot++]);
        }
    }
    return kPass;
}

int32_t saveTestableRegs() { return pelnorTestableRegs(1); }
// Needs an earlier saveTestableRegs. Until then savedValues holds zeros, and these would be
// written to the registers.
int32_t restoreTestableRegs() { return pelnorTestableRegs(0); }

int32_t saveRestoreRegsTest()
{
    // Saves and writes the same values straight back. The result tells whether both steps could
    // run; the registers are not compared afterwards.
    if (findTestableRegQty() < 0 || saveTestableRegs() != kPass)
        return kFail;
    return restoreTestableRegs();
}

SHELL_FUNC(RegisterDiags);
SHELL_FUNC(regList);
SHELL_FUNC(findTestableRegQty);
SHELL_FUNC(saveTestableRegs);
SHELL_FUNC(restoreTestableRegs);
SHELL_FUNC(saveRestoreRegsTest);
SHELL_FUNC(pelnorTestableRegs);
// Makes both functions of a device callable from the shell; REG_DIAG_DEVICES applies it to its
// list of names.
#define REG_DIAG_SHELL(name) \
    SHELL_FUNC(testReg##name);   \
    SHELL_FUNC(testRegWalk##name);
REG_DIAG_DEVICES(REG_DIAG_SHELL)
#undef REG_DIAG_SHELL
