/*
 * Hands one fixed warning number to the error reporter and passes its answer back.
 */
#include "diagnostics/diag_gpib_warning.h"

#include "diagnostics/error_reporter.h"

namespace {
constexpr uint32_t kGpibTestWarning = 32;
}

int32_t diagGpibTestWarning(intptr_t, intptr_t, intptr_t)
{
    if (ErrorReporterPtr == nullptr)
        return 1;
    return ErrorReporterPtr->addError(kGpibTestWarning);
}
