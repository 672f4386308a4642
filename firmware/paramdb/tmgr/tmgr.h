// The transaction manager: the single writer of the parameter database. Each
// client's batch of set requests is applied in the "tmgr" task as one
// transaction (constraints, commit or roll back, change notification, mapping,
// error distribution, completion call-back); "tmgrDBSave" writes the committed
// values to NVRAM a little after the last change.
#pragma once
#include <atomic>
#include <cstdint>

#include "paramdb/tmgr_queue_table.h"
#include "posixLib.h"

class TmgrParameterChangeList;

// Constraint manager results the manager tells apart.
enum : int32_t {
    TMGR_CMGR_OK = 0,
    TMGR_CMGR_FAIL = 1,
    TMGR_CMGR_ERRORS_QUEUED = 0x100,
    TMGR_CMGR_MAP_ALL = 0x1000,
    TMGR_CMGR_FAIL_MAP_ALL = 0x1002,
};

// meta_inProgress and its two enumerators.
constexpr uint32_t TMGR_META_IN_PROGRESS_ID = 0x494070;
constexpr uint32_t TMGR_META_OFF = 0x264004;
constexpr uint32_t TMGR_META_ON = 0x268004;

// Save timing in ticks.
constexpr int TMGR_SAVE_CHECK_TICKS = 125;
constexpr int32_t TMGR_SAVE_QUIET_TICKS = 250;
constexpr int TMGR_SAVE_TOP_SCRIPT_POLL_TICKS = 62;
constexpr int TMGR_SAVE_START_DELAY_TICKS = 937;

class TransactionManager : public TmgrQueueTable {
public:
    TransactionManager();

    // Applies one batch (the entry copy is freed here); during a meta command it
    // goes on with the RTL queue's batches until meta_inProgress reads "OFF".
    void doSetRequest(ParamIdAndDataType* entries, int32_t count);
    // The "tmgr" task's loop; returns only after an exit request (in the task the
    // exit step ends the task before that).
    void mainLoop();
    // The power-up transaction: 0 when it committed, else the failing result.
    int32_t powerupTransaction();

    // lockNoWait: 1 when someone else holds it, 0 when taken. lockWait: 0.
    int32_t lockDBSave(TmgrLockTypes how);
    void unlockDBSave();
    // Body of "tmgrDBSave": never returns.
    void tmgrDbSaveProcess();
    // One check of the save loop: true when it wrote the values.
    bool saveIfQuiet();

    void setChangeList(TmgrParameterChangeList* list) { changeList = list; }
    TmgrParameterChangeList* getChangeList() const { return changeList; }
    bool isExecutingMetaCommand() const { return executingMetaCommand; }
    int32_t getDbChangedSinceSave() const { return dbChangedSinceSave.load(); }
    // True once the exit step ran: the task serves nothing more.
    bool hasStopped() const { return stopped.load(); }

protected:
    // The constraint manager's evaluation of a set list (mode 0) or of every
    // constraint at power-up (mode 1, no list). Virtual so that a test can play
    // the part of the constraint functions.
    virtual int32_t evaluateConstraints(int32_t mode, int32_t count, ParamIdAndDataType* entries);
    void handleExitRequest(bool commitFirst) override;

private:
    int32_t activateConstraintMgr(int32_t count, ParamIdAndDataType* entries);
    void doChangeNotification(uint32_t clientFilter);
    void checkIfExecutingMetaCommand();
    void reportErrorsAndNotifyInterfaces(int32_t queueIndex);
    // A batch whose request type is not a set request: freed unapplied, logged once
    // per queue, with the internal error queued for its client.
    void refuseBatch(int32_t queueIndex, int32_t requestType, ParamIdAndDataType* entries);
    void initDBSaveLock();

    TmgrParameterChangeList* changeList = nullptr;
    vx_sem_t dbSaveLock = nullptr;
    std::atomic<uint32_t> lastSaveTriggerTick{0};
    std::atomic<int32_t> dbChangedSinceSave{0};
    std::atomic<bool> stopped{false};
    bool refusalLogged[MAX_TMGR_INPUT_QUEUES] = {};   // "tmgr" only
};

extern TransactionManager* TmgrPtr;
// Diagnostic delay before each request is fetched (service remote command).
extern int32_t slowTmgrTickCount;
// Set by the start-up environment when the firmware was loaded from CD-ROM.
extern int32_t BootingFromCDROM;

// Task entries.
void TmgrTaskInit();
void TmgrStartDbSaveProcess();
// The flag tsComp sets; the host-link proxy serves the PC only after it.
long topScriptComplete();

// Set once the power-up transaction committed; the save task marks a start as
// complete only after that.
extern std::atomic<bool> tmgrPowerupTransactionDone;
