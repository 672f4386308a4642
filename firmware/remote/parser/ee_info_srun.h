// Error and event records of the remote interface, the queue a status handler keeps
// them in, and the result of a parse or an action. Codes are positive and name rows
// of the event table (0 and 1: nothing to read).
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/error_tab_srun.h"

typedef int32_t ErrorCodeSrun;

enum EEInfoTypeSrun : int32_t {
    EEI_NONE_SRUN = 0,    // empty
    EEI_ERROR_SRUN = 1,   // an error or event with a code of the event table
    EEI_EVENT_SRUN = 2,   // a driver message raised as an event; the code is its type
};

// Codes the GPIB system itself raises.
constexpr ErrorCodeSrun kEventQueueEmpty = 0;
constexpr ErrorCodeSrun kEventNotSynchronised = 1;
constexpr ErrorCodeSrun kEventSyntaxError = 102;
constexpr ErrorCodeSrun kEventUndefinedHeader = 113;
constexpr ErrorCodeSrun kEventProgramError = 280;
constexpr ErrorCodeSrun kEventQueueOverflow = 350;
constexpr ErrorCodeSrun kEventPowerOn = 401;
constexpr ErrorCodeSrun kEventOperationComplete = 402;

// Size of the copied detail text and of the input excerpt, terminating zero included.
constexpr int MAX_EEINFO_TERNARY_SRUN = 1020;

class EEInfoSrun {
public:
    EEInfoSrun() { clear(); }
    ~EEInfoSrun() = default;

    void clear();

    // An error record. With copy TrueSrun the detail (shorter than 1020 characters) is
    // copied; otherwise only its address is kept and the caller's text must outlive
    // every use of the record (texts in read-only data do). The ternary text is
    // copied up to 1019 characters.
    void setErrorInfo(ErrorCodeSrun code, const char* secondary, const char* ternary, BoolSrun copy);
    // A driver message raised as an event.
    void setEventInfo(MsgTypeSrun type);

    EEInfoTypeSrun type() const { return kind; }
    // The accessors below belong to one kind of record; asking another is a fault.
    ErrorCodeSrun errorCode() const;
    MsgTypeSrun eventCode() const;
    const char* primaryString() const;     // null for a code without a table row
    const char* secondaryString() const;   // null when none
    const char* ternaryString() const;     // null when empty; may hold control characters
    int32_t ternaryLength() const;

    // The ternary from the driver's input history (the last characters received).
    void buildTernaryString(DriverSrun* driver);

    void selfCheck() const;

private:
    void requireError() const;

    EEInfoTypeSrun kind;
    int32_t code;
    const char* secondary;
    char secondaryCopy[MAX_EEINFO_TERNARY_SRUN];
    BoolSrun copied;
    int32_t ternaryLen;
    char ternary[MAX_EEINFO_TERNARY_SRUN];
};

// A status handler's event queue. Records become readable only when the queue is
// synchronised (*ESR?, *CLS); until then a reader gets code 1. A full queue keeps
// its oldest records and reports the loss in-band with code 350.
class EEInfoQueueSrun {
public:
    explicit EEInfoQueueSrun(int nEntries);
    ~EEInfoQueueSrun();
    EEInfoQueueSrun(const EEInfoQueueSrun&) = delete;
    EEInfoQueueSrun& operator=(const EEInfoQueueSrun&) = delete;

    // Forgets every record.
    void clear();
    void addEvent(const EEInfoSrun& info);
    // The oldest readable record; code 0 when the queue is empty, 1 when nothing
    // has been made readable yet.
    void nextEvent(EEInfoSrun& info);
    void dropEvent();
    // Discards the readable records nobody read and makes every record readable.
    void syncQueueSESR();

    int numEvents() const { return syncCount; }
    BoolSrun hasEnabledEvents() const { return syncCount > 0 ? TrueSrun : FalseSrun; }
    BoolSrun isEmpty() const { return count == 0 ? TrueSrun : FalseSrun; }

    void selfCheck() const;

private:
    void append(const EEInfoSrun& info);

    EEInfoSrun* data;
    int maxEntries;
    int count;
    int head;
    int tail;
    int syncCount;
    BoolSrun overflowPending;
};

// Result of a parse or an action: success, failure, or an error or driver event
// carried in the record.
class ParseStatusSrun : public EEInfoSrun {
public:
    enum State : int32_t { SuccessSrun = 0, FailureSrun = 1, ErrorSrun = 2 };

    void setSuccess();
    void setFailure();
    // A failure that says why this way of parsing did not apply; the detail and
    // history texts are those of setError below.
    void setFailure(ErrorCodeSrun code, const char* detail, const char* history);
    void setFailure(ErrorCodeSrun code, const char* detail, int textGiven);
    // textGiven: the detail is copied (any text built at run time).
    void setError(ErrorCodeSrun code, const char* detail, int textGiven);
    // The detail's address is kept (texts in read-only data); history is copied.
    void setError(ErrorCodeSrun code, const char* detail, const char* history);
    void setDriverEvent(int32_t kind);
    // The driver message as an event.
    void setEvent(const DriverMsgSrun& msg) { setDriverEvent(msg.getType()); }
    // A failure becomes a definite error; any other state is kept.
    void changeFailureToError();
    State state() const { return result; }
    bool isSuccess() const { return result == SuccessSrun; }
    bool isFailure() const { return result == FailureSrun; }
    bool isError() const { return result == ErrorSrun && type() == EEI_ERROR_SRUN; }
    bool isEvent() const { return result == ErrorSrun && type() == EEI_EVENT_SRUN; }
    // An error with that code.
    bool isErrorType(ErrorCodeSrun code) const { return isError() && errorCode() == code; }

private:
    State result = SuccessSrun;
};
