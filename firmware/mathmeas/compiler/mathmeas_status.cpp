/*
 * Keeps a fixed table of error entries for one compile, each made of a message, a source text and
 * a position, with the texts held as heap copies the record owns. The first usErrorNum slots are
 * filled and the rest stay null, and both release and lookup rely on this. Once the record is
 * non-recoverable it cannot be cleared; only assignment from another record replaces that verdict.
 */
#include "mathmeas/compiler/mathmeas_status.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mathmeas/runtime/mathmeas_assert.h"

#define STATUS_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_status", expr)

const char* const pszTooComplexErrorMessage = "Expression is too complex, cannot generate code";
const char* const pszCodeGenerationErrorMessage =
    "Semantic analysis failure, unable to generate code for this expression";

namespace {

// At most max characters of text, in storage the record owns.
char* statusCopyText(const char* text, size_t max)
{
    // The cut leaves room for the terminator: a source of 300 characters with max 254 copies 254
    // into a buffer of 255.
    const size_t length = std::min(std::strlen(text), max);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

MathMeasStatus::MathMeasStatus()
    : bError(false), usErrorNum(0), iErrorCode(0), eRecoverability(RECOVERABLE), usPositions{}, pszSourceString{},
      pszErrorMessage{}
{
}

MathMeasStatus::~MathMeasStatus() noexcept(false) { releaseEntries(); }

void MathMeasStatus::releaseEntries()
{
    // Counts down to zero, so the count is already reset when the loop ends and a second call does
    // nothing.
    while (usErrorNum > 0) {
        --usErrorNum;
        usPositions[usErrorNum] = 0;
        delete[] pszSourceString[usErrorNum];
        pszSourceString[usErrorNum] = nullptr;
        delete[] pszErrorMessage[usErrorNum];
        pszErrorMessage[usErrorNum] = nullptr;
    }
}

MathMeasStatus& MathMeasStatus::operator=(const MathMeasStatus& from)
{
    // Without this test, self-assignment would free the very texts it is about to copy.
    if (&from == this)
        return *this;
    // Must run while usErrorNum still holds the old count, since that count says which texts to
    // free.
    releaseEntries();
    bError = from.bError;
    usErrorNum = from.usErrorNum;
    eRecoverability = from.eRecoverability;
    for (uint16_t i = 0; i < MATHMEAS_MAX_ERRORS; ++i) {
        usPositions[i] = from.usPositions[i];
        pszSourceString[i] = from.pszSourceString[i] != nullptr ? statusCopyText(from.pszSourceString[i], SIZE_MAX) : nullptr;
        pszErrorMessage[i] = from.pszErrorMessage[i] != nullptr ? statusCopyText(from.pszErrorMessage[i], SIZE_MAX) : nullptr;
    }
    return *this;
}

void MathMeasStatus::MathMeasSetError(const char* pszError, const char* pszSource, uint16_t position,
                                      ErrorRecoverability recoverability)
{
    // Set before the capacity test, so an error that finds the table full still counts as pending.
    bError = true;
    // Whoever can run after a non-recoverable error passes the record's own verdict.
    STATUS_ASSERT(!(eRecoverability == NONRECOVERABLE && recoverability == RECOVERABLE));
    eRecoverability = recoverability;
    // The 21st error has no slot: its text is dropped, the first twenty stay, and the record
    // becomes non-recoverable whatever the caller passed.
    if (usErrorNum >= MATHMEAS_MAX_ERRORS) {
        eRecoverability = NONRECOVERABLE;
        return;
    }
    const char* message = pszError != nullptr ? pszError : "";
    STATUS_ASSERT(std::strlen(message) < ERROR_MESSAGE_LENGTH);
    pszErrorMessage[usErrorNum] = statusCopyText(message, ERROR_MESSAGE_LENGTH - 1);
    // Statements may be longer than a recorded text: keep their beginning.
    pszSourceString[usErrorNum] = statusCopyText(pszSource != nullptr ? pszSource : "", ERROR_MESSAGE_LENGTH - 1);
    usPositions[usErrorNum] = position;
    ++usErrorNum;
}

void MathMeasStatus::MathMeasClearError()
{
    STATUS_ASSERT(eRecoverability != NONRECOVERABLE);
    releaseEntries();
    iErrorCode = 0;
    bError = false;
    eRecoverability = RECOVERABLE;
}

bool MathMeasStatus::MathMeasIsRecoverableAndClearError()
{
    // Tested first because MathMeasClearError asserts on a non-recoverable record.
    if (eRecoverability == NONRECOVERABLE)
        return false;
    MathMeasClearError();
    return true;
}

bool MathMeasStatus::MathMeasTestAndSetNonRecoverable()
{
    if (bError)
        eRecoverability = NONRECOVERABLE;
    return bError;
}

const char* MathMeasStatus::MathMeasFetchErrorMessage(uint16_t i) const
{
    // Bounded by the table size, not the count: with two errors, index 5 reads an unused slot and
    // still answers null.
    return i < MATHMEAS_MAX_ERRORS ? pszErrorMessage[i] : nullptr;
}

const char* MathMeasStatus::MathMeasFetchSourceString(uint16_t i) const
{
    return i < MATHMEAS_MAX_ERRORS ? pszSourceString[i] : nullptr;
}

uint16_t MathMeasStatus::MathMeasFetchErrorPosition(uint16_t i) const
{
    return i < MATHMEAS_MAX_ERRORS ? usPositions[i] : 0;
}
