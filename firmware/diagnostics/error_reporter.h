// The error reporter: errors queued during a transaction are handed, after the
// transaction, to the receivers their category names: categories 0 to 4 to the
// receiver of the client whose batch it was, 5 to every internal and then every
// external receiver, 6 to every external receiver.
#pragma once
#include <cstdint>
#include <mutex>

constexpr int ERR_REP_MAX_RECEIVERS = 20;
// Distinct errors one transaction can report.
constexpr int ERR_REP_MAX_QUEUED = 10;

// Called with the error and its attributes from the parameter database.
typedef void (*ErrRepReceiverFn)(void* argument, uint32_t errorId, int32_t remoteErrorCode,
                                 int32_t severity, int32_t category);

struct ErrRepReceiver {
    uint32_t clientId = 0;
    ErrRepReceiverFn function = nullptr;
    void* argument = nullptr;
};

class ErrorReporter {
public:
    // Binds to the database object, which must exist.
    ErrorReporter();
    ErrorReporter(const ErrorReporter&) = delete;
    ErrorReporter& operator=(const ErrorReporter&) = delete;

    // Queues an error for the end of the transaction: 0 when queued or already
    // queued (an id is kept once), 1 when ERR_REP_MAX_QUEUED ids wait (dropped,
    // and the overflow mark set for good).
    int32_t addError(uint32_t errorId);
    // An id missing from the error table is logged with its number and handed on
    // as the generic internal error (ERR_SYS_INTERNAL_ERROR), once per distribution.
    void distributeErrors(int32_t clientId);
    // 0 when registered, 1 when the table is full (logged).
    int32_t registerAsInternalReceiver(uint32_t clientId, ErrRepReceiverFn function, void* argument);
    int32_t registerAsExternalReceiver(uint32_t clientId, ErrRepReceiverFn function, void* argument);
    int32_t queuedErrors();
    int32_t externalReceiverCount();
    // The eleven queue slots, one line each; the last is the overflow mark.
    void dbgPrintQueue();

private:
    static void callAll(const ErrRepReceiver* table, int32_t count, uint32_t errorId,
                        const int32_t attributes[3]);

    std::mutex lock;   // errors are queued from any task
    // Slots 0-9 the ids, slot 10 the overflow mark: 0 until an error was refused.
    uint32_t errorQueue[ERR_REP_MAX_QUEUED + 1] = {};
    int32_t numQueued = 0;
    ErrRepReceiver internalReceivers[ERR_REP_MAX_RECEIVERS];
    ErrRepReceiver externalReceivers[ERR_REP_MAX_RECEIVERS];
    int32_t numInternal = 0;
    int32_t numExternal = 0;
};

extern ErrorReporter* ErrorReporterPtr;

// C entry points for modules loaded beside the firmware.
extern "C" {
int32_t ErrRepAddError(ErrorReporter* reporter, uint32_t errorId);
int32_t ErrRepRegisterAsInternalReceiver(ErrorReporter* reporter, uint32_t clientId,
                                         ErrRepReceiverFn function, void* argument);
int32_t ErrRepRegisterAsExternalReceiver(ErrorReporter* reporter, uint32_t clientId,
                                         ErrRepReceiverFn function, void* argument);
}
