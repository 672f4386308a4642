/*
 * Builds waveform headers from the settings in the database's working view and, in the other
 * direction, copies a header's properties to output arrays. createHeaderFromDB turns a slot into a
 * kind and a number and hands over to the builder for that kind; the builders share helpers for
 * units, scales and curve sizes. storeHeaderIntoDB picks the array element from the header's slot,
 * which must therefore be set first, and skips outputs whose pointer is null. Settings without a
 * rule are logged and replaced by a default, or the header is refused with null. A returned header
 * is allocated with new and passes to the caller.
 */
#include "mathmeas/compiler/mathmeas_db_headers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_log.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"
#include "waveform/wfm_slot_interface.h"

namespace {

// Enumerators of the definition (mvlscope.dbdef).
constexpr uint32_t DIGwfmDB = 0x010F0004u, DIGenvelope = 0x000A0004u, DIGpkDetect = 0x000A8004u;
constexpr uint32_t ACQet = 0x006B0004u, ACQroll = 0x006B8004u, ACQrt = 0x006C0004u, ACQtrevanish = 0x006B4004u,
                   ACQzvh = 0x004E4004u;
constexpr uint32_t BASEtime = 0x00AF0004u, BASEspectralMag = 0x00AF4004u, BASEspectralPhase = 0x00AF8004u;
constexpr uint32_t DBMStrue = 0x008B4004u, DBMSfalse = 0x008B0004u;
constexpr uint32_t HISTOhoriz = 0x00570004u;
constexpr uint32_t SPECTRALdb = 0x009C8004u, SPECTRALdbm = 0x00B58004u, SPECTRALlinear = 0x009E0004u;
// Other channels and references are reached by adding 0x4000 per index: WFMch1 + 2 * 0x4000 is
// 0x00450004, the third channel.
constexpr uint32_t WFMch1 = 0x00448004u, WFMref1 = 0x004A0004u;
// Storage codes 0-5 and sample formats 0-5 in code order.
constexpr uint32_t kStorageEnums[6] = {0x00764004u, 0x0075C004u, 0x00770004u, 0x00750004u, 0x00760004u, 0x00744004u};
constexpr uint32_t kFormatEnums[6] = {0x00754004u, 0x00758004u, 0x00768004u, 0x0076C004u, 0x00748004u, 0x0074C004u};

// Parameters.
constexpr uint32_t horzCmdr_acqMode = 0x00194170u, acqMgr_acqType = 0x009AC070u, trevanish_count = 0x00B180D4u;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054u, horzCmdr_preCharge = 0x001A40D0u,
                   horzCmdr_postCharge = 0x001A00D0u, horzCmdr_timeUnits = 0x009FC068u;
constexpr uint32_t acqMgr_mainSampleInterval = 0x00688060u, horzCmdr_mainTDiv = 0x009E4260u,
                   acqMgr_mainViewSize = 0x009CC0E0u;
constexpr uint32_t signalPathMgr_units = 0x0066C068u;
constexpr uint32_t mathMgr_recordLength = 0x00BF8054u, mathMgr_vertStorageType = 0x00B78070u,
                   mathMgr_acqType = 0x00BDC070u, mathMgr_ffCount = 0x00D4C054u, mathMgr_expDimCnt = 0x00B54054u,
                   mathMgr_baseType = 0x01398070u, mathMgr_isStatic = 0x01640070u, mathMgr_horzUnits = 0x00BF0068u,
                   mathMgr_horzTDiv = 0x0016C160u, mathMgr_horzScale = 0x00B60060u, mathMgr_vertUnits = 0x00C04068u;
constexpr uint32_t refMgr_acqMode = 0x01C00070u, refMgr_acqType = 0x00AE0070u, refMgr_extraStorageType = 0x00B88070u,
                   refMgr_extraDimDataFormat = 0x010F4070u, refMgr_expDimCnt = 0x00B84054u,
                   refMgr_vertStorageType = 0x00B90070u, refMgr_vertDataFormat = 0x00B8C070u,
                   refMgr_preCharge = 0x00B10050u, refMgr_postCharge = 0x00B0C050u,
                   refMgr_recordLength = 0x00B14054u, refMgr_ffCount = 0x00D7C054u, refMgr_baseType = 0x0139C070u,
                   refMgr_horzUnits = 0x00B08068u, refMgr_horzScale = 0x00B04160u,
                   refMgr_extraDimUnits = 0x00AF4068u, refMgr_vertUnits = 0x00B2C068u;
constexpr uint32_t measMgr_isStatic = 0x01254070u, measMgr_value = 0x007A8060u;
constexpr uint32_t histogram_source = 0x00AA00F0u, histogram_isStatic = 0x0168C070u,
                   histogram_function = 0x00A90070u;
constexpr uint32_t spectral_magType = 0x010A0070u;

constexpr uint32_t kPixmapColumns = 500, kPixmapRows = 200;

using Text = char[MATHMEAS_DB_UNITS_READ + 1];

// Settings are a client's: a value the rules below do not know is logged and
// replaced, never an assertion that would stop "tmgr" for good.
void complain(const char* what, uint32_t value)
{
    SYS_syncLogMsg("mathmeas_getDBInfo: %s 0x%lx\n", reinterpret_cast<_Vx_usr_arg_t>(what),
                   static_cast<_Vx_usr_arg_t>(value));
}

uint32_t enumAt(uint32_t id, int32_t i) { return dbDirty->getEnumAt(id, static_cast<uint32_t>(i), dbErrorAssert, 0); }
int32_t longAt(uint32_t id, int32_t i) { return dbDirty->getLongAt(id, static_cast<uint32_t>(i), dbErrorAssert, 0); }
double doubleAt(uint32_t id, int32_t i)
{
    return dbDirty->getDoubleAt(id, static_cast<uint32_t>(i), dbErrorAssert, 0.0);
}
uint32_t charge(uint32_t id, int32_t i)
{
    // A negative index selects the scalar form of the parameter, as for the horizontal settings;
    // the references' charges are arrays.
    const int16_t v = i < 0 ? dbDirty->getShort(id, dbErrorAssert, 0)
                            : dbDirty->getShortAt(id, static_cast<uint32_t>(i), dbErrorAssert, 0);
    // Going through uint16_t avoids sign extension: a stored -1 becomes 65535, not 4294967295.
    return static_cast<uint32_t>(static_cast<uint16_t>(v));
}

// A text of at most MATHMEAS_DB_UNITS_READ characters. The stored text may be
// longer (units hold up to 16): it is read whole and cut here.
void readText(uint32_t id, int32_t i, char* out)
{
    // Sized for the longest string the database holds, so the read itself does not depend on the
    // shorter limit applied below.
    char whole[DBMS_NSTRING_MAX_CHARS + 1] = {};
    if (i < 0)
        dbDirty->getString(id, whole, sizeof whole, dbErrorAssert, "");
    else
        dbDirty->getStringAt(id, static_cast<uint32_t>(i), whole, sizeof whole, dbErrorAssert, "");
    std::strncpy(out, whole, MATHMEAS_DB_UNITS_READ);
    // strncpy adds no terminator when the text fills the limit.
    out[MATHMEAS_DB_UNITS_READ] = '\0';
}

// Sweep mode of an acquisition type; dflt for another type.
SweepMode sweepOf(uint32_t acqType, SweepMode dflt)
{
    // Segmented acquisition has no case here, so it is logged and gets dflt; callers that expect
    // it must test for it beforehand.
    switch (acqType) {
    case ACQet: return SWEEP_ET;
    case ACQroll: return SWEEP_ROLL;
    case ACQrt: return SWEEP_SAMPLE;
    default: complain("acquisition type without a sweep mode", acqType); return dflt;
    }
}

// The position in the table is the code: storage value 0x00770004 gives 2. dflt is returned as it
// is, so callers pass a valid code of their own.
int32_t codeOf(const uint32_t (&enums)[6], uint32_t value, const char* what, int32_t dflt)
{
    for (int32_t k = 0; k < 6; ++k)
        if (enums[k] == value)
            return k;
    complain(what, value);
    return dflt;
}

// The result is at least 1, also for a segmented set that holds no frames yet, so it can be
// published as a count.
uint32_t framesOf(const WfmFacade* h)
{
    if (h->getWaveformSetType() != WFMSET_TREVANISH)
        return 1;
    const uint32_t n = h->getNumberOfTrevanishs(0);
    return n < 1 ? 1 : n;
}

// A vector or segmented header of one record with count explicit dimensions.
WfmFacade* vectorHeader(bool segmented, int32_t frames, int32_t count)
{
    // The segmented form is built from the frame count alone and ignores count. Zero or negative
    // settings are raised to 1 in both forms, before the casts to unsigned types could turn a
    // negative one into a huge number.
    if (segmented)
        return new WfmFacade(static_cast<uint32_t>(frames < 1 ? 1 : frames));
    return new WfmFacade(WFMDATA_VECTOR, static_cast<unsigned short>(count < 1 ? 1 : count));
}

// The data and the user view share one unit and differ in scale: channels pass the sample interval
// as scale and the time per division as viewScale.
void setImplicit(WfmFacade* h, const char* units, double scale, double viewScale)
{
    h->setImplicitDimensionUnits(units, 0, 0);
    h->setImplicitDimensionUserViewUnits(units, 0, 0);
    h->setImplicitDimensionScale(scale, 0, 0);
    h->setImplicitDimensionUserViewScale(viewScale, 0, 0);
}

// Units, storage, format and curve offsets of every explicit dimension.
void setExplicit(WfmFacade* h, const char* units, int32_t storage, int32_t format, uint32_t pre, uint32_t points,
                 uint32_t post)
{
    // The count comes from the header, so it must have been constructed with its final number of
    // dimensions. They all get the same values.
    const unsigned short dims = h->getExplicitDimensionCount(0);
    for (unsigned short d = 0; d < dims; ++d) {
        h->setExplicitDimensionUnits(units, d, 0);
        h->setExplicitDimensionUserViewUnits(units, d, 0);
        h->setExplicitDimensionStorageType(static_cast<ExpStorageType>(storage), d, 0);
        h->setWaveformSizeAndOffsets(static_cast<ExpFormatType>(format), pre, points, post, 0, 0, d, 0);
    }
}

void setPixmapSweeps(WfmFacade* h, SweepMode mode)
{
    h->setSweepMode(mode, 0, 0);
    h->setSweepMode(mode, 0, 1);
}

WfmFacade* createZizIrTypeHdr(long source, WfmDataType type)
{
    auto* h = new WfmFacade(type, 1);
    // Live is the default here; referenceHeader switches its pixmap to static afterwards.
    h->makeWfmSetLive();
    Text vertical = {}, horizontal = {};
    getUnitsForIsdbSource(source, vertical, horizontal);
    h->setPixMapBufferSizeValues(EXPLICIT_UINT32, kPixmapRows, kPixmapColumns, 0);
    // In a pixmap both axes are implicit, horizontal as dimension 0 and vertical as dimension 1.
    // The explicit dimension describes the cells, so it gets a storage order but no units.
    h->setImplicitDimensionUnits(horizontal, 0, 0);
    h->setImplicitDimensionUserViewUnits(horizontal, 0, 0);
    h->setImplicitDimensionUnits(vertical, 1, 0);
    h->setImplicitDimensionUserViewUnits(vertical, 1, 0);
    h->setExplicitDimensionStorageType(EXPLICIT_COLUMN_ORDER, 0, 0);
    return h;
}

// i counts from 0. Acquisition settings are scalars shared by the channels; just the vertical
// units are read per channel.
WfmFacade* channelHeader(int32_t i)
{
    const uint32_t acqMode = dbDirty->getEnum(horzCmdr_acqMode, dbErrorAssert, 0);
    const uint32_t acqType = dbDirty->getEnum(acqMgr_acqType, dbErrorAssert, 0);
    // Database mode yields a pixmap whatever the acquisition type, so this test comes before the
    // one for segmented records.
    if (acqMode == DIGwfmDB) {
        WfmFacade* h = createZizIrPixMapHdr(static_cast<long>(WFMch1 + static_cast<uint32_t>(i) * 0x4000u));
        setPixmapSweeps(h, sweepOf(acqType, SWEEP_SAMPLE));
        return h;
    }
    const bool segmented = acqType == ACQtrevanish;
    WfmFacade* h = vectorHeader(segmented, dbDirty->getLong(trevanish_count, dbErrorAssert, 1), 1);
    h->makeWfmSetLive();
    // Any type other than roll counts as ET here, including ACQrt, which the pixmap branch above
    // maps to SWEEP_SAMPLE.
    h->setSweepMode(acqType == ACQroll ? SWEEP_ROLL : SWEEP_ET, 0, 0);
    Text time = {}, units = {};
    readText(horzCmdr_timeUnits, -1, time);
    readText(signalPathMgr_units, i, units);
    setImplicit(h, time, dbDirty->getDouble(acqMgr_mainSampleInterval, dbErrorAssert, 0.0),
                dbDirty->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0.0));
    const uint32_t points = static_cast<uint32_t>(dbDirty->getLong(horzCmdr_mainRLen, dbErrorAssert, 0));
    // Envelope and peak detect records hold minimum and maximum pairs, so readers of the curve
    // must know the layout differs from plain samples.
    const int32_t storage = acqMode == DIGenvelope || acqMode == DIGpkDetect ? EXPLICIT_MIN_MAX : EXPLICIT_SAMPLE;
    setExplicit(h, units, storage, EXPLICIT_INT16, charge(horzCmdr_preCharge, -1), points,
                charge(horzCmdr_postCharge, -1));
    return h;
}

// Returns null for settings that describe no usable record. Both refusals come before the header
// is allocated, so nothing has to be freed.
WfmFacade* mathHeader(int32_t i)
{
    const int32_t points = longAt(mathMgr_recordLength, i);
    const int32_t storage = codeOf(kStorageEnums, enumAt(mathMgr_vertStorageType, i), "math storage type", 0);
    const uint32_t acqType = enumAt(mathMgr_acqType, i);
    const bool segmented = acqType == ACQtrevanish;
    // Row and column order are pixmap layouts; a plain vector header cannot carry them.
    if (!segmented && (storage == EXPLICIT_ROW_ORDER || storage == EXPLICIT_COLUMN_ORDER)) {
        complain("math storage of a pixmap outside segmented acquisition", static_cast<uint32_t>(storage));
        return nullptr;
    }
    // The length is cast to unsigned further down, where -1 would turn into 4294967295 points.
    if (points <= 0) {
        complain("math without a record, length", static_cast<uint32_t>(points));
        return nullptr;
    }
    WfmFacade* h = vectorHeader(segmented, longAt(mathMgr_ffCount, i), longAt(mathMgr_expDimCnt, i));
    convertBaseType(h, enumAt(mathMgr_baseType, i));
    if (enumAt(mathMgr_isStatic, i) == DBMStrue)
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    h->setSweepMode(acqType == ACQroll ? SWEEP_ROLL : SWEEP_ET, 0, 0);
    Text horizontal = {}, vertical = {};
    readText(mathMgr_horzUnits, i, horizontal);
    readText(mathMgr_vertUnits, i, vertical);
    setImplicit(h, horizontal, doubleAt(mathMgr_horzScale, i), doubleAt(mathMgr_horzTDiv, i));
    // The charges come from the acquisition's horizontal settings, not from a parameter of the
    // math itself, hence the index -1. Samples are FP32, where channels use INT16.
    setExplicit(h, vertical, storage, EXPLICIT_FP32, charge(horzCmdr_preCharge, -1), static_cast<uint32_t>(points),
                charge(horzCmdr_postCharge, -1));
    return h;
}

// Covers three shapes: a database-mode pixmap, a pixmap with its own stored layout (ACQzvh), and a
// plain or segmented record. i counts from 0.
WfmFacade* referenceHeader(int32_t i)
{
    const uint32_t acqType = enumAt(refMgr_acqType, i);
    if (enumAt(refMgr_acqMode, i) == DIGwfmDB) {
        WfmFacade* h = createZizIrPixMapHdr(static_cast<long>(WFMref1 + static_cast<uint32_t>(i) * 0x4000u));
        // Overrides the live mark the shared pixmap builder has set.
        h->makeWfmSetStatic();
        setPixmapSweeps(h, sweepOf(acqType, SWEEP_SAMPLE));
        return h;
    }
    const int32_t points = longAt(refMgr_recordLength, i);
    const double scale = doubleAt(refMgr_horzScale, i);
    Text horizontal = {}, vertical = {};
    readText(refMgr_horzUnits, i, horizontal);
    WfmFacade* h = nullptr;
    if (acqType == ACQzvh) {
        h = new WfmFacade(WFMDATA_PIXMAP, 1);
        const int32_t storage =
            codeOf(kStorageEnums, enumAt(refMgr_extraStorageType, i), "reference pixmap storage", EXPLICIT_COLUMN_ORDER);
        const int32_t format =
            codeOf(kFormatEnums, enumAt(refMgr_extraDimDataFormat, i), "reference pixmap format", EXPLICIT_UINT32);
        // Rows are passed before columns.
        h->setPixMapBufferSizeValues(static_cast<ExpFormatType>(format), kPixmapRows, kPixmapColumns, 0);
        h->setExplicitDimensionStorageType(static_cast<ExpStorageType>(storage), 0, 0);
        setPixmapSweeps(h, SWEEP_SAMPLE);
        // The vertical axis of this pixmap has its own units parameter. The horizontal axis is
        // filled by setImplicit at the end, as for records.
        readText(refMgr_extraDimUnits, i, vertical);
        h->setImplicitDimensionUnits(vertical, 1, 0);
        h->setImplicitDimensionUserViewUnits(vertical, 1, 0);
    } else {
        // An unknown type is reported here but still built as an unsegmented record; sweepOf then
        // supplies SWEEP_SAMPLE.
        if (acqType != ACQet && acqType != ACQroll && acqType != ACQrt && acqType != ACQtrevanish)
            complain("reference acquisition type, taken as a record", acqType);
        const bool segmented = acqType == ACQtrevanish;
        h = vectorHeader(segmented, longAt(refMgr_ffCount, i), longAt(refMgr_expDimCnt, i));
        // Segmented is tested first because sweepOf has no entry for it and would log a valid
        // setting as unknown.
        h->setSweepMode(segmented ? SWEEP_ET : sweepOf(acqType, SWEEP_SAMPLE), 0, 0);
        const int32_t storage = codeOf(kStorageEnums, enumAt(refMgr_vertStorageType, i), "reference storage", 0);
        const int32_t format = codeOf(kFormatEnums, enumAt(refMgr_vertDataFormat, i), "reference format", 0);
        readText(refMgr_vertUnits, i, vertical);
        setExplicit(h, vertical, storage, format, charge(refMgr_preCharge, i), static_cast<uint32_t>(points),
                    charge(refMgr_postCharge, i));
    }
    convertBaseType(h, enumAt(refMgr_baseType, i));
    h->makeWfmSetStatic();
    // The view scale is a tenth of the record: a spacing of 1 ns and 10000 points give 1 us.
    // Unlike maths, references take it from the record itself, not from a stored time per
    // division.
    setImplicit(h, horizontal, scale, scale / 10.0 * points);
    return h;
}

// n is used as it stands, with no 1 subtracted: measurement 0 is slot 13, and storeHeaderIntoDB
// takes the same 13 off again.
WfmFacade* measurementHeader(int32_t n)
{
    auto* h = new WfmFacade(WFMDATA_SCALAR_MEAS, 1);
    if (enumAt(measMgr_isStatic, n) == DBMStrue)
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    unsigned char units[MATHMEAS_DB_UNITS_READ + 1] = {};
    getUnitsFromSource(static_cast<WfmSlotIdType>(13 + n), units);
    h->setScalarUnits(reinterpret_cast<const char*>(units));
    return h;
}

WfmFacade* histogramHeader()
{
    auto* h = new WfmFacade(WFMDATA_VECTOR, 1);
    Text vertical = {}, horizontal = {};
    // The histogram has no units of its own for its axis; they are those of the waveform it is
    // taken from.
    getUnitsForIsdbSource(static_cast<long>(dbDirty->getEnum(histogram_source, dbErrorAssert, 0)), vertical,
                          horizontal);
    if (dbDirty->getEnum(histogram_isStatic, dbErrorAssert, 0) == DBMStrue)
        h->makeWfmSetStatic();
    else
        h->makeWfmSetLive();
    const bool horizontalHisto = dbDirty->getEnum(histogram_function, dbErrorAssert, 0) == HISTOhoriz;
    // The bins lie along the axis the histogram is taken over, so a horizontal one counts in the
    // source's horizontal units.
    const char* units = horizontalHisto ? horizontal : vertical;
    h->setImplicitDimensionUnits(units, 0, 0);
    h->setImplicitDimensionUserViewUnits(units, 0, 0);
    h->setExplicitDimensionStorageType(horizontalHisto ? EXPLICIT_HOR_HIST : EXPLICIT_VERT_HIST, 0, 0);
    return h;
}

// A published text: at most MATHMEAS_DB_UNITS_MAX characters, "?" for a longer one.
const char* published(const char* text)
{
    // A long text is replaced, not cut, since a shortened unit could read as a different one.
    // Because of this, the copies made from the result are never truncated.
    return std::strlen(text) > static_cast<size_t>(MATHMEAS_DB_UNITS_MAX) ? "?" : text;
}

void publish(dbmsNString* out, int32_t a, const char* text)
{
    // A null array means the caller does not want this output.
    if (out != nullptr)
        out[a].fillWith(published(text));
}

// a is the element index in the arrays, and for a spectrum also the math whose magnitude type is
// read. The caller has checked its range; nothing here does.
void publishCommon(WfmFacade* h, MathMeasDBptrs* o, int32_t a)
{
    char text[MAX_UNITS_LENGTH + 1] = {};
    switch (h->getBaseType(0, 0)) {
    case BASE_SPECTRAL_MAG: {
        if (o->baseType != nullptr)
            o->baseType[a] = BASEspectralMag;
        unsigned char source[MATHMEAS_DB_UNITS_READ + 1] = {};
        getUnitsFromSource(h->getWaveformSourceSlot(), source);
        const char* src = reinterpret_cast<const char*>(source);
        // Decibel settings replace the units, while linear magnitude keeps those of the source.
        // sourceUnits receives the source's own text in each case.
        const uint32_t mag = enumAt(spectral_magType, a);
        const char* vertical = src;
        if (mag == SPECTRALdb)
            vertical = "dB";
        else if (mag == SPECTRALdbm)
            vertical = "dBm";
        else if (mag != SPECTRALlinear)
            complain("spectral magnitude type, published in the source's units", mag);
        publish(o->vertUnits, a, vertical);
        publish(o->sourceUnits, a, src);
        break;
    }
    case BASE_SPECTRAL_PHASE: {
        if (o->baseType != nullptr)
            o->baseType[a] = BASEspectralPhase;
        // A phase spectrum publishes the source's units but leaves vertUnits as it was.
        unsigned char source[MATHMEAS_DB_UNITS_READ + 1] = {};
        getUnitsFromSource(h->getWaveformSourceSlot(), source);
        publish(o->sourceUnits, a, reinterpret_cast<const char*>(source));
        break;
    }
    // Time and any other base type are published as BASEtime; vertUnits and sourceUnits are left
    // alone.
    default:
        if (o->baseType != nullptr)
            o->baseType[a] = BASEtime;
        break;
    }
    h->getImplicitDimensionUnits(text, 0, 0);
    publish(o->implicitUnits, a, text);
    h->getExplicitDimensionUnits(text, 0, 0);
    publish(o->explicitUnits, a, text);
    // text is one buffer reused by each getter, so copies of the explicit units have to be made
    // before the next read overwrites it.
    if (o->explicitUnitsText != nullptr) {
        std::strncpy(o->explicitUnitsText[a], published(text), MATHMEAS_DB_UNITS_MAX);
        o->explicitUnitsText[a][MATHMEAS_DB_UNITS_MAX] = '\0';
    }
    // The length is that of the published text, so units too long to publish give 1, for the "?".
    if (o->explicitUnitsLength != nullptr)
        o->explicitUnitsLength[a] = static_cast<int32_t>(std::strlen(published(text)));
    h->getImplicitDimensionUserViewUnits(text, 0, 0);
    publish(o->implicitUserViewUnits, a, text);
    h->getExplicitDimensionUserViewUnits(text, 0, 0);
    publish(o->explicitUserViewUnits, a, text);
    if (o->viewRecord != nullptr) {
        std::strncpy(o->viewRecord[a].userViewUnits, published(text), MATHMEAS_DB_UNITS_MAX);
        o->viewRecord[a].userViewUnits[MATHMEAS_DB_UNITS_MAX] = '\0';
        o->viewRecord[a].userViewScale = h->getImplicitDimensionUserViewScale(0, 0);
    }
    if (o->userViewPointDensity != nullptr)
        o->userViewPointDensity[a] = h->getImplicitDimensionUserViewPointDensity(0, 0);
    if (o->userViewScale != nullptr)
        o->userViewScale[a] = h->getImplicitDimensionUserViewScale(0, 0);
    if (o->storageType != nullptr) {
        const int32_t s = h->getExplicitDimensionStorageType(0, 0);
        // Turns the code back into its enumerator with the table codeOf searches; a code outside
        // 0-5 is published as entry 0.
        o->storageType[a] = s >= 0 && s < 6 ? kStorageEnums[s] : kStorageEnums[0];
    }
    const bool segmented = h->getWaveformSetType() == WFMSET_TREVANISH;
    // Just three kinds come out. Segmented wins over the sweep mode, and a sweep other than roll
    // is ACQet, so a header with SWEEP_SAMPLE is published as ACQet too.
    if (o->acqKind != nullptr)
        o->acqKind[a] = segmented ? ACQtrevanish : h->getSweepMode(0, 0) != SWEEP_ROLL ? ACQet : ACQroll;
    if (o->expDimCount != nullptr)
        o->expDimCount[a] = h->getExplicitDimensionCount(0) & 0xFFFF;
    if (o->implicitScale != nullptr)
        o->implicitScale[a] = h->getImplicitDimensionScale(0, 0);
    if (o->implicitOffset != nullptr)
        o->implicitOffset[a] = h->getImplicitDimensionOffset(0, 0);
    if (o->implicitRefPoint != nullptr)
        o->implicitRefPoint[a] = h->getImplicitDimensionReferencePoint(0, 0);
    if (o->isStatic != nullptr)
        o->isStatic[a] = h->isWfmSetStatic() ? DBMStrue : DBMSfalse;
    if (o->frameCount != nullptr)
        o->frameCount[a] = static_cast<int32_t>(framesOf(h));
}

}  // namespace

// The data type does not follow the name: createZizIrPixMapHdr makes WFMDATA_ZIZIR and
// createZizIrHdr makes WFMDATA_PIXMAP. The channel and reference builders use the former.
WfmFacade* createZizIrPixMapHdr(long source) { return createZizIrTypeHdr(source, WFMDATA_ZIZIR); }
WfmFacade* createZizIrHdr(long source) { return createZizIrTypeHdr(source, WFMDATA_PIXMAP); }

WfmFacade* createHeaderFromDB(WfmSlotIdType slot)
{
    // Checked before the slot is translated. The caller must be ready for null here, for a kind
    // without a header and for a refused math.
    if (slot < 0 || slot > WFM_SLOT_ID_LAST) {
        complain("slot outside the table", static_cast<uint32_t>(slot));
        return nullptr;
    }
    WfmSlotType kind = WFM_SLOT_NONE;
    // Counts from 1 for channels, maths and references, whose builders take n - 1, but from 0 for
    // measurements.
    int32_t n = 0;
    slotIdToIdAndNumber(slot, &kind, &n);
    WfmFacade* h = nullptr;
    switch (kind) {
    // Magnified slots share the builder of the waveform they magnify, so they get the same
    // settings and differ in the slot set below.
    case WFM_SLOT_CH:
    case WFM_SLOT_MAG1_CH:
    case WFM_SLOT_MAG2_CH: h = channelHeader(n - 1); break;
    case WFM_SLOT_MATH:
    case WFM_SLOT_MAG1_MATH:
    case WFM_SLOT_MAG2_MATH: h = mathHeader(n - 1); break;
    case WFM_SLOT_REF: h = referenceHeader(n - 1); break;
    case WFM_SLOT_MEAS: h = measurementHeader(n); break;
    case WFM_SLOT_MASK:
        complain("slot kind taken as the histogram", static_cast<uint32_t>(kind));
        h = histogramHeader();
        break;
    case WFM_SLOT_HISTO: h = histogramHeader(); break;
    default: complain("slot kind without a header", static_cast<uint32_t>(kind)); return nullptr;
    }
    // Set last and in one place, for the builders do not know the slot. h is null when mathHeader
    // has refused the settings.
    if (h != nullptr)
        h->setWfmSetSlotID(slot);
    return h;
}

WfmFacade* getMathReferenceWfm(WfmSlotIdType slot)
{
    // The header of slot 1 is the template whatever slot is asked for; the lines below replace its
    // identity, units, storage and format.
    WfmFacade* h = createHeaderFromDB(1);
    h->setWfmSetSlotID(slot);
    h->makeWfmSetStatic();
    h->setImplicitDimensionUnits("", 0, 0);
    h->setImplicitDimensionUserViewUnits("", 0, 0);
    h->setExplicitDimensionUnits("", 0, 0);
    h->setExplicitDimensionUserViewUnits("", 0, 0);
    // Drops a min/max layout the template may have taken from the acquisition mode.
    h->setExplicitDimensionStorageType(EXPLICIT_SAMPLE, 0, 0);
    if (h->getWaveformSetType() == WFMSET_TREVANISH)
        h->setNumberOfTrevanishs(1, 0);
    // Read before the sizes are set again at the end, which needs the same length.
    const uint32_t points = h->getRecordLength(0, 0);
    // A view size of 0 is the whole graticule, as the gates take it.
    double view = dbDirty->getDouble(acqMgr_mainViewSize, dbErrorAssert, 0.0);
    if (view == 0.0)
        view = 10.0;
    // Points per column at 50 columns per unit of view: 10000 points over a view of 10 give 10000
    // / 500 = 20.
    const double density = points / (view * 50.0);
    uint32_t d = 0;
    // Converting a double outside the range of uint32_t is undefined, so large values are clamped,
    // and zero or negative ones leave d at 0. Fractions are dropped: 250 points over a view of 10
    // give 0.5 and thus 0.
    if (density >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        d = std::numeric_limits<uint32_t>::max();
    else if (density > 0.0)
        d = static_cast<uint32_t>(density);
    h->setImpDimUserViewPointDensity(d, 0, 0);
    // Points per view unit times the sample spacing: 10000 points at 1 ns over a view of 10 give 1
    // us.
    h->setImplicitDimensionUserViewScale(points / view * h->getImplicitDimensionScale(0, 0), 0, 0);
    // The format becomes FP32, as in mathHeader. One call sets format, charges and length
    // together, so the unchanged length has to be passed again.
    h->setWaveformSizeAndOffsets(EXPLICIT_FP32, charge(horzCmdr_preCharge, -1), points,
                                 charge(horzCmdr_postCharge, -1), 0, 0, 0, 0);
    return h;
}

// Both buffers need MATHMEAS_DB_UNITS_READ + 1 bytes, even for short units, because readText pads
// and terminates up to that size.
void getUnitsForIsdbSource(long source, char* verticalUnits, char* horizontalUnits)
{
    // An unknown source leaves row alone, so -1 carries it past the ranges below to the log
    // message.
    int32_t row = -1;
    buildSourceAndRow(static_cast<uint32_t>(source), &row, nullptr);
    // Emptied up front, so a source without units yields two empty strings and not stale text.
    verticalUnits[0] = horizontalUnits[0] = '\0';
    if (row >= 0 && row <= 3) {
        readText(signalPathMgr_units, row, verticalUnits);
        // Channels share one scalar time unit, whereas maths and references keep horizontal units
        // per element.
        readText(horzCmdr_timeUnits, -1, horizontalUnits);
    } else if (row >= 4 && row <= 7) {
        // Rows become element indices by taking off the first row of the group: math3 is row 6,
        // thus element 2.
        readText(mathMgr_vertUnits, row - 4, verticalUnits);
        readText(mathMgr_horzUnits, row - 4, horizontalUnits);
    } else if (row >= 8 && row <= 11) {
        readText(refMgr_vertUnits, row - 8, verticalUnits);
        readText(refMgr_horzUnits, row - 8, horizontalUnits);
    } else {
        complain("source without units", static_cast<uint32_t>(source));
    }
}

void getUnitsFromSource(WfmSlotIdType slot, unsigned char* units)
{
    char* out = reinterpret_cast<char*>(units);
    // Cleared before any check, so a slot that is refused below gives an empty text. The buffer
    // needs MATHMEAS_DB_UNITS_READ + 1 bytes.
    out[0] = '\0';
    if (slot < 0 || slot > WFM_SLOT_ID_LAST) {
        complain("units of a slot outside the table", static_cast<uint32_t>(slot));
        return;
    }
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t n = 0;
    slotIdToIdAndNumber(slot, &kind, &n);
    // Magnified slots are not listed, so unlike in createHeaderFromDB they end in the default case
    // with empty units.
    switch (kind) {
    case WFM_SLOT_CH: readText(signalPathMgr_units, n - 1, out); break;
    case WFM_SLOT_MATH: readText(mathMgr_vertUnits, n - 1, out); break;
    case WFM_SLOT_REF: readText(refMgr_vertUnits, n - 1, out); break;
    case WFM_SLOT_MEAS: {
        // The element's units in the working view (the facade reads only a
        // scalar's, which an array parameter has not).
        unsigned char own[DBMS_UNITS_LEN + 1] = {};
        if (DbmsInterfaceLibPtr->dbmsGetCurrentUnits(dbDirty->getclientId(), measMgr_value, own, n) != 0)
            complain("measurement without units, element", static_cast<uint32_t>(n));
        std::strncpy(out, reinterpret_cast<const char*>(own), MATHMEAS_DB_UNITS_READ);
        // The element's units may be longer than the limit, in which case strncpy leaves the end
        // open.
        out[MATHMEAS_DB_UNITS_READ] = '\0';
        break;
    }
    default: complain("units of a slot kind without any", static_cast<uint32_t>(kind)); break;
    }
}

// Used for maths and references, whose base type is a setting. An unknown value still gives the
// header a defined base type.
void convertBaseType(WfmFacade* header, unsigned long baseType)
{
    switch (baseType) {
    case BASEspectralMag: header->setBaseType(BASE_SPECTRAL_MAG, 0, 0); break;
    case BASEspectralPhase: header->setBaseType(BASE_SPECTRAL_PHASE, 0, 0); break;
    case BASEtime: header->setBaseType(BASE_TIME, 0, 0); break;
    default:
        complain("base type, taken as time", static_cast<uint32_t>(baseType));
        header->setBaseType(BASE_TIME, 0, 0);
        break;
    }
}

// The meaning of the result depends on kind: a frame count of at least 1 for maths, DBMStrue or
// DBMSfalse for measurements and the histogram, and 0 when nothing is published.
int32_t storeHeaderIntoDB(WfmFacade* header, MathMeasDBptrs* outputs)
{
    const int32_t kind = outputs->kind;
    switch (kind) {
    case WFM_SLOT_MATH:
    case WFM_SLOT_MAG1_MATH:
    case WFM_SLOT_MAG2_MATH: {
        // Math slots 5-8 map to elements 0-3, so slot 7 writes element 2. A magnified kind goes by
        // the same rule: its header must carry one of these four slots.
        const int32_t a = header->getWfmSetSlotID() - 5;
        if (a < 0 || a > 3) {
            complain("published math slot", static_cast<uint32_t>(header->getWfmSetSlotID()));
            return 0;
        }
        int32_t points = 0;
        // A record length exists for vectors alone. Constants and pixmaps publish 0 silently,
        // other types publish 0 with a log line, and the remaining properties are written in
        // either case.
        const WfmDataType type = header->getWaveformDataType(0);
        if (type == WFMDATA_VECTOR)
            points = static_cast<int32_t>(header->getRecordLength(0, 0));
        else if (type != WFMDATA_SCALAR_CONST && type != WFMDATA_PIXMAP && type != WFMDATA_ZIZIR)
            complain("published math data type, record length 0", static_cast<uint32_t>(type));
        if (outputs->recordLength != nullptr)
            outputs->recordLength[a] = points;
        if (outputs->sourceSlot != nullptr)
            outputs->sourceSlot[a] = header->getWaveformSourceSlot();
        publishCommon(header, outputs, a);
        return static_cast<int32_t>(framesOf(header));
    }
    case WFM_SLOT_MEAS: {
        // Slots 13-21 map to elements 0-8.
        const int32_t m = header->getWfmSetSlotID() - 13;
        if (m < 0 || m > 8) {
            complain("published measurement slot", static_cast<uint32_t>(header->getWfmSetSlotID()));
            return 0;
        }
        char units[MAX_UNITS_LENGTH + 1] = {};
        header->getScalarUnits(units);
        publish(outputs->measUnits, m, units);
        if (outputs->measUnitsMember != nullptr) {
            // published() has already limited the length, so the text fits whole; the terminator
            // matters when it is exactly at the limit.
            std::strncpy(outputs->measUnitsMember[m], published(units), MATHMEAS_DB_UNITS_MAX);
            outputs->measUnitsMember[m][MATHMEAS_DB_UNITS_MAX] = '\0';
        }
        const uint32_t isStatic = header->isWfmSetStatic() ? DBMStrue : DBMSfalse;
        if (outputs->measIsStatic != nullptr)
            outputs->measIsStatic[m] = isStatic;
        return static_cast<int32_t>(isStatic);
    }
    case WFM_SLOT_HISTO: {
        const uint32_t isStatic = header->isWfmSetStatic() ? DBMStrue : DBMSfalse;
        // A single value, not an array: there is one histogram.
        if (outputs->histoIsStatic != nullptr)
            *outputs->histoIsStatic = isStatic;
        return static_cast<int32_t>(isStatic);
    }
    case WFM_SLOT_NONE:
    case WFM_SLOT_MASK:
    case WFM_SLOT_ZIZIR: return 0;
    default:
        // This kind is a parameter enumerator rather than a slot kind, so it is matched here and
        // not as a case. It writes to element 0 without looking at the slot and leaves
        // recordLength and sourceSlot alone.
        if (static_cast<uint32_t>(kind) == BASEspectralPhase) {
            publishCommon(header, outputs, 0);
            return static_cast<int32_t>(framesOf(header));
        }
        complain("published definition kind", static_cast<uint32_t>(kind));
        return 0;
    }
}
