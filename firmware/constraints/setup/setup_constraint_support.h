// What the set-up constraints share: the enumerators they compare and write, the
// error identifiers they report, the file codes of the store mapped onto them, the
// check of a client's file name and the input defaults group.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

namespace setupcons {

// Enumerator identifiers (the definition's fixed vocabulary).
constexpr uint32_t kDone = 0x000B8004u;
constexpr uint32_t kAll = 0x00018004u;
constexpr uint32_t kStart = 0x002B4004u;
constexpr uint32_t kSetupFile = 0x002AC004u;
constexpr uint32_t kSetupUser = 0x002B0004u;
constexpr uint32_t kSetupFactory = 0x002A8004u;
constexpr uint32_t kMvlSecure1 = 0x00CB4004u;
constexpr uint32_t kMvlSecure2 = 0x00CB8004u;
constexpr uint32_t kSuccess = 0x00C28004u;       // ERRSYSsuccess
constexpr uint32_t kFailure = 0x00C24004u;       // ERRSYSfailure
constexpr uint32_t kCalInitialized = 0x00030004u;
constexpr uint32_t kTrigDc = 0x002EC004u;
constexpr uint32_t kHoldoffByAuto = 0x00EC0004u; // TRIGholdoffByAuto
constexpr uint32_t kVert1Mohm = 0x00410004u;
constexpr uint32_t kTrue = 0x008B4004u;          // DBMStrue
constexpr uint32_t kGatingZoom = 0x00C60004u;    // MEASgatingZoom
constexpr uint32_t kZoom1 = 0x01704004u;
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kAcqAuto = 0x00C74004u;
constexpr uint32_t kAcqIt = 0x016DC004u;
constexpr uint32_t kAcqEt = 0x006B0004u;

// Parameters read outside the bound arguments.
constexpr uint32_t kRecallParam = 0x00500070u;   // setupMgr_recall
constexpr uint32_t kRecallInProgressParam = 0x0182C070u;
constexpr uint32_t kSetupLabelsParam = 0x00490068u;
constexpr uint32_t kTrigLevelLabelParam = 0x01444068u;   // preferenceMgr_trigLevelLabel
constexpr int kNumTrigLevelLabels = 3;
// The secure erase's kept values, written back after its factory recalls:
// dsyMgr_selectedPalette, refMgr_vertScale, refMgr_vertOffset, refMgr_vertPosition.
constexpr uint32_t kSelectedPaletteParam = 0x00F08070u;
constexpr uint32_t kRefVertParams[3] = {0x00B24160u, 0x00B1C060u, 0x00B20060u};

constexpr int kNumSlots = 11;    // SETUPspc and SETUP1 to SETUP10
constexpr int kNumLabels = 10;   // SETUP1 to SETUP10
constexpr int kNumChannels = 4;
constexpr int32_t kMaxFileNameChars = 99;

// Error identifiers of the error table.
constexpr uint32_t kErrMediaFull = 44;
constexpr uint32_t kErrMediaProtected = 45;
constexpr uint32_t kErrNameTooLong = 48;
constexpr uint32_t kErrNotFound = 49;
constexpr uint32_t kErrNotASetup = 84;
constexpr uint32_t kErrPartialRecall = 85;

// The error identifier of a set-up file code of the store: 161 -> 49, 162 -> 45,
// -131 -> 44, -123 and -130 -> 84; otherwise for any other code.
uint32_t errorOfFileCode(int32_t code, uint32_t otherwise);
// The same where any other code is an error identifier of the store already.
inline uint32_t errorOfFileCode(int32_t code) { return errorOfFileCode(code, static_cast<uint32_t>(code)); }

// Queues one error for the end of the transaction.
void reportError(uint32_t errorId);

// Copies a client's file name into path (at least 128 bytes) and checks it: 0 when
// usable, else the error that refuses it: 48 when longer than 99 characters, 49
// when it names no place on a kernel disk.
uint32_t checkClientFileName(const dbmsNString& name, char* path);

// "Factory" over the longer of the label's length and 7 characters.
bool isFactoryLabel(const dbmsNString& label);

// The input defaults group, in binding order from args[first]: the trigger
// coupling (TRIGdc), the holdoff kind (TRIGholdoffByAuto), an enumerator and a
// long left alone, one float per channel (1e6), two enumerators per channel
// (VERT1Mohm), one double (2.5e-7).
constexpr int kInputDefaultsArgs = 8;
void writeInputDefaults(void** args, int first);

}  // namespace setupcons
