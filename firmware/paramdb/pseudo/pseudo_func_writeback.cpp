// Write-back of a pseudo function's outputs: its own parameter's field into the
// caller's record, other parameters through the shared write-back when the function
// changed them, recorded in the pseudo change list.
#include <cstring>

#include "paramdb/cfcn_attributes.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_log.h"

namespace {

// Every element an output changed goes to the pseudo change list (a whole array
// as its elements' values).
class PseudoChangeSink final : public CfcnWriteBackSink {
public:
    explicit PseudoChangeSink(dbmsDbObject* db) : db(db) {}
    int32_t outputChanged(uint32_t paramId, int32_t elem, int32_t attribute) override
    {
        if (attribute == cfcnAttrArrayValues)
            attribute = cfcnAttrValue;
        return db->dbmsAddToPseudoChangeList({paramId, elem, attribute}) != 0 ? 1 : 0;
    }
    void pseudoWrote() override {}

private:
    dbmsDbObject* db;
};

}  // namespace

int32_t dbmsPseudoFcnMgr::writeOwn(int32_t attribute, const void* value)
{
    Level& lv = levels[level];
    dbmsInOutAllDataType* r = lv.callerRecord;
    const uint32_t type = DBMS_GET_ID_TYPE(lv.paramId);
    const CfcnAttrInfo a = cfcnAttrInfo(attribute);
    const int32_t size = cfcnFieldSize(type, attribute);
    if (a.area != dbmsWorkingArea || a.field == cfcnFieldWhole || size < 0)
        return 1;
    if (type == evalBlock && a.field == cfcnFieldValue) {
        auto* b = static_cast<const dbmsBlock*>(value);
        r->blockData.value->length = b->length;
        if (b->length > 0)
            std::memcpy(r->blockData.value->data, b->data, static_cast<size_t>(b->length));
        return 0;
    }
    // A string value lands in the caller's string, every other field in the record.
    std::memcpy(cfcnFieldOf(r, type, attribute), value, static_cast<size_t>(size));
    return 0;
}

// One output of another parameter, written when the function changed it. 0, or 1
// when a set (a refused enumerator included) or the change list refused.
int32_t dbmsPseudoFcnMgr::writeOther(const FunctionInfoType::SetDescriptor& d, int32_t position,
                                     bool* changed)
{
    PseudoChangeSink sink(database);
    const dbmsSetDescriptorType output = {d.attribute, d.paramId, d.elem};
    int32_t written = 0;
    int32_t status = cfcnWriteOutput(&levels[level].list, database,
                                     DBMS_AREA_ACCESS_WORD(accessWord, dbmsWorkingArea), position,
                                     &output, &sink, &written);
    if (written != 0)
        *changed = true;
    return status != 0 ? 1 : 0;
}

int32_t dbmsPseudoFcnMgr::doDbmsSets(FunctionInfoType* info)
{
    Level& lv = levels[level];
    bool changed = false;
    for (int32_t i = 0; i < info->numSets; ++i) {
        const FunctionInfoType::SetDescriptor& d = info->sets[i];
        if (isOwnParameter(d.paramId, d.elem, d.attribute)) {
            if (writeOwn(d.attribute == 73 ? 1 : d.attribute, lv.args[i]) != 0)
                return 1;
            continue;
        }
        if (lv.kind == dbmsGetFcn) {
            SYS_logMsg("Pseudo Alert!  This get function should NOT be setting params other than its own param\n");
            SYS_logMsg(" Pseudo Param %#lx, Element %ld, Function Index %ld\n",
                       static_cast<_Vx_usr_arg_t>(d.paramId), static_cast<_Vx_usr_arg_t>(d.elem),
                       static_cast<_Vx_usr_arg_t>(info->functionIndex));
            continue;
        }
        if (writeOther(d, i, &changed) != 0)
            return 1;
    }
    if (changed)
        database->exitStatus = DBMS_PSEUDO_WROTE;
    return 0;
}
