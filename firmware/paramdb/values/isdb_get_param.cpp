// Shell command isdbGetParam: prints parameter values from the running database.
// Element lines go to the shell's standard output, block dumps through the logger.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

// Turns one shell call into a range check followed by a dbmsGet for each element. isdbGetParam
// first reduces a negative bound on either side to the scalar element, then picks the area's
// access word and has elementsExist hold the range against the array's count. Values that were
// read go to printValue, which chooses the format from the type held in the identifier and frees
// the memory that string and block reads hand over. Blocks continue to dumpBlock, which collects
// hex text in a fixed buffer through appendTo.
const uint32_t kRtlCheckpointWord = 0x10000;   // client RTL, check-point area
const uint32_t kRtlWorkingWord = 0x10028;      // client RTL, working area
const size_t kDumpBufferSize = 1024;

// The buffer must be terminated and exactly kDumpBufferSize bytes long, since its size is not
// passed. Text that does not fit is cut by snprintf. A format without a conversion ignores the
// value.
void appendTo(char* buffer, const char* format, unsigned long value)
{
    size_t used = std::strlen(buffer);
    std::snprintf(buffer + used, kDumpBufferSize - used, format, value);
}

// 32 bytes a line in groups of four; the buffer is logged every three lines.
void dumpBlock(const dbmsBlock* block)
{
    char buffer[kDumpBufferSize];
    buffer[0] = '\0';
    for (int32_t i = 0; i < block->length; ++i) {
        if (i % 32 == 0) {
            int32_t line = i / 32;
            if (line > 0 && line % 3 == 0) {
                appendTo(buffer, "\n", 0);
                SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(buffer));
                buffer[0] = '\0';
            }
            appendTo(buffer, "\n\t%#05lx:", static_cast<unsigned long>(32 * line));
        }
        if (i % 4 == 0)
            appendTo(buffer, " ", 0);
        appendTo(buffer, "%02x", block->data[i]);
    }
    // Logs the last one to three lines; an empty block gives just a newline.
    appendTo(buffer, "\n", 0);
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(buffer));
}

void printValue(uint32_t type, const dbmsInOutCurrValueDataType& value)
{
    switch (type) {
    case evalShort:
        std::printf(", value = %d\n", value.shortValue);
        break;
    case evalLong:
    case evalLongList:
        std::printf(", value = %ld\n", static_cast<long>(value.longValue));
        break;
    case evalLongLong: {
        // Unsigned, so that the shift brings in no sign bits: -1 prints as 0xffffffff 0xffffffff.
        uint64_t bits = static_cast<uint64_t>(value.llongValue);
        std::printf(", value = %#lx %#lx (%g)\n", static_cast<unsigned long>(bits >> 32),
                    static_cast<unsigned long>(bits & 0xFFFFFFFFu),
                    static_cast<double>(value.llongValue));
        break;
    }
    case evalFloat:
    case evalFloatList:
        std::printf(", value = %.4e\n", static_cast<double>(value.floatValue));
        break;
    case evalDouble:
    case evalDoubleList:
        std::printf(", value = %.4e\n", value.doubleValue);
        break;
    case evalNString:
        std::printf(", value =\n  %s\n", value.stringValue->chars);
        std::free(value.stringValue);
        break;
    case evalBlock:
        std::printf(", BLOCK length %ld, dbmsBlock ptr %p, currVal below.\n",
                    static_cast<long>(value.blockValue->length),
                    static_cast<void*>(value.blockValue));
        // The dump goes through the logger, so the heading must leave the stdio buffer first.
        std::fflush(stdout);
        dumpBlock(value.blockValue);
        // The data goes before the record that holds its pointer.
        std::free(value.blockValue->data);
        std::free(value.blockValue);
        break;
    case evalEnumList:
        std::printf(", value = %#lx\n", static_cast<unsigned long>(value.enumValue));
        break;
    default:
        std::printf("\n  DON'T SUPPORT OUTPUT OF THIS PARAM TYPE!\n");
    }
}

// Typed at the shell: the range is checked once, before any element is read, so a
// mistyped last element cannot keep the loop (and its counter) going.
bool elementsExist(uint32_t id, int32_t firstElem, int32_t lastElem)
{
    int32_t count = 0;
    if (DbmsInterfaceLibPtr->dbmsGetArrayNumElems(id, &count) != 0) {
        std::printf("isdbGetParam: no parameter %#x (exitStatus %ld)\n", id,
                    static_cast<long>(DbmsInterfaceLibPtr->exitStatus));
        return false;
    }
    if (firstElem > lastElem)
        return true;   // nothing to print
    if (count < 0 && firstElem != DBMS_SCALAR_ELEM) {
        std::printf("isdbGetParam: parameter %#x is a scalar, element -1 only\n", id);
        return false;
    }
    // A count of 6 accepts 0 to 5. The scalar element is refused here as well, being negative.
    if (count >= 0 && (firstElem < 0 || lastElem >= count)) {
        std::printf("isdbGetParam: parameter %#x has elements 0 to %ld\n", id,
                    static_cast<long>(count) - 1);
        return false;
    }
    return true;
}

}  // namespace

void isdbGetParam(int32_t paramId, int32_t firstElem, int32_t lastElem, int32_t working)
{
    // One negative bound is enough; with both at -1 the loop below runs exactly once.
    if (firstElem < 0 || lastElem < 0)
        firstElem = lastElem = DBMS_SCALAR_ELEM;
    uint32_t accessWord = working ? kRtlWorkingWord : kRtlCheckpointWord;
    uint32_t id = static_cast<uint32_t>(paramId);
    if (!elementsExist(id, firstElem, lastElem))
        return;
    SYS_syncLogMsg("\n");
    for (int32_t elem = firstElem; elem <= lastElem; ++elem) {
        dbmsInOutCurrValueDataType value;
        int32_t status = DbmsInterfaceLibPtr->dbmsGet(accessWord, id, &value, elem);
        std::printf("ParamID = %#x, index = %ld", id, static_cast<long>(elem));
        if (status != 0) {
            std::printf(", dbmsGet error\n");
            // After a failed read the holder has nothing to print or free.
            continue;
        }
        printValue(DBMS_GET_ID_TYPE(id), value);
        std::fflush(stdout);
        // Pauses three ticks per element so that a long array does not hold the processor.
        taskDelay(3);
    }
    std::fflush(stdout);
}

SHELL_FUNC(isdbGetParam);
