// The twelve waveforms as the settings name them: enumerator, index (the element
// of the all-waveform arrays), text form and particulars. Identifiers and indices
// outside the tables are programming errors and fail an assertion.
#pragma once
#include <cstdint>

#define MAXWFMS 12
#define MEAS_HISTOGRAM_INDEX 20   // index of MEAShistogram, after all waveforms

// Enumerator identifiers of the definition (mvlscope.dbdef).
constexpr uint32_t WFMch1 = 0x00448004u;
constexpr uint32_t WFMch2 = 0x0044C004u;
constexpr uint32_t WFMch3 = 0x00450004u;
constexpr uint32_t WFMch4 = 0x00454004u;
constexpr uint32_t WFMmath1 = 0x00484004u;
constexpr uint32_t WFMmath2 = 0x00488004u;
constexpr uint32_t WFMmath3 = 0x0048C004u;
constexpr uint32_t WFMmath4 = 0x006AC004u;
constexpr uint32_t WFMref1 = 0x004A0004u;
constexpr uint32_t WFMref2 = 0x004A4004u;
constexpr uint32_t WFMref3 = 0x004A8004u;
constexpr uint32_t WFMref4 = 0x004AC004u;
constexpr uint32_t MEAShistogram = 0x004F0004u;
constexpr uint32_t WFMnone = 0x00B80004u;   // no waveform; has no index

enum WfmClassType : uint8_t { wfmClassChannel = 0, wfmClassMath = 1, wfmClassRef = 2 };

struct WfmParticularsType {
    uint8_t wfmClass;   // WfmClassType
    uint8_t number;     // within the class, 0-3
};

// Index -> enumerator, and the particulars in index order.
extern const uint32_t wfmID[MAXWFMS];
extern const WfmParticularsType WfmParticulars[MAXWFMS];

// "CH<n>" -> n, "MATH<n>" -> n + 4, "REF<n>" -> n + 8 (case-sensitive), taken
// as a position 1-12 in the table: "CH5" is WFMmath1.
uint32_t convertStringToWfmEnum(const char* text);
uint32_t convertIndexToWfmEnum(uint32_t index);
// 0-11, or MEAS_HISTOGRAM_INDEX for MEAShistogram.
uint16_t convertWfmEnumToIndex(uint32_t id);
// qsort comparison of two int32_t enumerators by index; WFMnone compares as
// MEAShistogram. -1, 0 or 1.
int wfmEnumValCompare(const void* a, const void* b);
// Sorts by index and removes every duplicate: the list keeps its length, the
// places freed at its end hold WFMnone.
void sortWfmEnumList(int32_t* list, int32_t count);
// The particulars of one of the twelve waveforms.
const WfmParticularsType* particularsOfWfmEnum(int32_t id);
