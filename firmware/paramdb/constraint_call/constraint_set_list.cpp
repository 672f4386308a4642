// Set-list mode of the constraint manager: a client's batch applied entry by entry.
#include <algorithm>
#include <cstring>
#include <vector>

#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {
const bool cantSetTheDb = false;
const bool cantGetConstraintId = false;
const bool cantUpdateParameterChangeList = false;

bool sizeFits(uint32_t type, uint32_t size)
{
    switch (type) {
    case 20: return size == 2;
    case 21: case 23: case 28: case 29: case 30: return size == 4;
    case 22: case 24: case 31: return size == 8;
    case 26: case 27: return true;
    }
    return false;
}

// Refuses an entry that came from outside with an error the batch can report.
int32_t refuse(dbmsDbObject* db, int32_t status, const ParamIdAndDataType& e)
{
    db->exitStatus = status;
    SYS_logMsg("NON-fatal paramID (%ld) error encountered: param %#x, elem %ld\n",
               static_cast<_Vx_usr_arg_t>(status), static_cast<_Vx_usr_arg_t>(e.paramId),
               static_cast<_Vx_usr_arg_t>(e.elem));
    return 1;
}
// The parameters the running set list changed; only the transaction task uses it.
std::vector<uint32_t> requestedParams;
}  // namespace

void cmgrClearRequestedParams() { requestedParams.clear(); }

bool CmgrSetByRequest(uint32_t paramId)
{
    return std::find(requestedParams.begin(), requestedParams.end(), paramId) != requestedParams.end();
}

int32_t TmgrConstraintMgr::processSetList(int32_t count, ParamIdAndDataType* list)
{
    clearConstraintQueue();
    CmgrLastFailedConstraint = -1;
    changeList->clearList();
    for (int32_t i = 0; i < count; ++i) {
        ParamIdAndDataType& e = list[i];
        bool later = false;
        for (int32_t j = i + 1; j < count && !later; ++j)
            later = list[j].paramId == e.paramId && list[j].elem == e.elem;
        if (later)
            continue;
        // Identifiers, sizes and set types come from the PC or remote commands: a
        // bad one fails the batch instead of stopping the task.
        dbmsDbIdType native = 0;
        if (DBMS_IS_HASH_TAG(e.paramId) != TRUE)
            return refuse(db, DBMS_BAD_HASH_ID, e);
        if (db->dbmsHashLookup(e.paramId, &native) != 0)
            return refuse(db, db->exitStatus, e);
        uint32_t type = DBMS_GET_ID_TYPE(e.paramId);
        int32_t r;
        if (e.setInfo == directSet) {
            if (!sizeFits(type, e.sizeOfData))
                return refuse(db, DBMS_BAD_TYPE, e);
            switch (type) {
            case 20: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const int16_t*>(e.dataPtr), e.elem); break;
            case 21: case 29: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const int32_t*>(e.dataPtr), e.elem); break;
            case 22: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const int64_t*>(e.dataPtr), e.elem); break;
            case 23: case 30: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const float*>(e.dataPtr), e.elem); break;
            case 24: case 31: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const double*>(e.dataPtr), e.elem); break;
            case 28: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<const uint32_t*>(e.dataPtr), e.elem); break;
            case 26: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<dbmsNString*>(e.dataPtr), e.elem); break;
            default: r = db->dbmsSetCurrentValue(accessWord, e.paramId, static_cast<dbmsBlock*>(e.dataPtr), e.elem); break;
            }
        } else if (e.setInfo == setListIndex) {
            if (e.sizeOfData != 4)
                return refuse(db, DBMS_BAD_TYPE, e);
            r = db->dbmsSetListByIndex(accessWord, e.paramId, *static_cast<const int32_t*>(e.dataPtr), e.elem);
        } else {
            if (e.sizeOfData != 4 || (e.setInfo != setRelative && e.setInfo != setRelativeFine &&
                                      e.setInfo != setRelativeNoWrap))
                return refuse(db, DBMS_BAD_TYPE, e);
            r = db->dbmsSetRelative(accessWord, e.paramId, *static_cast<const int32_t*>(e.dataPtr),
                                    e.setInfo, e.elem);
        }
        if (r == 0x1003)
            return 1;
        if (r != 0 && r != 0x100) {
            int32_t s = db->exitStatus;
            if (s == -111 || s == -110 || s == -109 || s == -107)
                return refuse(db, s, e);
            SYS_ASSERT(cantSetTheDb);
            return 1;
        }
        int32_t status = db->exitStatus;
        if (status != 201 && status != 202)
            continue;
        uint32_t cid = 0;
        if (dbmsGetConstraintId(db, e.paramId, &cid, e.elem) != 0)
            SYS_ASSERT(cantGetConstraintId);
        if (cid != 0 && isConstraintIdEnabled(cid))
            queueConstraints(cid, e.paramId, e.elem, 1);
        if (updateParameterChangeList(e.paramId, e.elem, 1) != 0)
            SYS_ASSERT(cantUpdateParameterChangeList);
        CmgrInitialTriggeringParam = e.paramId;
        CmgrInitialTriggeringElem = e.elem;
        requestedParams.push_back(e.paramId);
        if (status == 202)
            processPseudoChangeList();
    }
    return 0;
}
