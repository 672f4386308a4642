/*
 * Maps store file codes to error identifiers, queues errors, checks client file names and fills
 * the input defaults. Nothing here keeps state of its own; errors go to the shared reporter. The
 * factory recall and the erase pass a failing code through errorOfFileCode into reportError,
 * whereas checkClientFileName only returns its error.
 */
#include "constraints/setup/setup_constraint_support.h"

#include <cstring>
#include <type_traits>

#include "diagnostics/error_reporter.h"
#include "paramdb/dbms_status.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace setupcons {

uint32_t errorOfFileCode(int32_t code, uint32_t otherwise)
{
    switch (code) {
    case DBMS_SETUP_ERROR_161: return kErrNotFound;
    case DBMS_SETUP_ERROR_162: return kErrMediaProtected;
    case DBMS_CANT_WRITE_FILE: return kErrMediaFull;
    case DBMS_FILE_CRC_WRONG:
    case DBMS_CANT_READ_HEADER: return kErrNotASetup;
    default: return otherwise;
    }
}

namespace {

// True when the reporter refused the error (its queue full); a reporter that
// cannot refuse returns nothing.
template <typename Reporter>
bool addErrorRefused(Reporter* reporter, uint32_t errorId)
{
    // Decided at compile time: comparing a void result with 0 would not compile, so the other
    // branch must be discarded.
    if constexpr (std::is_void_v<decltype(reporter->addError(errorId))>) {
        reporter->addError(errorId);
        return false;
    } else {
        return reporter->addError(errorId) != 0;
    }
}

}  // namespace

void reportError(uint32_t errorId)
{
    SYS_ASSERT(ErrorReporterPtr != NULL);
    if (addErrorRefused(ErrorReporterPtr, errorId))
        SYS_logMsg("(dummyErrorReporter): COULDN'T REPORT ERROR!!!\n");
}

uint32_t checkClientFileName(const dbmsNString& name, char* path)
{
    if (name.numChars > kMaxFileNameChars)
        return kErrNameTooLong;
    // A negative count is treated as an empty name. At the limit of 99, the terminator lands in
    // path[99].
    int32_t length = name.numChars < 0 ? 0 : name.numChars;
    std::memcpy(path, name.chars, static_cast<size_t>(length));
    path[length] = '\0';
    // The name reaches the store's files only when it lies on one of the kernel's disks.
    if (!vxfsOnDisk(path))
        return kErrNotFound;
    return 0;
}

bool isFactoryLabel(const dbmsNString& label)
{
    // The length is compared first, so an 8-character label starting with "Factory" does not
    // match.
    return label.numChars == 7 && std::memcmp(label.chars, "Factory", 7) == 0;
}

void writeInputDefaults(void** args, int first)
{
    *static_cast<uint32_t*>(args[first]) = kTrigDc;
    *static_cast<uint32_t*>(args[first + 1]) = kHoldoffByAuto;
    // Slots first + 2 and first + 3 are skipped; with first = 4, this is args[8].
    float* inputR = static_cast<float*>(args[first + 4]);
    uint32_t* requested = static_cast<uint32_t*>(args[first + 5]);
    uint32_t* actual = static_cast<uint32_t*>(args[first + 6]);
    for (int ch = 0; ch < kNumChannels; ++ch) {
        inputR[ch] = 1e6f;
        requested[ch] = kVert1Mohm;
        actual[ch] = kVert1Mohm;
    }
    *static_cast<double*>(args[first + 7]) = 2.5e-7;
}

}  // namespace setupcons
