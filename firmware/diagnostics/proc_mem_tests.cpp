/*
 * Tests memory by writing patterns and reading them back, and checks the PCI bus against a list of
 * expected chips. The routines that take a start address and a step are shared: the DRAM tests run
 * them on a block borrowed from the system pool, the NVRAM test on the live window after saving
 * its contents. Results are one character, P, F or * for not run, with the first failure described
 * in text. The test functions enter themselves in the diagnostics function table while static
 * objects are initialised, and the shell can call them directly.
 */
#include "diagnostics/proc_mem_tests.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/diag_console.h"
#include "dram_faults_sim.h"
#include "memLib.h"
#include "platform/nvram_use_lock.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "sysLib.h"

// The order matters to memCellTest, which expects entry p - 1 in a word before it writes entry p.
// The last entry is what its closing pass looks for.
uint32_t testPattern[NUMBER_OF_MEM_TEST_PATTERNS] = {0xAAAAAAAA, 0xCCCCCCCC, 0xF0F0F0F0,
                                                     0x55555555, 0x00000000, 0xFFFFFFFF};
int32_t DRAM_TEST_SKIP_BYTES = 1024;
uint32_t NVRAM_START_ADDR = 0xFD0E0000;
int32_t NVRAM_SIZE = 0x20000;
// A step of 0 becomes a stride of one word in visitWords, so the NVRAM tests visit each word
// unless this is raised.
int32_t NVtest_skipSize = 0;
int32_t DramTestDebugFlag = 0;
int32_t DramTestMaxPoolBytes = 0x400000;
int32_t NvramTestLockWaitMs = 5000;

// Must stay in ascending address order, because testScanPciBus goes through it once alongside its
// rising addresses. Entries also have to lie within 0x80005000 to 0x8000F000, the range it scans,
// or they are reported as not found.
const DiagPciDevice diagPciDevices[] = {
    {0x80006000, 0x0203, SYS_PAI_PCI_VENDOR_ID, "PAI chip"},
    {0x80006800, 0x0000, 0x1093, "GPIB chip"},
    {0x8000A000, 0x0002, 0x100B, "System I/O chip"},
    {0, 0, 0, nullptr},
};
// Addresses where a chip may be present without being reported as unknown; 0 ends the list.
const uint32_t pciDevice_ignoreList[] = {0x80007000, 0x8000B000, 0};

namespace {

constexpr char kPass = 'P';
constexpr char kFail = 'F';
constexpr char kNotRun = '*';

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }

// The visited words of [start, start + size) at a step of `step` bytes.
template <typename Visit>
void visitWords(volatile uint32_t* start, uint32_t size, uint32_t step, Visit visit)
{
    // Turns bytes into words: a step of 1024 gives a stride of 256 words, and steps of 0 to 3 give
    // 1 rather than a loop that stands still.
    const uint32_t stride = step / 4 == 0 ? 1 : step / 4;
    for (uint32_t k = 0; k < size / 4; k += stride)
        visit(start + k);
}

int32_t mismatch(volatile uint32_t* at, uint32_t expected, uint32_t actual, char* text)
{
    std::snprintf(text, kCalDiagResultBytes, "addr=0x%lx: exp=0x%lx act=0x%lx \n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(at)), static_cast<unsigned long>(expected),
                  static_cast<unsigned long>(actual));
    return kFail;
}

volatile uint32_t* nvramWords()
{
    return static_cast<volatile uint32_t*>(boardsimMapAddress(NVRAM_START_ADDR, static_cast<size_t>(NVRAM_SIZE)));
}

}  // namespace

int32_t diagWalkingOne(volatile uint32_t* word, int32_t firstBit, int32_t debug, char* text)
{
    int32_t status = kPass;
    // Goes on after a failing bit so that debug output shows them all, while text keeps the first
    // one. The word is left holding 0x80000000, so a caller that needs its old value must save it.
    for (int32_t bit = firstBit; bit < 32; ++bit) {
        const uint32_t written = 1u << bit;
        boardsimMemWrite32(word, written);
        const uint32_t got = boardsimMemRead32(word);
        if (got == written)
            continue;
        if (status == kPass)
            std::snprintf(text, kCalDiagResultBytes, "bit %ld failed: act/exp = %08lx/%08lx", static_cast<long>(bit),
                          static_cast<unsigned long>(got), static_cast<unsigned long>(written));
        status = kFail;
        if (debug)
            diagConsolePrint("bit %ld failed: act/exp = 0x%08lx/0x%08lx\n", static_cast<long>(bit),
                       static_cast<unsigned long>(got), static_cast<unsigned long>(written));
    }
    return status;
}

int32_t memCellTest(volatile uint32_t* start, uint32_t size, uint32_t step, char* text)
{
    visitWords(start, size, step, [](volatile uint32_t* w) { boardsimMemWrite32(w, testPattern[0]); });
    int32_t status = kPass;
    for (int32_t p = 1; p < NUMBER_OF_MEM_TEST_PATTERNS && status == kPass; ++p)
        visitWords(start, size, step, [&](volatile uint32_t* w) {
            // visitWords cannot be stopped early, so the remaining visits do nothing. This also
            // keeps the first mismatch in text.
            if (status != kPass)
                return;
            const uint32_t got = boardsimMemRead32(w);
            // Check and rewrite share one visit: with p = 1 a word must still read 0xAAAAAAAA and
            // then receives 0xCCCCCCCC. A write that disturbs a word further on is noticed when
            // that word is reached.
            if (got != testPattern[p - 1]) {
                status = mismatch(w, testPattern[p - 1], got, text);
                return;
            }
            boardsimMemWrite32(w, testPattern[p]);
        });
    if (status != kPass)
        return status;
    // The loop above ends by writing the last pattern, 0xFFFFFFFF, which has not been read back
    // until this pass.
    visitWords(start, size, step, [&](volatile uint32_t* w) {
        const uint32_t got = boardsimMemRead32(w);
        if (status == kPass && got != testPattern[NUMBER_OF_MEM_TEST_PATTERNS - 1])
            status = mismatch(w, testPattern[NUMBER_OF_MEM_TEST_PATTERNS - 1], got, text);
    });
    return status;
}

int32_t memMarchTest(volatile uint32_t* start, uint32_t size, uint32_t step, char* text)
{
    // Each word is given the low 32 bits of its own address. If two addresses reach the same cell,
    // the later write wins and the earlier address reads back a foreign value. Writing must
    // therefore be complete before checking starts.
    auto own = [](volatile uint32_t* w) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)); };
    visitWords(start, size, step, [&](volatile uint32_t* w) { boardsimMemWrite32(w, own(w)); });
    int32_t status = kPass;
    visitWords(start, size, step, [&](volatile uint32_t* w) {
        const uint32_t got = boardsimMemRead32(w);
        if (status == kPass && got != own(w))
            status = mismatch(w, own(w), got, text);
    });
    return status;
}

void getDramMemToTest(char** block, uint32_t* size)
{
    *block = nullptr;
    *size = 0;
    int largest = memPartFindMax(memSysPartId);
    if (largest > DramTestMaxPoolBytes)
        largest = DramTestMaxPoolBytes;
    if (largest <= 0x80000)
        return;
    // Leaves 0x80000 bytes of the largest free block to the rest of the system. At the default cap
    // of 0x400000 the first attempt is 0x380000, and refusals lead to 0x280000, 0x180000 and
    // 0x80000 before giving up.
    uint32_t want = static_cast<uint32_t>(largest) - 0x80000;
    for (;;) {
        *block = static_cast<char*>(memPartAlloc(memSysPartId, want));
        if (*block != nullptr) {
            *size = want;
            return;
        }
        // Ends the retries and keeps the unsigned subtraction below from wrapping.
        if (want <= 0xFFFFF)
            return;
        want -= 0x100000;
    }
}

int32_t dramTest(int32_t kind, char* text)
{
    char* block = nullptr;
    uint32_t size = 0;
    getDramMemToTest(&block, &size);
    if (block == nullptr) {
        diagConsolePrint("\n\nERROR: Could not allocate %ld of dram. Dram was not tested \n", static_cast<long>(size));
        std::snprintf(text, kCalDiagResultBytes, "Could not allocate %ld of dram. Dram was not tested",
                      static_cast<long>(size));
        return kNotRun;
    }
    if (DramTestDebugFlag) {
        diagConsolePrint("Testing %ld bytes of dram \n", static_cast<long>(size));
        diagConsolePrint("begAddr = 0x%lx\nendAddr = 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)),
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block + size)));
    }
    auto* words = reinterpret_cast<volatile uint32_t*>(block);
    // Starts as failed, so that an unknown kind cannot come out as a pass.
    int32_t status = kFail;
    if (kind == 1)
        status = memCellTest(words, size, static_cast<uint32_t>(DRAM_TEST_SKIP_BYTES), text);
    else if (kind == 2)
        status = memMarchTest(words, size, static_cast<uint32_t>(DRAM_TEST_SKIP_BYTES), text);
    else {
        diagConsolePrint("INVALID DRAM TEST IS REQUESTED\n");
        SYS_ASSERT(kind == 1 || kind == 2);
    }
    memPartFree(memSysPartId, block);
    return status;
}

int32_t testDramWalkingOne(TestParams_s* params, char* text)
{
    text[0] = '\0';
    auto* word = static_cast<volatile uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    if (word == nullptr)
        return kNotRun;
    const int32_t status = diagWalkingOne(word, 0, params != nullptr ? params->verbose : 0, text);
    std::free(const_cast<uint32_t*>(word));
    return status;
}

int32_t testDramCellTest(TestParams_s* params, char* text)
{
    text[0] = '\0';
    // dramTest takes no parameters block, so the verbose setting reaches it through this global.
    DramTestDebugFlag = params != nullptr ? params->verbose : 0;
    return dramTest(1, text);
}

int32_t testDramMarchTest(TestParams_s* params, char* text)
{
    text[0] = '\0';
    DramTestDebugFlag = params != nullptr ? params->verbose : 0;
    return dramTest(2, text);
}

void csum_bytes(const uint8_t* data, uint32_t length, uint8_t* first, uint8_t* second)
{
    uint32_t s1 = 0, s2 = 0;
    for (uint32_t k = 0; k < length; ++k) {
        s1 += data[k];
        // One subtraction is enough, as the sum is at most 255 + 255 = 510. Bytes 0xFF, 0x01 give
        // s1 = 255, then 256 which becomes 1; s2 likewise goes 255, then 256 to 1.
        if (s1 >= 256)
            s1 -= 255;
        s2 += s1;
        if (s2 >= 256)
            s2 -= 255;
    }
    *first = static_cast<uint8_t>(s2);
    *second = static_cast<uint8_t>(s1);
}

int32_t testNvram(TestParams_s* params, char* text)
{
    text[0] = '\0';
    volatile uint32_t* nv = nvramWords();
    if (nv == nullptr) {
        std::snprintf(text, kCalDiagResultBytes, "NVRAM window not mapped");
        return kNotRun;
    }
    const auto size = static_cast<uint32_t>(NVRAM_SIZE);
    // Nothing else may write the NVRAM while its live contents are overwritten; a
    // writer that never lets go leaves the test not run rather than waiting for ever.
    if (!nvramUseLockFor(NvramTestLockWaitMs)) {
        std::snprintf(text, kCalDiagResultBytes, "NVRAM in use, not tested");
        return kNotRun;
    }
    // Releases the lock on whichever return follows, and not before the restored contents have
    // been checked.
    struct Unlock {
        ~Unlock() { nvramUseUnlock(); }
    } unlock;
    auto* bytes = const_cast<uint8_t*>(reinterpret_cast<volatile uint8_t*>(nv));
    uint8_t before1 = 0, before2 = 0;
    csum_bytes(bytes, size, &before1, &before2);
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    // Without room for a copy the test stops here, before the first write to the NVRAM.
    if (copy == nullptr) {
        diagConsolePrint("Could not allocate %ld bytes of memory \n", static_cast<long>(size));
        return kNotRun;
    }
    std::memcpy(copy, bytes, size);
    int32_t status = diagWalkingOne(nv, 0, params != nullptr ? params->verbose : 0, text);
    if (status == kPass)
        status = memCellTest(nv, size, static_cast<uint32_t>(NVtest_skipSize), text);
    if (status == kPass)
        status = memMarchTest(nv, size, static_cast<uint32_t>(NVtest_skipSize), text);
    // Runs after a failed test too, since each of the three tests overwrites live contents.
    std::memcpy(bytes, copy, size);
    std::free(copy);
    uint8_t after1 = 0, after2 = 0;
    csum_bytes(bytes, size, &after1, &after2);
    if (after1 != before1 || after2 != before2) {
        diagConsolePrint("Incorrect checksum value. NVRAM contents may have been messed up\n");
        // A failed restore is a failure, whatever the tests found.
        if (status == kPass)
            std::snprintf(text, kCalDiagResultBytes, "Incorrect checksum value. NVRAM contents may have been messed up");
        status = kFail;
    }
    return status;
}

bool pciTest_ignorePciDevice(uint32_t address)
{
    for (const uint32_t* a = pciDevice_ignoreList; *a != 0; ++a)
        if (*a == address)
            return true;
    return false;
}

void PciRead(uint32_t address, int32_t reg, uint32_t* value)
{
    // The address has to be written before the data is read. Registers count in 4-byte units, so
    // reg 1 is address + 4; both words are byte-swapped, 0x80006000 going out as 0x00600080.
    sysBusWrite32(0xFEC00000u, swap32(address + 4u * static_cast<uint32_t>(reg)));
    *value = swap32(sysBusRead32(0xFEE00000u));
}

uint32_t scanPciDevice2(uint32_t address)
{
    uint32_t id = 0;
    // Register 0 holds the device id in its upper half and the vendor id in its lower half.
    PciRead(address, 0, &id);
    return id;
}

void scanPciDevice(uint32_t address)
{
    const uint32_t id = scanPciDevice2(address);
    diagConsolePrint("PCI device Id       :\t0x%04lx\n", static_cast<unsigned long>(id >> 16));
    diagConsolePrint("PCI vendor Id       :\t0x%04lx\n", static_cast<unsigned long>(id & 0xFFFF));
}

int32_t testScanPciBus(TestParams_s* params, char* text)
{
    text[0] = '\0';
    const bool debug = params != nullptr && params->verbose != 0;
    int32_t status = kPass;
    char failure[kCalDiagResultBytes];
    auto fail = [&] {
        if (status == kPass)
            std::snprintf(text, kCalDiagResultBytes, "%s", failure);
        status = kFail;
        if (debug)
            diagConsolePrint("FAILURE: %s\n", failure);
    };
    const DiagPciDevice* next = diagPciDevices;
    for (uint32_t number = 10; number <= 30; ++number) {
        // Device numbers are 2048 bytes apart: number 12 gives 0x80006000, the first entry of
        // diagPciDevices.
        const uint32_t address = 0x80000000u + number * 2048u;
        const uint32_t id = scanPciDevice2(address);
        const auto device = static_cast<unsigned>(id >> 16);
        const auto vendor = static_cast<unsigned>(id & 0xFFFF);
        if (next->address != 0 && address == next->address) {
            if (vendor != next->vendorId) {
                std::snprintf(failure, sizeof failure, "addr:%08lx dev/venId= %04x/%04x expVenId=%04x (%s)",
                              static_cast<unsigned long>(address), device, vendor, next->vendorId, next->name);
                fail();
            } else if (debug) {
                diagConsolePrint("addr:%08lx dev/venId= %04x/%04x (%s)\n", static_cast<unsigned long>(address), device,
                           vendor, next->name);
            }
            // Moves on whether or not the vendor matched, so a wrong or absent chip is reported
            // once and the following entries still line up.
            ++next;
        } else if (vendor != 0xFFFF && !pciTest_ignorePciDevice(address)) {
            // A vendor id of 0xFFFF means that no device answered, so an empty slot is not
            // reported.
            std::snprintf(failure, sizeof failure, "addr: %08lx dev/vendId: %04x/%04x (UNKNOWN DEVICE)",
                          static_cast<unsigned long>(address), device, vendor);
            fail();
        }
    }
    // Whatever the scan did not reach is reported as missing.
    for (; next->address != 0; ++next) {
        std::snprintf(failure, sizeof failure, "addr: %08lx (%s) - DEVICE NOT FOUND",
                      static_cast<unsigned long>(next->address), next->name);
        fail();
    }
    return status;
}

namespace {
// The initialiser is run for its side effect of filling the function table; the constant itself
// carries no information.
const bool kEntriesSet = [] {
    calDiagSetEntry(74, testDramWalkingOne);
    calDiagSetEntry(75, testDramCellTest);
    calDiagSetEntry(76, testDramMarchTest);
    calDiagSetEntry(77, testNvram);
    calDiagSetEntry(82, testScanPciBus);
    return true;
}();
}  // namespace

SHELL_VAR(DRAM_TEST_SKIP_BYTES);
SHELL_VAR(NVtest_skipSize);
SHELL_VAR(DramTestDebugFlag);
SHELL_VAR(DramTestMaxPoolBytes);
SHELL_VAR(NvramTestLockWaitMs);
SHELL_FUNC(testDramWalkingOne);
SHELL_FUNC(testDramCellTest);
SHELL_FUNC(testDramMarchTest);
SHELL_FUNC(testNvram);
SHELL_FUNC(testScanPciBus);
SHELL_FUNC(scanPciDevice);
SHELL_FUNC(scanPciDevice2);
