// The repair console's variables, one console at a time. They live here, below the
// console, because the manager mirrors its results into them from the task that
// runs the tests while the console waits: the request word is the hand-over (the
// manager clears it last, after every result it writes), the rest is plain state.
#pragma once
#include <atomic>
#include <cstdint>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/cal_diag_mgr.h"

constexpr int RSI_TEST_KEY_LEN = 8;

// The console's parameter numbers.
enum RsiParamId_e : int32_t {
    RSI_RUN_STATE = 0,
    RSI_CAL_SUBSYSTEM = 1,
    RSI_CAL_CHANNEL = 2,
    RSI_TEST_KEY = 3,
    RSI_HW_SWITCH_OPTIONS = 4,
    RSI_CLEAR_FAILURES = 5,
    RSI_LOOP = 6,
    RSI_HALT = 7,
    RSI_GUARD_BAND = 8,
    RSI_DEBUG = 9,
    RSI_CONSOLE = 10,
    RSI_PU_MODE = 11,
    RSI_NUM_ITEMS = 12,
    RSI_NUM_LOOPS = 13,
    RSI_ITEM_NAMES = 14,
    RSI_ITEM_RESULT_IDS = 15,
    RSI_ITEM_FAILURES = 16,
    RSI_ITEM_SUB_ITEMS = 17,
    RSI_RESULT_MSG = 18,
    RSI_RESULT_ID = 19,
    RSI_SEL_SUBSYS_NAME = 20,
    RSI_SEL_AREA_NAME = 21,
    RSI_SEL_TEST_NAME = 22,
    RSI_LEVEL = 23,
    RSI_SEL_SUBSYS = 24,
    RSI_SEL_AREA = 25,
    RSI_SEL_TEST = 26,
    RSI_SEL_LAST = 27,
    RSI_REQUEST = 28,
};

// Bits of the hardware switch options.
constexpr uint8_t RSI_SWITCH_CYCLE_MODE = 0x1;
constexpr uint8_t RSI_SWITCH_FACTORY = 0x2;

struct RsiConsoleVars {
    std::atomic<int32_t> runState{0};
    int32_t calSubsystem = 0;
    int32_t calChannel = 0;
    char testKey[RSI_TEST_KEY_LEN] = {};
    uint8_t hwSwitchOptions = 0;
    uint8_t clearFailures = 0;
    uint8_t loop = 0;
    uint8_t halt = 0;
    uint8_t guardBand = 0;
    uint8_t debug = 0;
    uint8_t console = 0;
    int32_t puMode = 1;   // 0 factory, 1 user
    uint32_t numItems = 0;
    uint32_t numLoops = 0;
    char itemNames[DIAG_MAX_ITEMS][DIAG_MAX_NAME_LEN + 1] = {};
    char itemResultIds[DIAG_MAX_ITEMS][DIAG_MAX_RSLTID_LEN] = {};
    uint32_t itemFailures[DIAG_MAX_ITEMS] = {};
    uint32_t itemSubItems[DIAG_MAX_ITEMS] = {};
    char resultMsg[DIAG_MAX_RSLTMSG_LEN] = {};
    char resultId[DIAG_MAX_RSLTID_LEN] = {};
    char selSubsysName[DIAG_MAX_NAME_LEN + 1] = {};
    char selAreaName[DIAG_MAX_NAME_LEN + 1] = {};
    char selTestName[DIAG_MAX_NAME_LEN + 1] = {};
    uint32_t level = RSI_LEVEL_SUBSYSTEM;
    uint32_t selSubsys = 1;
    uint32_t selArea = 1;
    uint32_t selTest = 1;
    uint32_t selLast = 1;
    std::atomic<int32_t> request{CAL_DIAG_NO_REQUEST};
};
extern RsiConsoleVars rsiVars;

// The manager's mirror (from the task running the tests).
void rsiMirrorLoops(int32_t loops);
void rsiMirrorItem(int32_t item, uint32_t failures, const char* resultId);
void rsiMirrorFinal(const char* returnMessage, const char* resultId);
void rsiMirrorRequestDone();

// What the console's parameter 4 last held.
uint8_t getHwSwitchOptions();
// Shell: the console's settings (1 to 10, 23 to 28) straight into the manager's
// request inputs, to run the manager without the database.
void calDiagUpdateRsiData();
