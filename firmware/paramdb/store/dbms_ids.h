// Parameter identifiers. Bits 0-1: form tag (0 hash form, else native form);
// bits 2-6: type code. Hash form: bits 14-30 the dictionary key (bits 7-13 and 31
// are ignored by every look-up). Native form: bits 7-23 the directory index.
#pragma once
#include <cstdint>

#include "vxWorks.h"

typedef uint32_t dbmsDbIdType;

// Type codes (bits 2-6 of an identifier).
enum tagPARAMID_TYPE {
    evalEnum = 1,   // an enumerator, the value of an enumeration parameter
    evalShort = 20,
    evalLong = 21,
    evalLongLong = 22,
    evalFloat = 23,
    evalDouble = 24,
    evalAggregate = 25,
    evalNString = 26,
    evalBlock = 27,
    evalEnumList = 28,   // enumeration: one enumerator chosen from a list
    evalLongList = 29,
    evalFloatList = 30,
    evalDoubleList = 31,
};
typedef tagPARAMID_TYPE dbmsParameterType;

#define DBMS_GET_ID_TYPE(id) ((static_cast<uint32_t>(id) >> 2) & 0x1Fu)
#define DBMS_IS_HASH_TAG(id) (((static_cast<uint32_t>(id) & 0x3u) == 0) ? TRUE : FALSE)
#define DBMS_GET_HASH_KEY(id) ((static_cast<uint32_t>(id) >> 14) & 0x1FFFFu)
#define DBMS_GET_DIR_INDEX(id) ((static_cast<uint32_t>(id) >> 7) & 0x1FFFFu)

// Location words (table 95 and header records): bits 24-30 table type, bits 7-23
// element index (a byte offset in byte-addressed tables), bits 2-6 type code.
#define DBMS_LOC_TABLE(w) ((static_cast<uint32_t>(w) >> 24) & 0x7Fu)
#define DBMS_LOC_INDEX(w) ((static_cast<uint32_t>(w) >> 7) & 0x1FFFFu)
#define DBMS_LOC_TYPE_BITS(w) (static_cast<uint32_t>(w) & 0x7Cu)

// Element index: -1 names a scalar, 0..n-1 an element of an array of n.
#define DBMS_SCALAR_ELEM (-1)

// The one parameter every store pre-registers for the host-link proxy.
#define DBMS_SETUPMGR_STATE_CHANGE_ID 0x016F0070u
