// What the state-machine processes see of the records they share with the rest of
// the firmware: each view is the record its block declares (the mapper writes the
// same type), so the two sides cannot drift apart. Every record has the same four
// operations: the default (viewDefault, zero), equality, assignment and a
// constructor from its fields in order; arrays have the first three. References
// are cells of state-machine memory; state-machine strings carry a kind marker.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "acquisition/acq_wfm_records.h"
#include "acquisition/horiz_records.h"
#include "display/records/dsy_cursor_records.h"
#include "display/records/dsy_work_list_flags.h"
#include "display/records/mask_test_mode_record.h"
#include "mapper/util_map/util_map.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/mathmeas_rtl_records.h"
#include "sdt.h"
#include "waveform/wfm_curve_state.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

// ---- Records under the processes' names ----
using CursorGeneralData = CursorGeneralRecord;
using CursorPosData = CursorPosRecord;
using SpectralGateData = SpectralGateRecord;
using MaskTestMode = MaskTestModeRecord;
using HorizAcquireState = HorizAcqState;
using SaveWfmData = Struct_SaveWfmData;
using srReadDoneData = Struct_srReadDoneData;
using srWriteDoneData = Struct_srWriteDoneData;
using srDeleteRef = Struct_srDeleteRef;
using refUpdateData = Struct_refUpdateData;

// The default of a view: every field and element 0, pointers null.
// WfmCurveStateFlags has its own (wfm_curve_state.h).
template <typename View>
void viewDefault(View& value)
{
    value = View{};
}

// ---- Arrays ----
using CodeGenIdArray = std::array<uint16_t, MATHMEAS_MAX_CODE_GENERATORS>;
using MaskBoundaryArray = std::array<int16_t, MATHMEAS_MAX_MASK_BOUNDARIES>;
using ExprTargets = std::array<WfmSlotIdType, MATHMEAS_MAX_KILLS>;
using UserConstArray = std::array<double, MATHMEAS_USER_CONSTANTS>;
using GateRealArray = std::array<double, SPECTRAL_GATES>;
using MaskDirChars = std::array<char, MASK_TEST_DIR_BYTES>;
using WfmPtrArray = std::array<WfmFacade*, 4>;
using UnsignedArray4 = std::array<uint32_t, 4>;
using IntegerArray4 = std::array<int32_t, 4>;   // also the signed 32-bit array
using RefUpdateArray = std::array<refUpdateData, 4>;
using WfmSlotIdArray26 = std::array<WfmSlotIdType, 26>;
using WfmSlotIdArray4 = std::array<WfmSlotIdType, 4>;

// An array view is copied to and from its record field whole.
static_assert(sizeof(CodeGenIdArray) == sizeof(MathMeas_RTL_CodeGenInfo::usCodeGeneratorIds));
static_assert(sizeof(MaskBoundaryArray) == sizeof(MathMeas_RTL_MaskBoundaries::boundaries));
static_assert(sizeof(ExprTargets) == sizeof(MathMeas_RTL_KillRequests::slot) && sizeof(ExprTargets) == 76);
static_assert(sizeof(UserConstArray) == sizeof(MathMeas_RTL_MathEnvironment::userConst));
static_assert(sizeof(GateRealArray) == sizeof(SpectralGateData::width));
static_assert(sizeof(MaskDirChars) == sizeof(MaskTestMode::saveWfmDir));
static_assert(sizeof(UnsignedArray4) == sizeof(srDeleteRef::ref));
static_assert(sizeof(IntegerArray4) == sizeof(SaveWfmData::expectedHdr));
static_assert(sizeof(RefUpdateArray) == 4 * sizeof(refUpdateData));

// ---- References ----
// A cell of state-machine memory holding value. Nothing releases it: a reference
// lives as long as the processes (xFree would, for a test).
template <typename T>
T* sdtNewRef(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a cell is plain memory");
    return new (xAlloc(sizeof(T))) T(value);
}

using WfmCurveDataPtr = int16_t*;   // the first sample of a curve buffer
using OctetRef = uint8_t*;
using WfmCurveDataPtrRef = WfmCurveDataPtr*;
using UnsignedLongRef = uint32_t*;   // the board's unsigned long is 32 bits
using ShortRef = int16_t*;
using IntegerRef = int32_t*;
using AcqWfmHeaderTemplateRef = AcqWfmHeaderTemplate*;
using WfmSlotIdRef = WfmSlotIdType*;
using WfmPtrRef = WfmFacade**;
using SaveWfmDataRef = SaveWfmData*;
using srReadDoneDataRef = srReadDoneData*;
using srWriteDoneDataRef = srWriteDoneData*;
using srDeleteRefRef = srDeleteRef*;

// ---- Strings ----
// A state-machine string: a marker byte, the characters, a zero; null is the empty
// string. Only temporaries belong to the code that receives them.
typedef char* SdtCharString;
constexpr char SDT_STRING_LITERAL = 'L';
constexpr char SDT_STRING_VARIABLE = 'V';
constexpr char SDT_STRING_TEMPORARY = 'T';

// A new temporary holding s (null: the empty string), from state-machine memory.
SdtCharString CStar2CString(const char* s);
// A new zero-terminated copy of s's characters, from state-machine memory; the
// caller owns it (xFree). A temporary s is released after the copy; literals and
// variables' values are left alone.
char* CString2CStar(SdtCharString s);
