// What every constraint and pseudo function shares besides its own work.
//
// A constraint reads its notices with cfNoticeCount and cfNotices (args[0] and
// args[1]) and switches on each notice's identifier. Two kinds of trouble are
// told apart:
// - Faults only the definition can cause, such as a notice of a parameter the
//   function does not expect: CF_UNEXPECTED_NOTICE() stops the calling task with
//   "Assertion failed: 0" and the caller's file and line. Force-notify functions
//   log cfLogUnexpectedForceNotify instead and go on.
// - Anything a client can cause never stops "tmgr": an increment type the function
//   does not handle (clients send any, relative without wrap too) or a second
//   notice where the function takes one. The function fails the write (a set
//   function returns 1) or refuses the transaction (a constraint returns 1)
//   instead of asserting. Set functions that step read the step through cfPendingStep
//   (relative without wrap counts as relative); absolute-only set functions return
//   cfRefuseRelativeStep() (pseudo_set_relative.h).
#pragma once
#include <cstdint>
#include <cstring>

#include "paramdb/change_notify_records.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"

// Number of notices of a constraint call.
inline int32_t cfNoticeCount(void** args) { return *static_cast<const int32_t*>(args[0]); }
// The notices, in the order in which their elements changed.
inline const dbmsParameterChangeNoticeType* cfNotices(void** args)
{
    return static_cast<const dbmsParameterChangeNoticeType*>(args[1]);
}

// A macro so that the assertion names the constraint's own file and line.
#define CF_UNEXPECTED_NOTICE() SYS_ASSERT(0)

// The line a force-notify function logs for a notice it does not expect.
void cfLogUnexpectedForceNotify(uint32_t paramId);

// A block the compiler writes holds its whole layout first: what lies past its
// length reads as zero.
inline void cfGrowBlock(dbmsBlock* block, int32_t size)
{
    if (block->data != nullptr && block->length < size) {
        const int32_t from = block->length > 0 ? block->length : 0;
        std::memset(block->data + from, 0, static_cast<size_t>(size - from));
        block->length = size;
    }
}
