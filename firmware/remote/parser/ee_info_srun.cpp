#include "remote/parser/ee_info_srun.h"

#include <cstring>
#include <string>

#include "remote/parser/driver_srun.h"

namespace {

struct EventRow {
    int32_t code;
    const char* text;
};

// The event table, searched from the first row.
const EventRow errorTab[] = {
    {0, "No events to report - queue empty"},
    {1, "No events to report - new events pending *ESR?"},
    {2270, "Alias error"},
    {2271, "Alias syntax error"},
    {2273, "Illegal alias label"},
    {2276, "Alias expansion error"},
    {2277, "Alias redefinition not allowed"},
    {2278, "Alias header not found"},
    {100, "Command error"},
    {101, "Invalid character"},
    {102, "Syntax error"},
    {103, "Invalid separator"},
    {104, "Data type error"},
    {105, "GET not allowed"},
    {108, "Parameter not allowed"},
    {109, "Missing parameter"},
    {110, "Command header error"},
    {111, "Header separator error"},
    {112, "Program mnemonic too long"},
    {113, "Undefined header"},
    {114, "Header suffix out of range"},
    {120, "Numeric data error"},
    {121, "Invalid character in numeric"},
    {123, "Exponent too large"},
    {124, "Too many digits"},
    {128, "Numeric data not allowed"},
    {130, "Suffix error"},
    {131, "Invalid suffix"},
    {134, "Suffix too long"},
    {138, "Suffix not allowed"},
    {140, "Character data error"},
    {141, "Invalid character data"},
    {144, "Character data too long"},
    {148, "Character data not allowed"},
    {150, "String data error"},
    {151, "Invalid string data"},
    {158, "String data not allowed"},
    {160, "Block data error"},
    {161, "Invalid block data"},
    {168, "Block data not allowed"},
    {170, "Command expression error"},
    {171, "Invalid expression"},
    {178, "Expression data not allowed"},
    {180, "Macro error"},
    {181, "Invalid outside macro definition"},
    {183, "Invalid inside macro definition"},
    {184, "Macro parameter error"},
    {190, "Communication Option not present"},
    {200, "Execution error"},
    {201, "Invalid while in local"},
    {202, "Settings lost due to RTL"},
    {210, "Trigger error"},
    {211, "Trigger ignored"},
    {212, "Arm ignored"},
    {213, "Init ignored"},
    {214, "Trigger deadlock"},
    {215, "Arm deadlock"},
    {219, "Trigger delay not available"},
    {220, "Parameter error"},
    {221, "Settings conflict"},
    {222, "Data out of range"},
    {223, "Too much data"},
    {224, "Illegal parameter value"},
    {225, "Out of memory"},
    {226, "Lists not same length"},
    {230, "Data corrupt or stale"},
    {231, "Data questionable"},
    {240, "Hardware error"},
    {241, "Hardware missing"},
    {244, "Invalid Printer Selected"},
    {245, "Hardcopy/Export operation timed out"},
    {250, "Mass storage error"},
    {251, "Missing mass storage"},
    {252, "Missing media"},
    {253, "Corrupt media"},
    {254, "Media full"},
    {255, "Directory full"},
    {256, "File name not found"},
    {257, "File name error"},
    {258, "Media protected"},
    {259, "File name too long"},
    {260, "Execution expression error"},
    {261, "Math error in expression"},
    {270, "Execution macro error"},
    {271, "Macro syntax error"},
    {272, "Macro execution error"},
    {273, "Illegal macro label"},
    {274, "Execution macro parameter error"},
    {275, "Macro definition too long"},
    {276, "Macro recursion error"},
    {277, "Macro redefinition not allowed"},
    {278, "Macro header not found"},
    {280, "Program error"},
    {281, "Cannot create program"},
    {282, "Illegal program name"},
    {283, "Illegal variable name"},
    {284, "Program currently running"},
    {285, "Program syntax error"},
    {286, "Program runtime error"},
    {300, "Device-specific error"},
    {310, "System error"},
    {311, "Memory error"},
    {312, "PUD memory lost"},
    {313, "Calibration memory lost"},
    {314, "Save/recall memory lost"},
    {315, "Configuration memory lost"},
    {330, "Self test failed"},
    {350, "Queue overflow"},
    {400, "Query event"},
    {410, "Query INTERRUPTED"},
    {420, "Query UNTERMINATED"},
    {430, "Query DEADLOCKED"},
    {440, "Query UNTERMINATED after indefinite response"},
    {401, "Power on"},
    {402, "Operation complete"},
    {403, "User request"},
    {404, "Power fail"},
    {405, "Request control"},
    {468, "Knob/Keypad value changed"},
    {469, "App button pressed"},
    {470, "MvlScope minimized"},
    {471, "MvlScope restored"},
    {472, "Application variable changed"},
    {532, "Curve data too long, Curve truncated"},
    {533, "Curve error, Preamble values are inconsistant"},
    {540, "Measurement warning"},
    {541, "Measurement warning, Low signal amplitude"},
    {542, "Measurement warning, Unstable histogram"},
    {543, "Measurement warning, Low resolution"},
    {544, "Measurement warning, Uncertain edge"},
    {545, "Measurement warning, Invalid in minmax"},
    {546, "Measurement warning, Need 3 edges"},
    {547, "Measurement warning, Clipping positive/negative"},
    {548, "Measurement warning, Clipping positive"},
    {549, "Measurement warning, Clipping negative"},
    {590, "Diagnostic warning, running GPIB diagnostic over GPIB may affect talk/listen program"},
    {600, "Internal warning"},
    {630, "Internal warning, 50 Ohm overload"},
    {2200, "Measurement error, Measurement system error"},
    {2201, "Measurement error, Zero period"},
    {2202, "Measurement error, No period found"},
    {2203, "Measurement error, No period, second waveform"},
    {2204, "Measurement error, Low signal amplitude"},
    {2205, "Measurement error, Low amplitude, second waveform"},
    {2206, "Measurement error, Invalid gate"},
    {2207, "Measurement error, Measurement overflow"},
    {2208, "Measurement error, Waveform does not cross Mid Ref"},
    {2209, "Measurement error, No second Mid Ref crossing"},
    {2210, "Measurement error, No Mid Ref crossing, second waveform"},
    {2211, "Measurement error, No backwards Mid Ref crossing"},
    {2212, "Measurement error, No negative crossing"},
    {2213, "Measurement error, No positive crossing"},
    {2214, "Measurement error, No crossing"},
    {2215, "Measurement error, No crossing, second waveform"},
    {2216, "Measurement error, No crossing, target waveform"},
    {2217, "Measurement error, Constant waveform"},
    {2218, "Measurement error, Unused"},
    {2219, "Measurement error, No valid edge - No arm sample"},
    {2220, "Measurement error, No valid edge - No arm cross"},
    {2221, "Measurement error, No valid edge - No trigger cross"},
    {2222, "Measurement error, No valid edge - No second cross"},
    {2223, "Measurement error, Waveform mismatch"},
    {2225, "Measurement error, No waveform to measure"},
    {2226, "Measurement error, Null Waveform"},
    {2227, "Measurement error, Positive and Negative Clipping"},
    {2228, "Measurement error, Positive Clipping"},
    {2229, "Measurement error, Negative Clipping"},
    {2230, "Measurement error, High Ref < Low Ref"},
    {2231, "Measurement error, No statistics available"},
    {2297, "Consider system bandwidth when testing at this bit rate."},
    {2321, "Histogram warning, histogram turned off because Trevanish was enabled"},
    {2322, "Histogram warning, turning histogram on turned other features off"},
    {2330, "Trevanish time stamp query requested too many time stamps"},
    {2350, "When Trevanish is active, the reference waveform source must be displayed"},
    {2351, "Acquire Modes (Avg|Env) incompatible with Trevanish"},
    {2352, "Acquire Modes (Avg|Env) incompatible with Trevanish. Set to Sample"},
    {2360, "Hastlume warning, Hastlume turned Off"},
    {2370, "Zoom warning, Zoom turned Off"},
    {2371, "Zoom error, Zoom has circular definition"},
    {2372, "Zoom error, Source zoom is not active"},
    {2241, "Waveform requested is invalid"},
    {2243, "The measurement cannot be turned on because the source for the measurement is incompatible"},
    {2244, "Source waveform is not active"},
    {2248, "This reference waveform cannot be activated"},
    {2249, "Reference deletion error, the reference waveform is in use for a math or measurement or histogram"},
    {2257, "Reference warning, saving a previewed waveform results in an empty reference"},
    {2250, "Reference error, the reference waveform file is invalid"},
    {2251, "Reference error, the waveform preamble does not match actual"},
    {2252, "Reference error, the source waveform is not valid"},
    {2253, "Reference error, too many points received"},
    {2254, "Reference error, too few points received"},
    {2255, "Reference error, destination reference is used by a math source"},
    {2256, "Reference error, cannot reposition or rescale a reference waveform that was saved in Hastlume or Zizir mode"},
    {2259, "File too big"},
    {2261, "Calibration error, wait for the warmup interval to expire before invoking SPC"},
    {551, "Hastlume mode is active - deactivate to use math"},
    {2400, "Not enough memory available"},
    {2401, "This channel cannot be activated"},
    {2402, "Math/Meas/Histo have circular definition"},
    {2403, "Cannot enter XYZ mode because Channel 4 is active (in use)"},
    {2404, "XY waveform error, cannot activate channel while in XY mode"},
    {2405, "XYZ waveform error, cannot activate channel while in XYZ mode"},
    {2410, "Empty math string"},
    {2411, "Syntax error in math string"},
    {2412, "Semantic error in math string"},
    {2413, "Math expression is too complex"},
    {2414, "Spectral Function Syntax Error, can operate only on single Channel or Math source"},
    {2415, "Spectral Function Semantic Error, cannot operate on static (Reference) sources"},
    {2420, "Histogram cannot be performed on this type of wfm"},
    {2425, "Mask counting cannot be performed on this type of wfm"},
    {2430, "ZizIR cannot be built on this type of wfm"},
    {2470, "Trigger error, cannot enter Random holdoff unless type is set to Edge"},
    {2471, "Trigger error, cannot enter Random holdoff unless source is set to Channel 1-4"},
    {2472, "Trigger error, cannot enter Random holdoff unless A->B Sequence is set to A Only"},
    {2500, "Setup error, file does not look like a setup file"},
    {2501, "Setup warning, could not recall all values from external setup"},
    {2600, "Mask testing complete"},
    {2601, "Mask testing failed"},
    {2610, "Standard Mask Autoset failed, not allowed for Math or Ref Waveforms"},
    {2611, "Standard Mask Autoset failed, source of selected mask type not found"},
    {2612, "Turn off Optical Filtering to allow this to work"},
    {2613, "Optical Filtering not allowed"},
    {2614, "Autoset is not allowed during Edit User Mask"},
    {2615, "Mask setup error, file does not look like a setup file"},
    {2620, "Mask error, too few points received"},
};

void copyText(char* to, const char* from)
{
    std::strncpy(to, from, EEInfoSrun::kMaxText - 1);
    to[EEInfoSrun::kMaxText - 1] = '\0';
}

}  // namespace

const char* eventTableText(int32_t code)
{
    for (const EventRow& row : errorTab)
        if (row.code == code)
            return row.text;
    return nullptr;
}

void EEInfoSrun::clear()
{
    kind = EEI_NONE_SRUN;
    code = 0;
    secondary = nullptr;
    secondaryCopy[0] = '\0';
    copied = false;
    ternaryLength = 0;
    ternary[0] = '\0';
}

void EEInfoSrun::setErrorInfo(int32_t errorCode, const char* detail, const char* third, int textGiven)
{
    clear();
    kind = EEI_ERROR_SRUN;
    code = errorCode;
    if (detail != nullptr && textGiven) {
        copyText(secondaryCopy, detail);
        copied = true;
    } else {
        secondary = detail;
    }
    if (third != nullptr) {
        copyText(ternary, third);
        ternaryLength = static_cast<int32_t>(std::strlen(ternary));
    }
}

void EEInfoSrun::setEventInfo(int32_t driverMsgKind)
{
    clear();
    kind = EEI_EVENT_SRUN;
    code = driverMsgKind;
}

const char* EEInfoSrun::secondaryString() const
{
    if (copied)
        return secondaryCopy;
    return secondary;
}

void ParseStatusSrun::setSuccess()
{
    clear();
    result = SuccessSrun;
}

void ParseStatusSrun::setFailure()
{
    clear();
    result = FailureSrun;
}

void ParseStatusSrun::setError(int32_t errorCode, const char* detail, int textGiven)
{
    setErrorInfo(errorCode, detail, nullptr, textGiven);
    result = ErrorSrun;
}

void ParseStatusSrun::setDriverEvent(int32_t driverMsgKind)
{
    setEventInfo(driverMsgKind);
    result = ErrorSrun;
}

void EEInfoSrun::buildTernaryString(GenericDriverSrun* driver)
{
    if (driver == nullptr)
        return;
    char line[MAX_DRIVER_HISTORY_SRUN + 1];
    line[driver->getHistory(line, MAX_DRIVER_HISTORY_SRUN)] = '\0';
    copyText(ternary, line);
    ternaryLength = static_cast<int32_t>(std::strlen(ternary));
}
