/*
 * Copies the mask test set-up from the parameter database into one display record, field by field.
 * The hookup creates that record and ties each mapping function to a parameter; when a function
 * runs, it opens the record through the list, reads the present value from dbCheckPoint and stores
 * it in its field. The notice passed along is ignored by the mapping functions, so it serves only
 * as a trigger. The count reset differs: it reads no parameter and stores the transaction
 * identifier. The hookup has to come first, because the functions open the item it creates.
 */
#include "mapper/mask_test_mapper.h"

#include "display/records/mask_test_mode_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"

using namespace masktestmap;

// Null until maskTestMapHookup sets it. The mapping functions do not use it; they reach the record
// through the list they are given.
MaskTestModeRecord* MaskTestModeDataRTLPtr = nullptr;

namespace {

// The result of the open is dereferenced unchecked, so the item must already exist in this list.
// Going through dsyMapOpen for every write, instead of keeping a reference between runs, is what
// opens the item for the current run.
MaskTestModeRecord& record(MapperRtlDataList& list)
{
    return *dsyMapOpen<MaskTestModeRecord>(list, DSY_MASK_TEST_MODE_ITEM);
}

// The enumerator goes into the record untranslated, so whoever reads the record compares with
// enumerator identifiers and not with 0 or 1.
uint32_t enumOf(uint32_t paramId)
{
    return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0);
}

// Signed, and stored as read: no range is checked on this side, so any limits have to come from
// the parameter itself.
int32_t longOf(uint32_t paramId)
{
    return dbCheckPoint->getLong(paramId, dbErrorAssert, 0);
}

// Gives every subscription of this layer the same third argument, which leaves only the parameter
// and its function to vary in the hookup.
void subscribe(MapperRtlDataList& list, uint32_t paramId, MapperMappingFunction fn)
{
    dsyMapSubscribe(list, paramId, -1, fn);
}

}  // namespace

void maskTestMapTestState(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).testState = enumOf(maskCount_testState);
}

void maskTestMapNumWfmsInTest(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).numWfmsInTest = longOf(maskCount_numberOfWfmsOnATest);
}

void maskTestMapNumSamplesInTest(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).numSamplesInTest = longOf(maskCount_numberOfSamplesOnATest);
}

void maskTestMapFailureThreshold(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).failureThreshold = longOf(maskCount_thresholdForFailure);
}

void maskTestMapSampleFailureThreshold(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).sampleFailureThreshold = longOf(maskCount_samplesThresholdForFailure);
}

// The one float among these settings, so it is read directly and not through a helper.
void maskTestMapPreTestDelay(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).preTestDelay = dbCheckPoint->getFloat(maskCount_pretestDelay, dbErrorAssert, 0);
}

void maskTestMapBellOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).bellOnFailure = enumOf(maskCount_beepOnFailure);
}

void maskTestMapAuxOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).auxOnFailure = enumOf(maskCount_AuxoutOnFailure);
}

void maskTestMapSrqOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).srqOnFailure = enumOf(maskCount_SRQOnFailure);
}

// The field is named after the parameter, logDateTimeOnFailure, and not after this function.
void maskTestMapSaveTimestampOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).logDateTimeOnFailure = enumOf(maskCount_logDateTimeOnFailure);
}

// The parameter's length limit (127 characters) keeps the text within the field.
void maskTestMapSaveWfmDir(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Held in a reference because the call below needs the field twice, as destination and for its
    // size; the record is thus opened once.
    MaskTestModeRecord& r = record(list);
    // sizeof gives the room for the text only while saveWfmDir is an array inside the record. Made
    // a pointer, it would yield the pointer's size, 4 or 8, and cut the path short.
    dbCheckPoint->getString(maskCount_saveWfmOnFailureDir, r.saveWfmDir, sizeof r.saveWfmDir, dbErrorAssert, "");
}

void maskTestMapSaveWaveformOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).saveWfmOnFailure = enumOf(maskCount_saveWfmOnFailure);
}

void maskTestMapStopAcqOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).stopAcqOnFailure = enumOf(maskCount_stopOnFailure);
}

void maskTestMapStopAcqOnViolation(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).stopAcqOnViolation = enumOf(maskCount_stopOnViolation);
}

void maskTestMapHardcopyOnFailure(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).hardcopyOnFailure = enumOf(maskCount_hardcopyOnFailure);
}

void maskTestMapRepeatOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).repeatOnCompletion = enumOf(maskCount_repeatOnCompletion);
}

void maskTestMapBellOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).bellOnCompletion = enumOf(maskCount_beepOnCompletion);
}

void maskTestMapSrqOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).srqOnCompletion = enumOf(maskCount_SRQOnCompletion);
}

void maskTestMapAuxOnCompletion(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).auxOnCompletion = enumOf(maskCount_AuxoutOnCompletion);
}

void maskTestMapAuxPolarity(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).auxPolarity = enumOf(auxOutMgr_auxPolarity);
}

void maskTestMapPolarityOption(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).polarityOption = enumOf(mask_polarityOption);
}

void maskTestMapInvertAllowed(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).invertAllowed = enumOf(mask_invertAllowed);
}

// Registered on the run aggregate: the run state goes down when the aggregate is
// reported changed.
void maskTestMapAcqRunStop(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // The value comes from acqMgr_runStop and not from the aggregate that triggers the call.
    record(list).acqRunStop = enumOf(acqMgr_runStop);
}

void maskCountMapHitCountMode(MapperRtlDataList& list, CNotifyParamRecordType)
{
    record(list).hitCountMode = enumOf(maskCount_UserState);
}

// A one-shot command: the value is not read; the reporting transaction's identifier
// differs from every earlier one, and the mask test resets when the stamp moves.
void maskCountMapCountReset(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint64_t id = list.getTransactionId();
    MaskTestModeRecord& r = record(list);
    // High word first: identifier 0x0000000100000002 is stored as 1, 2. A reader must compare both
    // words, since consecutive identifiers usually differ in the low word only.
    r.resetStamp[0] = static_cast<uint32_t>(id >> 32);
    r.resetStamp[1] = static_cast<uint32_t>(id);
}

void maskTestMapHookup(MapperRtlDataList& list)
{
    // Created ahead of the subscriptions, so that the item exists before any function that opens
    // it can be called.
    MaskTestModeDataRTLPtr = dsyMapCreateRecord<MaskTestModeRecord>(list, DSY_MASK_TEST_MODE_ITEM);

    // A new setting needs three things: its identifier in the header, a mapping function and a
    // line here. Without the line the function is never registered by this hookup and its field is
    // not updated.
    subscribe(list, maskCount_testState, &maskTestMapTestState);
    subscribe(list, maskCount_numberOfWfmsOnATest, &maskTestMapNumWfmsInTest);
    subscribe(list, maskCount_numberOfSamplesOnATest, &maskTestMapNumSamplesInTest);
    subscribe(list, maskCount_thresholdForFailure, &maskTestMapFailureThreshold);
    subscribe(list, maskCount_samplesThresholdForFailure, &maskTestMapSampleFailureThreshold);
    subscribe(list, maskCount_pretestDelay, &maskTestMapPreTestDelay);
    subscribe(list, maskCount_beepOnFailure, &maskTestMapBellOnFailure);
    subscribe(list, maskCount_AuxoutOnFailure, &maskTestMapAuxOnFailure);
    subscribe(list, maskCount_SRQOnFailure, &maskTestMapSrqOnFailure);
    subscribe(list, maskCount_logDateTimeOnFailure, &maskTestMapSaveTimestampOnFailure);
    subscribe(list, maskCount_saveWfmOnFailureDir, &maskTestMapSaveWfmDir);
    subscribe(list, maskCount_saveWfmOnFailure, &maskTestMapSaveWaveformOnFailure);
    subscribe(list, maskCount_stopOnFailure, &maskTestMapStopAcqOnFailure);
    subscribe(list, maskCount_stopOnViolation, &maskTestMapStopAcqOnViolation);
    subscribe(list, maskCount_hardcopyOnFailure, &maskTestMapHardcopyOnFailure);
    subscribe(list, maskCount_repeatOnCompletion, &maskTestMapRepeatOnCompletion);
    subscribe(list, maskCount_beepOnCompletion, &maskTestMapBellOnCompletion);
    subscribe(list, maskCount_SRQOnCompletion, &maskTestMapSrqOnCompletion);
    subscribe(list, maskCount_AuxoutOnCompletion, &maskTestMapAuxOnCompletion);
    subscribe(list, auxOutMgr_auxPolarity, &maskTestMapAuxPolarity);
    subscribe(list, mask_polarityOption, &maskTestMapPolarityOption);
    subscribe(list, mask_invertAllowed, &maskTestMapInvertAllowed);
    // Trigger and value differ here: the aggregate is subscribed, while the function reads
    // acqMgr_runStop.
    subscribe(list, acqMgr_runAgg, &maskTestMapAcqRunStop);
    subscribe(list, maskCount_UserState, &maskCountMapHitCountMode);
    subscribe(list, mask_proxyCountReset, &maskCountMapCountReset);
}
