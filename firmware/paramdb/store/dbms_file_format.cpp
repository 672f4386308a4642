#include "paramdb/dbms_file_format.h"

#include "paramdb/dbms_byte_order.h"

dbmsTocEntryType dbmsTocEntryType::decode(const uint8_t* p)
{
    dbmsTocEntryType e;
    e.flags = dbmsGetBE16(p);
    e.elementSize = dbmsGetBE16(p + 2);
    e.offset = dbmsGetBE32(p + 4);
    e.numElements = dbmsGetBE32(p + 8);
    e.numPersistent = dbmsGetBE32(p + 12);
    e.numPersistentOnly = dbmsGetBE32(p + 16);
    return e;
}

void dbmsTocEntryType::encode(uint8_t* p) const
{
    dbmsPutBE16(p, flags);
    dbmsPutBE16(p + 2, elementSize);
    dbmsPutBE32(p + 4, offset);
    dbmsPutBE32(p + 8, numElements);
    dbmsPutBE32(p + 12, numPersistent);
    dbmsPutBE32(p + 16, numPersistentOnly);
}

dbmsNvTocEntryType dbmsNvTocEntryType::decode(const uint8_t* p)
{
    dbmsNvTocEntryType e;
    e.flags = dbmsGetBE16(p);
    e.elementSize = dbmsGetBE16(p + 2);
    e.offset = dbmsGetBE32(p + 4);
    e.numElements = dbmsGetBE32(p + 8);
    e.reserved = dbmsGetBE32(p + 12);
    return e;
}

void dbmsNvTocEntryType::encode(uint8_t* p) const
{
    dbmsPutBE16(p, flags);
    dbmsPutBE16(p + 2, elementSize);
    dbmsPutBE32(p + 4, offset);
    dbmsPutBE32(p + 8, numElements);
    dbmsPutBE32(p + 12, reserved);
}
