// The error record of one compile: up to twenty errors, each with its message,
// the text being compiled and the position in it, and one recoverability for
// the whole record. Recoverable errors let the parser try its next alternative;
// a non-recoverable one ends the compile. Errors are values here, never
// exceptions; broken invariants stop with an assertion.
#pragma once
#include <cstdint>

enum ErrorRecoverability : int32_t { RECOVERABLE = 0, NONRECOVERABLE = 1 };

constexpr uint16_t ERROR_MESSAGE_LENGTH = 255;   // a text holds at most 254 characters
constexpr uint16_t MATHMEAS_MAX_ERRORS = 20;

class MathMeasStatus {
public:
    MathMeasStatus();
    // (noexcept(false): the stopped task is unwound through the assertions.)
    ~MathMeasStatus() noexcept(false);
    MathMeasStatus(const MathMeasStatus&) = delete;
    // A deep copy of everything but the error code, which the target keeps.
    MathMeasStatus& operator=(const MathMeasStatus& from);

    // A recoverable error on a non-recoverable record is an internal fault. A
    // source of 255 characters or more is recorded cut to 254; the position
    // still counts in the whole text.
    void MathMeasSetError(const char* pszError, const char* pszSource, uint16_t position,
                          ErrorRecoverability recoverability);
    // Only on a recoverable record (an internal fault otherwise).
    void MathMeasClearError();
    // False, with nothing changed, on a non-recoverable record; else clears.
    bool MathMeasIsRecoverableAndClearError();
    // A pending error becomes non-recoverable; answers whether one is pending.
    bool MathMeasTestAndSetNonRecoverable();
    void MathMeasDisplayError() {}
    bool MathMeasIsError() const { return bError; }

    bool MathMeasIsNonRecoverable() const { return eRecoverability == NONRECOVERABLE; }
    ErrorRecoverability MathMeasFetchRecoverability() const { return eRecoverability; }
    uint16_t MathMeasFetchErrorCount() const { return usErrorNum; }
    // Entry i (below the count); null texts past it.
    const char* MathMeasFetchErrorMessage(uint16_t i) const;
    const char* MathMeasFetchSourceString(uint16_t i) const;
    uint16_t MathMeasFetchErrorPosition(uint16_t i) const;
    int32_t MathMeasFetchErrorCode() const { return iErrorCode; }
    void MathMeasSetErrorCode(int32_t code) { iErrorCode = code; }

private:
    void releaseEntries();

    bool bError;
    uint16_t usErrorNum;
    int32_t iErrorCode;
    ErrorRecoverability eRecoverability;
    uint16_t usPositions[MATHMEAS_MAX_ERRORS];
    char* pszSourceString[MATHMEAS_MAX_ERRORS];
    char* pszErrorMessage[MATHMEAS_MAX_ERRORS];
};

// The texts the compiler's stages share.
extern const char* const pszTooComplexErrorMessage;        // "Expression is too complex, cannot generate code"
extern const char* const pszCodeGenerationErrorMessage;    // "Semantic analysis failure, ..."
