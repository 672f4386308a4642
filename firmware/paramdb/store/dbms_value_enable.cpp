// Value-enable masks: which attributes the typed get-all and set-all transfer, per
// caller (bits 14-30 of the access word). Entries are appended, never removed.
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"

void dbmsDbObject::dbmsSetValueEnable(uint32_t accessWord, uint32_t mask)
{
    for (int32_t i = 0; i < numValueEnables; ++i) {
        if (DBMS_ACCESS_KEY(valueEnables[i].accessWord) == DBMS_ACCESS_KEY(accessWord)) {
            valueEnables[i].mask = mask;
            return;
        }
    }
    if (numValueEnables >= DBMS_MAX_VALUE_ENABLES)
        SYS_ASSERT(0);
    valueEnables[numValueEnables++] = {accessWord, mask};
}

uint32_t dbmsDbObject::dbmsGetValueEnable(uint32_t accessWord) const
{
    for (int32_t i = 0; i < numValueEnables; ++i)
        if (DBMS_ACCESS_KEY(valueEnables[i].accessWord) == DBMS_ACCESS_KEY(accessWord))
            return valueEnables[i].mask;
    return 0xFFFFFFFFu;
}
