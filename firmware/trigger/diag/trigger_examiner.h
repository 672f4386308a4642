// Service diagnostics of the trigger hardware: the GTL and BTL gate arrays, their
// serial set-up chains, counters and time interpolators, the channels' logic
// comparators and the line input, and the edge, logic, glitch, width, slew-rate and
// delayed trigger paths. Each test drives the hardware straight through the
// register layer and the trigger supervisor, checks what it answers and returns 'P'
// or 'F' with its failure text. The diagnostics manager runs them through table
// entries 40 to 60 (free wrappers of the same names below).
#pragma once
#include <cstdint>

#include "diagnostics/diag_func_table.h"

class CvxTriggerExaminer {
public:
    static int32_t ch1LogicTypeComp(TestParams_s* params, char* result);
    static int32_t ch2LogicTypeComp(TestParams_s* params, char* result);
    static int32_t ch3LogicTypeComp(TestParams_s* params, char* result);
    static int32_t ch4LogicTypeComp(TestParams_s* params, char* result);
    static int32_t logicTrigConfDiag(TestParams_s* params, char* result);
    static int32_t singleTrigCompDiag(int32_t source, TestParams_s* params, char* result);
    static int32_t ch1EdgeTrigDiag(TestParams_s* params, char* result);
    static int32_t lineTrigDiag(TestParams_s* params, char* result);
    static int32_t dlyTrigDBETrigAfter(TestParams_s* params, char* result);
    static int32_t dlyTrigDBTRunsAfter(TestParams_s* params, char* result);
    static int32_t slewrateTrigDiag(TestParams_s* params, char* result);
    static int32_t trigAttenSerialReg(TestParams_s* params, char* result);
    static int32_t trigPreampSerialReg(TestParams_s* params, char* result);
    static int32_t trigDTCSerialReg(TestParams_s* params, char* result);
    static int32_t trigExtlSerialReg(TestParams_s* params, char* result);
    static int32_t trigDacSerialReg(TestParams_s* params, char* result);
    static int32_t tICountersDiag(TestParams_s* params, char* result);
    static int32_t gtlBigCountersDiag(TestParams_s* params, char* result);
    static int32_t trigBtlConfidenceDiag(TestParams_s* params, char* result);
    static int32_t trigGtlCompRamDiag(TestParams_s* params, char* result);
    static int32_t glitchTrigDiag(TestParams_s* params, char* result);
    static int32_t pulseWidthDiag(TestParams_s* params, char* result);
    static int32_t trigNibDiag(TestParams_s* params, char* result);
    static int32_t trigNibDiagForTestValue(uint16_t value, TestParams_s* params, char* result);

    // Asserts that the name is not null.
    static void logName(const char* testName, char* result);

    // Auxiliary operations of the tests.
    static bool readTrigStatus(int32_t which);   // 0 MUT, 1 DUT, 2 EPTHO
    static void sysDelayLoop(int32_t milliseconds);   // 0 sleeps 1 us
    static void setFedgeFreqTo(int32_t n);
    static void lineTrig_setLevelForSource(double fraction);
    static double readMainTimeInterp();
    static double readDelayTimeInterp();
    static double rdDeltaCtrHwAction();
    static void loadDiagDspProgToAcqMem();
    static void setGtlIIcompForTrigNibDiag(const uint32_t* program, int32_t words, uint16_t value);
    static bool diagTriggersWithinFor(int32_t n, int32_t event);
    static double diagFindMinMaxPeak(int32_t polarity, int32_t source, int32_t event);

    // Offered for service use.
    static double diagSetLevelTo50Percent(int32_t source, int32_t event);
    // The average period of the source in seconds; 0 when the hardware does not
    // answer within its bounds.
    static double diagDoAveragePeriodMeas(int32_t source, int32_t count);
    static void setupTrigSupervisorForDiag();
    static void turnTNBankBitOn();
    static void turnTNBankBitOff();
    static void setGlitchFilter(int32_t value);
    static void selectGlitchPolarity(int32_t polarity);

    // Declared without an implementation on the hardware: each is an assertion failure.
    static void acqProcInit();
    static int32_t readReg(int32_t which);
    static void writeReg(int32_t which, int32_t value);
    static void modifyRegField(int32_t which, int32_t field, int32_t value);
};

// The GTL II compensation program of the nibble test.
extern const uint32_t gtlProgForTrigNibDiag[32];
// Polls of EPTHO and of PMS that diagDoAveragePeriodMeas makes before it gives up.
extern int32_t diagPeriodMeasMostPolls;

void disableAutoTrigger();
// A place for a bench debugger to stop.
void trigDiagLoop();
void turnOffPreampTrigOut();

// Function-table wrappers (entries 40 to 60).
int32_t ch1LogicTypeComp(TestParams_s* params, char* result);
int32_t ch2LogicTypeComp(TestParams_s* params, char* result);
int32_t ch3LogicTypeComp(TestParams_s* params, char* result);
int32_t ch4LogicTypeComp(TestParams_s* params, char* result);
int32_t ch1EdgeTrigDiag(TestParams_s* params, char* result);
int32_t lineTrigDiag(TestParams_s* params, char* result);
int32_t dlyTrigDBETrigAfter(TestParams_s* params, char* result);
int32_t dlyTrigDBTRunsAfter(TestParams_s* params, char* result);
int32_t slewrateTrigDiag(TestParams_s* params, char* result);
int32_t trigAttenSerialReg(TestParams_s* params, char* result);
int32_t trigPreampSerialReg(TestParams_s* params, char* result);
int32_t trigDTCSerialReg(TestParams_s* params, char* result);
int32_t trigExtlSerialReg(TestParams_s* params, char* result);
int32_t trigDacSerialReg(TestParams_s* params, char* result);
int32_t TICountersDiag(TestParams_s* params, char* result);
int32_t gtlBigCountersDiag(TestParams_s* params, char* result);
int32_t trigBtlConfidenceDiag(TestParams_s* params, char* result);
int32_t trigGtlCompRamDiag(TestParams_s* params, char* result);
int32_t glitchTrigDiag(TestParams_s* params, char* result);
int32_t pulseWidthDiag(TestParams_s* params, char* result);
int32_t trigNibDiag(TestParams_s* params, char* result);
