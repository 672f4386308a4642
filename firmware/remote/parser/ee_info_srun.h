// Error and event records of the remote interface and the result of a parse or an
// action. Codes are positive and name rows of the event table (0 and 1: nothing to
// read). Least form: the texts a record carries and the standard events' table.
#pragma once
#include <cstdint>

class GenericDriverSrun;

enum EEInfoTypeSrun : int32_t {
    EEI_NONE_SRUN = 0,    // empty
    EEI_ERROR_SRUN = 1,   // an error or event with a code of the event table
    EEI_EVENT_SRUN = 2,   // a driver message raised as an event; the code is its kind
};

// Codes the GPIB system itself raises.
constexpr int32_t kEventQueueEmpty = 0;
constexpr int32_t kEventSyntaxError = 102;
constexpr int32_t kEventUndefinedHeader = 113;
constexpr int32_t kEventProgramError = 280;
constexpr int32_t kEventQueueOverflow = 350;
constexpr int32_t kEventPowerOn = 401;
constexpr int32_t kEventOperationComplete = 402;

// The event table's text of a code; null for a code without a row.
const char* eventTableText(int32_t code);

class EEInfoSrun {
public:
    static constexpr int kMaxText = 1020;   // a copied text holds at most 1019 characters

    EEInfoSrun() { clear(); }
    void clear();

    // An error record. With textGiven the detail is copied, else only its address is
    // kept (the caller's text must outlive the record). The third text is copied.
    void setErrorInfo(int32_t code, const char* detail, const char* third, int textGiven);
    // A driver message raised as an event (its kind as the code).
    void setEventInfo(int32_t kind);

    EEInfoTypeSrun type() const { return kind; }
    int32_t errorCode() const { return code; }
    const char* primaryString() const { return eventTableText(code); }   // may be null
    const char* secondaryString() const;                                 // null when none
    const char* ternaryString() const { return ternaryLength > 0 ? ternary : nullptr; }
    // The third text from the driver's input history (its current line).
    void buildTernaryString(GenericDriverSrun* driver);

private:
    EEInfoTypeSrun kind;
    int32_t code;
    const char* secondary;
    char secondaryCopy[kMaxText];
    bool copied;
    int32_t ternaryLength;
    char ternary[kMaxText];
};

// Result of a parse or an action: success, failure, or an error or driver event
// carried in the record.
class ParseStatusSrun : public EEInfoSrun {
public:
    enum State : int32_t { SuccessSrun = 0, FailureSrun = 1, ErrorSrun = 2 };

    void setSuccess();
    void setFailure();
    void setError(int32_t code, const char* detail, int textGiven);
    void setDriverEvent(int32_t kind);
    State state() const { return result; }
    bool isError() const { return result == ErrorSrun && type() == EEI_ERROR_SRUN; }

private:
    State result = SuccessSrun;
};
