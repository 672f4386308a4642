// The calibration-constant store by id and by bank: each of the 1062 constants
// (cal_const_ids.h) is bound to the variable of the module that calibrates it
// (or to a cell of its own), with its factory value and limits. The file banks
// are saved under ccPath as "<n>" (the data, the service tag and a checksum,
// big-endian) with the statistics beside them as "<n>.stat"; the two service
// banks live in the board's EEPROM (cal_service_banks.h).
//
// Bank operations, by-id writes and the statistics hold one store lock, so that
// a bank saved by one task while another writes a constant is written whole.
#pragma once
#include <cstdint>

constexpr int32_t MAX_BANKS = 31;   // the largest bank number a file name was meant for

// Directory of the bank files, "C:/vxBoot/calCons/" by default.
extern const char* ccPath;
// Bit n: bank n holds no valid saved calibration (reset to factory, failed to
// save, unreadable). All banks until the store has been initialised.
extern int32_t calConStatus;
// Bit n: bank n was restored from a file saved under another service calibration.
extern uint32_t spcExtendedMismatch;
// Checksum of the service bank as last read from or written to the EEPROM; every
// bank file carries it.
extern uint32_t bank1ExtndTag;
// Checksum of the last EEPROM image read or written.
extern uint32_t extndTag;
// CC_FACTORYCALDATE: GMT seconds of the last service commit.
extern int32_t factoryCalDate;

// One statistics record: the same 16 bytes in memory and (big-endian) in files.
struct CcStat {
    uint8_t updated;   // changed since last folded in
    uint8_t count;     // saturates at 255
    uint8_t pad[2];
    float mean;
    float minimum;
    float maximum;
};

// --- by id ---------------------------------------------------------------------
// A value cell: 16-bit values in the upper half, 32-bit values filling it; a
// block gives 0 here (its address does not fit 32 bits: cc_blockAddress).
uint32_t cc_atId(int32_t id, int32_t* type);
uint32_t cc_query(int32_t id);
void* cc_blockAddress(int32_t id);
// Stores the value at value (the constant's own width; a block whole), clipped to
// the limits: 1 stored as given, 0 clipped (logged) or no constant. Ids from 1062
// on are the phase module's array aliases (cal_phase_consts.h).
int32_t cc_atIdPut(int32_t id, const void* value);
// Copies the present value (its own width) to value: 0, -1 for an unknown id.
int32_t cc_query(void* value, int32_t id);
int32_t cc_setFloatById(int32_t id, float value);
int32_t cc_tryFloatById(int32_t id, float value);
void cc_getLimits(int32_t id, void* minimum, void* maximum);
uint32_t cc_getFactory(int32_t id);
// The constant's bytes as stored in files (big-endian), and back.
void cc_constBytes(int32_t id, uint8_t* out);
void cc_constFromBytes(int32_t id, const uint8_t* in);

// --- by name ---------------------------------------------------------------------
uint32_t cc_atString(const char* name, int32_t* type);
int32_t cc_atStringPut(const char* name, const void* value);

// --- banks (bank numbers 0..17): 0 success, 1 failure ---------------------------
int32_t cc_saveBank(int32_t bank);
int32_t cc_restoreBank(int32_t bank);
int32_t cc_statSaveBank(int32_t bank);
int32_t cc_statRestoreBank(int32_t bank);
int32_t cc_saveCons();
int32_t cc_restoreCons();
int32_t cc_saveStats();
int32_t cc_restoreStats();
void cc_toFactoryBank(int32_t bank, int32_t keepStats);
void cc_toFactory();
// Bank-id forms (cal_const_ids.h: cc_bankOfId).
int32_t cc_saveIDBank(int32_t bankId);
int32_t cc_restoreIDBank(int32_t bankId);
int32_t cc_statSaveIDBank(int32_t bankId);
int32_t cc_statRestoreIDBank(int32_t bankId);
void cc_statClearIDBank(int32_t bankId);
void cc_toFactoryIDBank(int32_t bankId);
int32_t cc_initBankForSPC(int32_t bankId);
// Successful saves of a bank (by bank id) since start.
uint32_t cc_bankSaves(int32_t bankId);

// --- statistics ------------------------------------------------------------------
void cc_statClearBank(int32_t bank);
void cc_statClear();
// Marks the constant whose storage holds address as changed: 0, or 1 (logged)
// when no file bank's scalar lives there.
int32_t cc_statFlagUpdate(const void* address);
bool cc_isMarkedChanged(const void* address);
// Folds the constant's present value into its statistics (its updated flag cleared).
void cc_statFold(int32_t id);
int32_t cc_statQuery(int32_t id, int32_t* count, float* minimum, float* mean, float* maximum);
CcStat cc_statRecord(int32_t id);

// --- start-up --------------------------------------------------------------------
// mode 0 normal start, 1 cold start (every bank to factory), 2 check only (files
// and EEPROM left as they are). Returns the mask of the banks that were reset.
int32_t cc_init(int32_t mode);
int32_t cc_coldStart();
void cc_chkLimits();
