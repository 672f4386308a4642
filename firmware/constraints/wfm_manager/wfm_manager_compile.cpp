#include <algorithm>
#include <cstdint>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/wfm_manager/wfm_manager_constraints.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/math_codegen.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/compiler/math_syntax_error.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"

namespace {

constexpr int kMaths = 4;
constexpr uint32_t kTrue = 0x008B4004u;   // DBMStrue

constexpr uint32_t kChannelUnits = 0x0066C068u;   // signalPathMgr_units
// The math settings a compiled math depends on (element = math).
constexpr uint32_t kMathSettings[] = {
    0x00BF0068u, 0x01644068u, 0x00C04068u, 0x01654068u, 0x00BF8054u, 0x00E58054u, 0x01640070u,
    0x00B60060u, 0x00B58060u, 0x00B5C060u, 0x00B6C060u, 0x00B78070u, 0x00BDC070u, 0x00B54054u,
};
constexpr uint32_t kRefTrevanishCount = 0x00E5C0D4u, kRefVertStorageType = 0x00B90070u;
constexpr uint32_t kMeasIsStatic = 0x01254070u, kMeasUnits = 0x01754068u;
constexpr uint32_t kHistogramIsStatic = 0x0168C070u;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// "MATH", the math's number and "=" come before the definition in a statement.
constexpr int32_t kStatementPrefix = 2 + 4;
constexpr int32_t kHistogramRow = 20;
constexpr uint32_t kHistogramSource = 0x00AA00F0u;   // histogram_source

// What a compile pass publishes of each compiled math's target: the kind of
// waveform it is, its record length and, unless the user gave the horizontal
// units, its horizontal scale and units (the preamble, the cursors and the
// spectral rules read them there). Unset: nothing was published for the math.
struct PublishedMath {
    uint32_t baseType[kMaths] = {};
    int32_t recordLength[kMaths] = {};
    double horzScale[kMaths] = {};
    dbmsNString horzUnits[kMaths] = {};
    PublishedMath()
    {
        for (dbmsNString& u : horzUnits)
            u.numChars = -1;
    }
};

void takePublished(const PublishedMath& p, uint32_t* baseType, int32_t* recordLength, double* horzScale,
                   dbmsNString* horzUnits, const uint32_t* userHorzUnits)
{
    for (int m = 0; m < kMaths; ++m) {
        if (p.baseType[m] != 0)
            baseType[m] = p.baseType[m];
        // A scalar or a pixmap has no record of its own: the last one stays.
        if (p.recordLength[m] > 0)
            recordLength[m] = p.recordLength[m];
        if (userHorzUnits[m] == kTrue)
            continue;
        if (p.horzScale[m] > 0.0)
            horzScale[m] = p.horzScale[m];
        if (p.horzUnits[m].numChars >= 0)
            horzUnits[m] = p.horzUnits[m];
    }
}

// What a compile pass publishes of each compiled measurement (by slot) and of the
// histogram: the units of the result, from the measurement's type and sources
// (the value's units and the units text that a math reading it takes), and
// whether it is static. Unset: nothing was published for it.
constexpr int kMeasSlots = 9;
struct PublishedMeas {
    dbmsNString units[kMeasSlots] = {};
    char member[kMeasSlots][MATHMEAS_DB_UNITS_MAX + 1] = {};
    uint32_t isStatic[kMeasSlots] = {};
    uint32_t histoIsStatic = 0;
    PublishedMeas()
    {
        for (dbmsNString& u : units)
            u.numChars = -1;
    }
};

void takePublished(const PublishedMeas& p, dbmsNString* units, uint32_t* isStatic, uint32_t* histoIsStatic,
                   void** valueUnits)
{
    for (int k = 0; k < kMeasSlots; ++k) {
        if (p.units[k].numChars >= 0) {
            units[k] = p.units[k];
            char* to = static_cast<char*>(valueUnits[k]);
            std::memset(to, 0, DBMS_UNITS_LEN + 1);
            std::strncpy(to, p.member[k], DBMS_UNITS_LEN);
        }
        if (p.isStatic[k] != 0)
            isStatic[k] = p.isStatic[k];
    }
    if (p.histoIsStatic != 0)
        *histoIsStatic = p.histoIsStatic;
}

}  // namespace

// Outputs: mathWfmMgr_parsedExprMathPtr (4), wfmMgr_codeGenOrder,
// wfmMgr_resourceTable, measMgr_parsedExprMeasPtr (9),
// histogram_parsedExprHistoPtr, mathMgr_baseType (4), mathMgr_recordLength (4),
// mathMgr_horzScale (4), mathMgr_horzUnits (4), measMgr_measUnitsStr (9),
// measMgr_isStatic (9), histogram_isStatic, the units of measMgr_value elements
// 0-8. Inputs: wfmMgr_activationState (26), mathWfmMgr_tokenStackPtr (4),
// measMgr_tokenStackPtr (9), mathMgr_userSpecifiedTheHorzUnits (4).
int32_t wfmMgrCompileInCodeGenOrder(int32_t, void** args)
{
    constexpr int kValueUnits = 14, kInputs = kValueUnits + kMeasSlots;
    dbmsBlock* order = ptr<dbmsBlock>(args, 3);
    dbmsBlock* table = ptr<dbmsBlock>(args, 4);
    if (order->data == nullptr || order->length <= 0 || order->data[0] == 0)
        return 0;
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    MathMeasStatus status;
    PublishedMath published;
    MathMeasDBptrs pointers{};
    pointers.baseType = published.baseType;
    pointers.recordLength = published.recordLength;
    pointers.implicitScale = published.horzScale;
    pointers.implicitUnits = published.horzUnits;
    PublishedMeas meas;
    pointers.measUnits = meas.units;
    pointers.measUnitsMember = meas.member;
    pointers.measIsStatic = meas.isStatic;
    pointers.histoIsStatic = &meas.histoIsStatic;
    const int32_t result = compileInCodeGenOrder(
        table->data, &status, &pointers, order->data, nullptr, ptr<const int16_t>(args, kInputs),
        ptr<const int32_t>(args, kInputs + 1), ptr<int32_t>(args, 2), ptr<const int32_t>(args, kInputs + 2),
        ptr<int32_t>(args, 5), ptr<int32_t>(args, 6));
    if (result != 0 && status.MathMeasFetchErrorCount() > 0)
        mathmeas_mathSyntaxErrorIndex = status.MathMeasFetchErrorPosition(0) - kStatementPrefix;
    if (result == 0) {
        takePublished(published, ptr<uint32_t>(args, 7), ptr<int32_t>(args, 8), ptr<double>(args, 9),
                      ptr<dbmsNString>(args, 10), ptr<const uint32_t>(args, kInputs + 3));
        takePublished(meas, ptr<dbmsNString>(args, 11), ptr<uint32_t>(args, 12), ptr<uint32_t>(args, 13),
                      args + kValueUnits);
    }
    return result;
}

// Output: mathmeasWfmMgr_KillRequests. Inputs: wfmMgr_activationState (26), the
// same at the check point.
int32_t wfmMgrCalculateKillRequests(int32_t, void** args)
{
    calculateKillRequests(ptr<dbmsBlock>(args, 2), ptr<const int16_t>(args, 3), ptr<const int16_t>(args, 4));
    return 0;
}

// Output: horzCmdr_maxPossibleRecordLength. Inputs: its minimum and maximum,
// hwAccount_systemWfmMemSize, wfmMgr_resourceTable, wfmMgr_activationState (26),
// trevanish_count. The longest record for the frames set, within the parameter's
// range; too little memory for even the fixed part refuses the change.
int32_t wfmMgrCalculateMaxPossRecLen(int32_t, void** args)
{
    int32_t longest = 0;
    if (xBool_setMaxPossibleRecordLength(*ptr<const int32_t>(args, 5), ptr<const dbmsBlock>(args, 6),
                                         ptr<const int16_t>(args, 7), 0, &longest, nullptr,
                                         *ptr<const int32_t>(args, 8), false) != 0)
        return 1;
    *ptr<int32_t>(args, 2) = std::max(*ptr<const int32_t>(args, 3), std::min(longest, *ptr<const int32_t>(args, 4)));
    return 0;
}

// Output: wfmMgr_codeGenOrder. Inputs: wfmMgr_resourceTable,
// wfmMgr_activationState (26).
int32_t wfmMgrRecLenChangePropInMath(int32_t, void** args)
{
    dbmsBlock* order = ptr<dbmsBlock>(args, 2);
    dbmsBlock* table = ptr<dbmsBlock>(args, 3);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    if (order->data == nullptr || table->data == nullptr)
        return 0;
    recordLengthChangePropogationInMath(order->data, table->data, 1, ptr<const int16_t>(args, 4));
    return 0;
}

// Output: wfmMgr_codeGenOrder. Inputs: wfmMgr_resourceTable,
// wfmMgr_activationState (26).
int32_t wfmMgrSourceChangePropInMath(int32_t, void** args)
{
    dbmsBlock* order = ptr<dbmsBlock>(args, 2);
    dbmsBlock* table = ptr<dbmsBlock>(args, 3);
    const int16_t* activation = ptr<const int16_t>(args, 4);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    if (order->data == nullptr || table->data == nullptr)
        return 0;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = notices[i].paramId;
        const int32_t e = notices[i].elem;
        int first = -1, count = 1;   // resource rows [first, first + count)
        bool math = false;
        for (uint32_t m : kMathSettings)
            math |= id == m;
        if (id == kChannelUnits)
            first = 0, count = 4;
        else if (math)
            first = 4, count = 4;
        else if (id == kRefTrevanishCount || id == kRefVertStorageType)
            first = 8, count = 4;
        else if (id == kMeasIsStatic || id == kMeasUnits)
            first = 11, count = 9;   // slot k is row 11 + k; slot 0 has no row
        else if (id == kHistogramIsStatic)
            first = 20, count = 1;
        if (first < 0 || e < -1 || e >= count) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        const bool measurement = id == kMeasIsStatic || id == kMeasUnits;
        for (int k = 0; k < count; ++k) {
            if ((e != -1 && e != k) || (measurement && k == 0))
                continue;
            sourceChangePropogationInMath(first + k, order->data, table->data, activation);
        }
    }
    return 0;
}

// Output: wfmMgr_codeGenOrder. Inputs: histogram_function,
// wfmMgr_activationState (26). Force: histogram_function. An active histogram,
// and the measurements reading it, join the order for the compile pass.
int32_t wfmMgrNewHistoFunction(int32_t, void** args)
{
    dbmsBlock* order = ptr<dbmsBlock>(args, 2);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    if (order->data == nullptr)
        return 1;
    newHistoFunction(*ptr<const uint32_t>(args, 3), ptr<const int16_t>(args, 4), order->data);
    *ptr<int32_t>(args, 5) = -9;
    return 0;
}

// Outputs: wfmMgr_resourceTable, wfmMgr_activationState (26),
// wfmMgr_activationCounters, wfmMgr_codeGenOrder. Inputs: histogram_source,
// wfmMgr_state (12), measMgr_displayState (9), histogram_state. Force:
// histogram_source, wfmMgr_resourceTable, wfmMgr_activationCounters,
// histogram_parsedExprHistoPtr. The old source is the check point's.
int32_t wfmMgrNewHistoSource(int32_t, void** args)
{
    dbmsBlock* table = ptr<dbmsBlock>(args, 2);
    int16_t* activation = ptr<int16_t>(args, 3);
    dbmsBlock* counters = ptr<dbmsBlock>(args, 4);
    dbmsBlock* order = ptr<dbmsBlock>(args, 5);
    cfGrowBlock(table, RESOURCE_TABLE_BYTES);
    cfGrowBlock(order, CODE_GEN_ORDER_SIZE);
    if (table->data == nullptr || order->data == nullptr)
        return 1;
    const uint32_t old = dbCheckPoint->getEnum(kHistogramSource, dbErrorAssert, 0);
    new_Histo_ZizIR_MaskC_Source(kHistogramRow, *ptr<const uint32_t>(args, 6), old, order->data, table->data,
                                 counters, activation);
    for (int f = 10; f < 14; ++f)
        *ptr<int32_t>(args, f) = -9;
    return 0;
}
