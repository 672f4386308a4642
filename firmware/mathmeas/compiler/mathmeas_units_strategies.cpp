#include "mathmeas/compiler/mathmeas_units_strategies.h"

#include <cstring>
#include <string>

#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_log.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

#define UNITS_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_units", expr)

namespace {

constexpr uint32_t kSpectralMagType = 0x010A0070;     // spectral_magType
constexpr uint32_t kSpectralPhaseType = 0x010A8070;   // spectral_phaseType
constexpr uint32_t kSPECTRALdb = 0x009C8004;
constexpr uint32_t kSPECTRALlinear = 0x009E0004;
constexpr uint32_t kSPECTRALdbm = 0x00B58004;
constexpr uint32_t kSPECTRALdegree = 0x009CC004;
constexpr uint32_t kSPECTRALradian = 0x009E8004;
constexpr uint32_t kSPECTRALgroupDelay = 0x00AE0004;

constexpr size_t kComposedCut = MAX_UNITS_LENGTH - 1;   // 19
constexpr size_t kMeasurementCut = 8;
constexpr const char* kDegreeSign = "\xB0";   // ISO 8859-1

enum class Kind { Scalar, Vector, Pixmap };
enum class Axis { Horizontal, Vertical };

struct UnitsText {
    char text[MAX_UNITS_LENGTH] = {};
    UnitsText() = default;
    explicit UnitsText(const std::string& s, size_t cut = kComposedCut)
    {
        const size_t n = s.size() < cut ? s.size() : cut;
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
    bool is(const char* other) const { return std::strcmp(text, other) == 0; }
};

WfmFacade* headerOf(MathMeasTokenStackElem* token)
{
    UNITS_ASSERT(token != NULL);
    WfmFacade* header = token->MathMeasFetchSemanticState()->getExpectedWaveform(false);
    UNITS_ASSERT(header != NULL);
    return header;
}

WfmFacade* operandHeader(MathMeasTokenStack* operands, uint16_t i) { return headerOf(operands->MathMeasFetchTok(i)); }

Kind kindOf(const WfmFacade* header)
{
    const WfmDataType type = header->getWaveformDataType(0);
    const bool valid = type == WFMDATA_SCALAR_MEAS || type == WFMDATA_SCALAR_CONST || type == WFMDATA_VECTOR ||
                       type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR;
    UNITS_ASSERT(valid);
    if (type == WFMDATA_SCALAR_MEAS || type == WFMDATA_SCALAR_CONST)
        return Kind::Scalar;
    return type == WFMDATA_VECTOR ? Kind::Vector : Kind::Pixmap;
}

// The units field of the header that matches the axis and view by its own kind:
// a scalar has only its scalar units; a pixel map's vertical is implicit dimension 1.
UnitsText readUnits(const WfmFacade* header, Axis axis, bool view)
{
    UnitsText u;
    const Kind kind = kindOf(header);
    if (kind == Kind::Scalar)
        header->getScalarUnits(u.text);
    else if (axis == Axis::Vertical && kind == Kind::Vector) {
        if (view)
            header->getExplicitDimensionUserViewUnits(u.text, 0, 0);
        else
            header->getExplicitDimensionUnits(u.text, 0, 0);
    } else {
        const unsigned short d = axis == Axis::Horizontal ? 0 : 1;
        if (view)
            header->getImplicitDimensionUserViewUnits(u.text, d, 0);
        else
            header->getImplicitDimensionUnits(u.text, d, 0);
    }
    u.text[MAX_UNITS_LENGTH - 1] = '\0';
    return u;
}

void writeUnits(WfmFacade* header, Axis axis, bool view, const char* text)
{
    const Kind kind = kindOf(header);
    if (kind == Kind::Scalar)
        header->setScalarUnits(text);
    else if (axis == Axis::Vertical && kind == Kind::Vector) {
        if (view)
            header->setExplicitDimensionUserViewUnits(text, 0, 0);
        else
            header->setExplicitDimensionUnits(text, 0, 0);
    } else {
        const unsigned short d = axis == Axis::Horizontal ? 0 : 1;
        if (view)
            header->setImplicitDimensionUserViewUnits(text, d, 0);
        else
            header->setImplicitDimensionUnits(text, d, 0);
    }
}

UnitsText scalarUnits(const WfmFacade* header)
{
    UnitsText u;
    kindOf(header);
    header->getScalarUnits(u.text);
    u.text[MAX_UNITS_LENGTH - 1] = '\0';
    return u;
}

// The simple rule: operand 0's units of the same axis.
void copyOperandUnits(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, Axis axis, bool view)
{
    WfmFacade* target = headerOf(result);
    WfmFacade* source = operandHeader(operands, 0);
    const UnitsText u = kindOf(target) == Kind::Scalar ? scalarUnits(source) : readUnits(source, axis, view);
    writeUnits(target, axis, view, u.text);
}

uint32_t spectralSetting(uint32_t paramId, uint32_t dflt)
{
    return dbDirty->getEnumAt(paramId, static_cast<uint32_t>(mathmeas_idx_of_math_being_compiled), dbErrorAssert,
                              dflt);
}

using Combine = UnitsText (*)(const UnitsText& right, const UnitsText& left);

UnitsText sameOrUnknown(const UnitsText& right, const UnitsText& left)
{
    return UnitsText(MathMeasUnitsStrategy::sameStringOrUnknown(right.text, left.text));
}

UnitsText multiplied(const UnitsText& right, const UnitsText& left)
{
    if (right.is("?") || left.is("?"))
        return UnitsText("?");
    if ((right.is("A") && left.is("V")) || (right.is("V") && left.is("A")))
        return UnitsText("W");
    return UnitsText(std::string(left.text) + right.text);
}

UnitsText divided(const UnitsText& right, const UnitsText& left)
{
    if (right.is("?") || left.is("?"))
        return UnitsText("?");
    if (std::strcmp(right.text, left.text) == 0)
        return UnitsText("");
    std::string text = left.text;
    if (right.text[0] != '\0')
        text = text + "/" + right.text;
    return UnitsText(text);
}

// Binary operators have no pixel-map operand.
void binaryOperands(MathMeasTokenStack* operands, WfmFacade** right, WfmFacade** left)
{
    *right = operandHeader(operands, 0);
    *left = operandHeader(operands, 1);
    UNITS_ASSERT(kindOf(*right) != Kind::Pixmap && kindOf(*left) != Kind::Pixmap);
}

// Horizontal units of a binary operator: two scalars combine, one waveform gives
// its own, two waveforms must agree. A pixel map is still taken here: the kind
// dispatch runs these before it refuses the operator's pixel-map result.
void binaryImplicit(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, bool view, Combine scalars)
{
    WfmFacade* right = operandHeader(operands, 0);
    WfmFacade* left = operandHeader(operands, 1);
    const bool rightScalar = kindOf(right) == Kind::Scalar;
    const bool leftScalar = kindOf(left) == Kind::Scalar;
    UnitsText u;
    if (rightScalar && leftScalar)
        u = scalars(scalarUnits(right), scalarUnits(left));
    else if (rightScalar)
        u = readUnits(left, Axis::Horizontal, view);
    else if (leftScalar)
        u = readUnits(right, Axis::Horizontal, view);
    else
        u = sameOrUnknown(readUnits(right, Axis::Horizontal, view), readUnits(left, Axis::Horizontal, view));
    writeUnits(headerOf(result), Axis::Horizontal, view, u.text);
}

void binaryExplicit(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, bool view, Combine combine)
{
    WfmFacade *right, *left;
    binaryOperands(operands, &right, &left);
    const UnitsText u = combine(readUnits(right, Axis::Vertical, view), readUnits(left, Axis::Vertical, view));
    writeUnits(headerOf(result), Axis::Vertical, view, u.text);
}

// Statements are the user's: a kind of operand the rule cannot take refuses the
// statement rather than stopping the compiling task.
bool refuseKind(MathMeasStatus* status)
{
    status->MathMeasSetError("This Operator cannot handle this type of Waveform", "", 0, NONRECOVERABLE);
    return false;
}

// The target takes the expression's units; a scalar target only a scalar's.
void assign(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, Axis axis, bool view, MathMeasStatus* status)
{
    WfmFacade* target = headerOf(result);
    WfmFacade* source = operandHeader(operands, 1);
    if (kindOf(target) == Kind::Scalar) {
        if (kindOf(source) != Kind::Scalar) {
            refuseKind(status);
            return;
        }
        target->setScalarUnits(scalarUnits(source).text);
        return;
    }
    writeUnits(target, axis, view, readUnits(source, axis, view).text);
}

// A measurement: a scalar result of a waveform (operand 0); null, refused, for
// a scalar source.
WfmFacade* measuredSource(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    UNITS_ASSERT(kindOf(headerOf(result)) == Kind::Scalar);
    WfmFacade* source = operandHeader(operands, 0);
    if (kindOf(source) == Kind::Scalar) {
        refuseKind(status);
        return nullptr;
    }
    return source;
}

void setMeasurementUnits(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, const char* text,
                         MathMeasStatus* status)
{
    if (measuredSource(result, operands, status) != nullptr)
        headerOf(result)->setScalarUnits(text);
}

constexpr WfmSlotIdType kHistogramSlot = 22;

}  // namespace

const char* MathMeasUnitsStrategy::sameStringOrUnknown(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0 ? a : "?";
}

// ---- Simple and its kin

void MathMeasSimpleUnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                         MathMeasTokenStack* operands, MathMeasStatus*)
{
    copyOperandUnits(result, operands, Axis::Horizontal, false);
}

void MathMeasSimpleUnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                         MathMeasTokenStack* operands, MathMeasStatus*)
{
    copyOperandUnits(result, operands, Axis::Vertical, false);
}

void MathMeasSimpleUnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                 MathMeasTokenStack* operands,
                                                                                 MathMeasStatus*)
{
    copyOperandUnits(result, operands, Axis::Horizontal, true);
}

void MathMeasSimpleUnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                 MathMeasTokenStack* operands,
                                                                                 MathMeasStatus*)
{
    copyOperandUnits(result, operands, Axis::Vertical, true);
}

void MathMeas_UnknownVert_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                MathMeasTokenStack*,
                                                                                MathMeasStatus*)
{
    writeUnits(headerOf(result), Axis::Vertical, false, "?");
}

void MathMeas_UnknownVert_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack*, MathMeasStatus*)
{
    writeUnits(headerOf(result), Axis::Vertical, true, "?");
}

// ---- Integral and derivative

namespace {
template <typename Strategy, typename Rule>
void verticalRule(Strategy* strategy, Rule rule, MathMeasTokenStackElem* result, MathMeasTokenStack* operands,
                  bool view)
{
    WfmFacade* target = headerOf(result);
    WfmFacade* source = operandHeader(operands, 0);
    if (kindOf(target) == Kind::Scalar) {
        target->setScalarUnits(scalarUnits(source).text);
        return;
    }
    const UnitsText vert = readUnits(source, Axis::Vertical, view);
    const UnitsText horz = readUnits(source, Axis::Horizontal, view);
    UnitsText out;
    (strategy->*rule)(vert.text, horz.text, out.text);
    writeUnits(target, Axis::Vertical, view, out.text);
}
}  // namespace

void MathMeas_Intg_UnitsStrategy::perform_Intg_UnitsRules(const char* vert, const char* horz, char* out)
{
    UnitsText u;
    const char* slash = std::strchr(vert, '/');
    if (std::strcmp(vert, "?") == 0 || std::strcmp(horz, "?") == 0)
        u = UnitsText("?");
    else if (slash != nullptr && std::strcmp(slash + 1, horz) == 0)
        u = UnitsText(std::string(vert, static_cast<size_t>(slash - vert)));
    else
        u = UnitsText(std::string(vert) + horz);
    std::strcpy(out, u.text);
}

void MathMeas_Intg_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                         MathMeasTokenStack* operands, MathMeasStatus*)
{
    verticalRule(this, &MathMeas_Intg_UnitsStrategy::perform_Intg_UnitsRules, result, operands, false);
}

void MathMeas_Intg_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                 MathMeasTokenStack* operands,
                                                                                 MathMeasStatus*)
{
    verticalRule(this, &MathMeas_Intg_UnitsStrategy::perform_Intg_UnitsRules, result, operands, true);
}

void MathMeas_Diff_UnitsStrategy::perform_Diff_UnitsRules(const char* vert, const char* horz, char* out)
{
    UnitsText u;
    const size_t v = std::strlen(vert), h = std::strlen(horz);
    if (std::strcmp(vert, "?") == 0 || std::strcmp(horz, "?") == 0)
        u = UnitsText("?");
    else if (h == 0)
        u = UnitsText(vert);
    else if (v > h && std::strcmp(vert + v - h, horz) == 0)
        u = UnitsText(std::string(vert, v - h));
    else
        u = UnitsText(std::string(vert) + "/" + horz);
    std::strcpy(out, u.text);
}

void MathMeas_Diff_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                         MathMeasTokenStack* operands, MathMeasStatus*)
{
    verticalRule(this, &MathMeas_Diff_UnitsStrategy::perform_Diff_UnitsRules, result, operands, false);
}

void MathMeas_Diff_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                 MathMeasTokenStack* operands,
                                                                                 MathMeasStatus*)
{
    verticalRule(this, &MathMeas_Diff_UnitsStrategy::perform_Diff_UnitsRules, result, operands, true);
}

// ---- Spectral

namespace {
void spectralHorizontal(MathMeas_AllSpectralHorz_UnitsStrategy* strategy, MathMeasTokenStackElem* result,
                        MathMeasTokenStack* operands, bool view)
{
    WfmFacade* target = headerOf(result);
    WfmFacade* source = operandHeader(operands, 0);
    const UnitsText in = kindOf(target) == Kind::Scalar ? scalarUnits(source) : readUnits(source, Axis::Horizontal, view);
    UnitsText out;
    strategy->perform_AllSpectralHorz_UnitsRules(in.text, out.text);
    writeUnits(target, Axis::Horizontal, view, out.text);
}

// The magnitude rule works on the source's vertical units, the phase rule on its
// horizontal ones (a group delay is in the source's time units).
template <typename Strategy>
void spectralVertical(Strategy* strategy, void (Strategy::*rule)(char*), Axis from, MathMeasTokenStackElem* result,
                      MathMeasTokenStack* operands, bool view)
{
    WfmFacade* target = headerOf(result);
    WfmFacade* source = operandHeader(operands, 0);
    UnitsText u = kindOf(target) == Kind::Scalar ? scalarUnits(source) : readUnits(source, from, view);
    (strategy->*rule)(u.text);
    writeUnits(target, Axis::Vertical, view, u.text);
}
}  // namespace

void MathMeas_AllSpectralHorz_UnitsStrategy::perform_AllSpectralHorz_UnitsRules(const char* horz, char* out)
{
    const UnitsText u = std::strcmp(horz, "s") == 0 ? UnitsText("Hz") : UnitsText(std::string("1/") + horz);
    std::strcpy(out, u.text);
}

void MathMeas_AllSpectralHorz_UnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                    MathMeasTokenStack* operands,
                                                                                    MathMeasStatus*)
{
    spectralHorizontal(this, result, operands, false);
}

void MathMeas_AllSpectralHorz_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus*)
{
    spectralHorizontal(this, result, operands, true);
}

void MathMeas_SpectralMag_UnitsStrategy::perform_SpectralMag_UnitsRules(char* units)
{
    const uint32_t type = spectralSetting(kSpectralMagType, kSPECTRALdb);
    if (type == kSPECTRALdb)
        std::strcpy(units, "dB");
    else if (type == kSPECTRALlinear)
        return;
    else {
        // A stray setting must not stop the compiling task (the transaction
        // manager): every later setting would wait behind it.
        if (type != kSPECTRALdbm)
            SYS_logMsg("Spectral magnitude type 0x%x is none of dB, linear, dBm: units \"dBm\"\n",
                       static_cast<_Vx_usr_arg_t>(type));
        std::strcpy(units, "dBm");
    }
}

void MathMeas_SpectralMag_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                MathMeasTokenStack* operands,
                                                                                MathMeasStatus*)
{
    spectralVertical(this, &MathMeas_SpectralMag_UnitsStrategy::perform_SpectralMag_UnitsRules, Axis::Vertical, result,
                     operands, false);
}

void MathMeas_SpectralMag_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus*)
{
    spectralVertical(this, &MathMeas_SpectralMag_UnitsStrategy::perform_SpectralMag_UnitsRules, Axis::Vertical, result,
                     operands, true);
}

void MathMeas_SpectralPhase_UnitsStrategy::perform_SpectralPhase_UnitsRules(char* units)
{
    const uint32_t type = spectralSetting(kSpectralPhaseType, kSPECTRALdegree);
    if (type == kSPECTRALdegree)
        std::strcpy(units, kDegreeSign);
    else if (type == kSPECTRALradian)
        std::strcpy(units, "r");
    else if (type != kSPECTRALgroupDelay)
        SYS_logMsg("Spectral phase type 0x%x is none of degrees, radians, group delay: units unchanged\n",
                   static_cast<_Vx_usr_arg_t>(type));
}

void MathMeas_SpectralPhase_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                  MathMeasTokenStack* operands,
                                                                                  MathMeasStatus*)
{
    spectralVertical(this, &MathMeas_SpectralPhase_UnitsStrategy::perform_SpectralPhase_UnitsRules, Axis::Horizontal,
                     result, operands, false);
}

void MathMeas_SpectralPhase_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus*)
{
    spectralVertical(this, &MathMeas_SpectralPhase_UnitsStrategy::perform_SpectralPhase_UnitsRules, Axis::Horizontal,
                     result, operands, true);
}

// ---- Binary operators

void MathMeasPlusMinusUnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                            MathMeasTokenStack* operands,
                                                                            MathMeasStatus*)
{
    binaryImplicit(result, operands, false, sameOrUnknown);
}

void MathMeasPlusMinusUnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                            MathMeasTokenStack* operands,
                                                                            MathMeasStatus*)
{
    binaryExplicit(result, operands, false, sameOrUnknown);
}

void MathMeasPlusMinusUnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                    MathMeasTokenStack* operands,
                                                                                    MathMeasStatus*)
{
    binaryImplicit(result, operands, true, sameOrUnknown);
}

void MathMeasPlusMinusUnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                    MathMeasTokenStack* operands,
                                                                                    MathMeasStatus*)
{
    binaryExplicit(result, operands, true, sameOrUnknown);
}

void MathMeasMultUnitsStrategy::mathmeasBuildUnitsString(const char* right, const char* left, char* out)
{
    std::strcpy(out, multiplied(UnitsText(right), UnitsText(left)).text);
}

void MathMeasMultUnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                       MathMeasTokenStack* operands, MathMeasStatus*)
{
    binaryImplicit(result, operands, false, multiplied);
}

void MathMeasMultUnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                       MathMeasTokenStack* operands, MathMeasStatus*)
{
    binaryExplicit(result, operands, false, multiplied);
}

void MathMeasMultUnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                               MathMeasTokenStack* operands,
                                                                               MathMeasStatus*)
{
    binaryImplicit(result, operands, true, multiplied);
}

void MathMeasMultUnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                               MathMeasTokenStack* operands,
                                                                               MathMeasStatus*)
{
    binaryExplicit(result, operands, true, multiplied);
}

void MathMeasDivUnitsStrategy::mathmeasBuildUnitsString(const char* right, const char* left, char* out)
{
    std::strcpy(out, divided(UnitsText(right), UnitsText(left)).text);
}

void MathMeasDivUnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                      MathMeasTokenStack* operands, MathMeasStatus*)
{
    binaryImplicit(result, operands, false, divided);
}

void MathMeasDivUnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                      MathMeasTokenStack* operands, MathMeasStatus*)
{
    binaryExplicit(result, operands, false, divided);
}

void MathMeasDivUnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                              MathMeasTokenStack* operands,
                                                                              MathMeasStatus*)
{
    binaryImplicit(result, operands, true, divided);
}

void MathMeasDivUnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                              MathMeasTokenStack* operands,
                                                                              MathMeasStatus*)
{
    binaryExplicit(result, operands, true, divided);
}

// ---- Assignment and nothing

void MathMeasAssignmentUnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                             MathMeasTokenStack* operands,
                                                                             MathMeasStatus* status)
{
    assign(result, operands, Axis::Horizontal, false, status);
}

void MathMeasAssignmentUnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                             MathMeasTokenStack* operands,
                                                                             MathMeasStatus* status)
{
    assign(result, operands, Axis::Vertical, false, status);
}

void MathMeasAssignmentUnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                     MathMeasTokenStack* operands,
                                                                                     MathMeasStatus* status)
{
    assign(result, operands, Axis::Horizontal, true, status);
}

void MathMeasAssignmentUnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                                     MathMeasTokenStack* operands,
                                                                                     MathMeasStatus* status)
{
    assign(result, operands, Axis::Vertical, true, status);
}

void MathMeas_DoNothing_UnitsStrategy::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem*,
                                                                              MathMeasTokenStack*, MathMeasStatus*)
{
}

void MathMeas_DoNothing_UnitsStrategy::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem*,
                                                                              MathMeasTokenStack*, MathMeasStatus*)
{
}

void MathMeas_DoNothing_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem*,
                                                                                      MathMeasTokenStack*,
                                                                                      MathMeasStatus*)
{
}

void MathMeas_DoNothing_UnitsStrategy::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem*,
                                                                                      MathMeasTokenStack*,
                                                                                      MathMeasStatus*)
{
}

// ---- Measurements: only the user-view implicit operation writes.

#define MEASUREMENT_PASSIVE_OPERATIONS(name)                                                                    \
    void name::MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem*, MathMeasTokenStack*,            \
                                                      MathMeasStatus*)                                         \
    {                                                                                                          \
    }                                                                                                          \
    void name::MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem*, MathMeasTokenStack*,            \
                                                      MathMeasStatus*)                                         \
    {                                                                                                          \
    }                                                                                                          \
    void name::MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem*, MathMeasTokenStack*,    \
                                                              MathMeasStatus*)                                 \
    {                                                                                                          \
    }

#define MEASUREMENT_FIXED_UNITS(name, text)                                                                    \
    MEASUREMENT_PASSIVE_OPERATIONS(name)                                                                       \
    void name::MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,                  \
                                                              MathMeasTokenStack* operands,                    \
                                                              MathMeasStatus* status)                          \
    {                                                                                                          \
        setMeasurementUnits(result, operands, text, status);                                                   \
    }

MEASUREMENT_FIXED_UNITS(MathMeas_UseHz_Meas_UnitsStrategy, "Hz")
MEASUREMENT_FIXED_UNITS(MathMeas_UsePercent_Meas_UnitsStrategy, "%")
MEASUREMENT_FIXED_UNITS(MathMeas_UseHits_Meas_UnitsStrategy, "hits")
MEASUREMENT_FIXED_UNITS(MathMeas_UseWfms_Meas_UnitsStrategy, "wfms")
MEASUREMENT_FIXED_UNITS(MathMeas_UseEmpty_Meas_UnitsStrategy, "")
MEASUREMENT_FIXED_UNITS(MathMeas_UsedB_Meas_UnitsStrategy, "dB")
MEASUREMENT_FIXED_UNITS(MathMeas_UsedBm_Meas_UnitsStrategy, "dBm")
MEASUREMENT_FIXED_UNITS(MathMeas_UseJoule_Meas_UnitsStrategy, "J")
MEASUREMENT_FIXED_UNITS(MathMeas_UseWatts_Meas_UnitsStrategy, "W")
MEASUREMENT_FIXED_UNITS(MathMeas_UseDegrees_Meas_UnitsStrategy, kDegreeSign)

MEASUREMENT_PASSIVE_OPERATIONS(MathMeas_UseHorz_Meas_UnitsStrategy)
void MathMeas_UseHorz_Meas_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    WfmFacade* source = measuredSource(result, operands, status);
    if (source == nullptr)
        return;
    headerOf(result)->setScalarUnits(readUnits(source, Axis::Horizontal, true).text);
}

MEASUREMENT_PASSIVE_OPERATIONS(MathMeas_UseVert_Meas_UnitsStrategy)
void MathMeas_UseVert_Meas_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    WfmFacade* source = measuredSource(result, operands, status);
    if (source == nullptr)
        return;
    // The histogram's values lie along its source's horizontal axis.
    const bool histogram = kindOf(source) == Kind::Vector && source->getWfmSetSlotID() == kHistogramSlot;
    headerOf(result)->setScalarUnits(readUnits(source, histogram ? Axis::Horizontal : Axis::Vertical, true).text);
}

MEASUREMENT_PASSIVE_OPERATIONS(MathMeas_UseVertTimesHorz_Meas_UnitsStrategy)
void MathMeas_UseVertTimesHorz_Meas_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    WfmFacade* source = measuredSource(result, operands, status);
    if (source == nullptr)
        return;
    const UnitsText vert(readUnits(source, Axis::Vertical, true).text, kMeasurementCut);
    const UnitsText horz(readUnits(source, Axis::Horizontal, true).text, kMeasurementCut);
    headerOf(result)->setScalarUnits(UnitsText(std::string(vert.text) + horz.text, kMeasurementCut).text);
}

MEASUREMENT_PASSIVE_OPERATIONS(MathMeas_Delay_Meas_UnitsStrategy)
void MathMeas_Delay_Meas_UnitsStrategy::MathMeasGenerateUserViewImplicitDimensionUnits(
    MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status)
{
    WfmFacade* second = measuredSource(result, operands, status);
    if (second == nullptr)
        return;
    const UnitsText first = readUnits(operandHeader(operands, 1), Axis::Horizontal, true);
    headerOf(result)->setScalarUnits(sameOrUnknown(readUnits(second, Axis::Horizontal, true), first).text);
}
