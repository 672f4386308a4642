// Register diagnostics of the thirteen tested devices of the register layer
// (AllTestedDevices, index 0 ATOD to 12 PaiBase): data lines (a walking bit through
// the test register's width), address lines (patterns on elements one address bit
// apart, no other element may change) and walking ones through every element of the
// walk register. Every test saves what it overwrites and writes it back, also after a
// failure. Messages: "<step> <device>[<instance>]/<register>+0x<element> exp/act
// 0x<expected>/0x<actual>", the instance only for devices with more than one.
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

constexpr int32_t kRegDiagDevices = 13;
constexpr int32_t DIAG_MAX_TESTMSG_LEN = 73;
constexpr int32_t kTestableRegsCapacity = 509;

// Element widths of the walk registers with a table of their own (0: not tested).
extern const uint8_t DemuxWidths[128];
extern const uint8_t DsyWidths[238];
extern const uint8_t GtlWidths[512];
extern const uint8_t PaiBaseWidths[11];

// Debug switch of RegisterDiags (regList prints "Invalid devID." only with it).
extern int32_t CvxDiagDebug;

// Data-line, address-line and then walking-ones tests of device `index` on each of its
// instances; 'F' with "Invalid devID" for an index above 12.
int32_t RegisterDiag(int32_t index, TestParams_s* params, char* text);
// Walking ones through the device's walk register; "Invalid devID." above 12.
int32_t regWalkTest(int32_t index, TestParams_s* params, char* text);

// Writes "<prefix> <device>[<instance>]/<register>+0x%03lx exp/act 0x%lx/0x%lx" over
// `prefix` (at most DIAG_MAX_TESTMSG_LEN characters; longer is an assertion).
void resultsPrint(char* prefix, int32_t index, int32_t instance, const char* reg, int32_t element,
                  uint32_t expected, uint32_t actual);
// The first failure's message becomes the result text, later ones "%s, more failures...".
void failurePrint(const char* message, char* text);
void diagErrMsg_ExpAct(char* buffer, uint32_t expected, uint32_t actual);
void diagErrMsg_MinMax(char* buffer, uint32_t minimum, uint32_t maximum, uint32_t actual);

// Shell commands: all devices; a device's register map; the testable registers.
int32_t RegisterDiags(int32_t debug);
int32_t regList(int32_t index);
int32_t findTestableRegQty();
int32_t pelnorTestableRegs(int32_t save);
int32_t saveTestableRegs();
int32_t restoreTestableRegs();
int32_t saveRestoreRegsTest();

// Test functions of the function table (ids 11 to 36) and the two outside it.
#define REG_DIAG_DEVICES(X) \
    X(ATOD)                 \
    X(AuxTrig)              \
    X(BTL)                  \
    X(DAC)                  \
    X(DEMUX)                \
    X(DTC)                  \
    X(Dsy)                  \
    X(EXTL)                 \
    X(TovarnAtten)          \
    X(TovarnPreamp)         \
    X(GTL)                  \
    X(PLL)                  \
    X(PaiBase)
#define REG_DIAG_DECLARE(name)                               \
    int32_t testReg##name(TestParams_s* params, char* text); \
    int32_t testRegWalk##name(TestParams_s* params, char* text);
REG_DIAG_DEVICES(REG_DIAG_DECLARE)
REG_DIAG_DECLARE(VOut)
#undef REG_DIAG_DECLARE
