#include "paramdb/error_id_table.h"

#include "platform/sys_assert.h"

namespace {

struct ErrorIdRow {
    uint32_t errorId;
    int32_t remoteErrorCode;   // remote event number, 0 when not posted there
    int32_t severity;          // 0 to 3
    int32_t category;          // 0-4 the requester, 5 every receiver, 6 the external ones
    const char* message;       // the user's text; line breaks are "\r\n"; "" not entered yet
};

// In id order. Messages are entered as the constraint functions that report
// them are built.
const ErrorIdRow ErrorIdTable[] = {
    {ERR_SYS_INTERNAL_ERROR, 310, 3, 2, "System error"},
    {2, 0, 3, 6, ""},
    {3, 2261, 0, 2,
     "The 20 minute warmup interval has not\r\nelapsed.  If you perform SPC now, it\r\nmay be invalid due to "
     "temperature\r\ndrifts during its execution.\r\nAre you sure you want to run SPC now?"},
    {4, 0, 3, 6,
     "Input termination for CH1 has been switched\r\n"
     "to 1M\xC0" " due to overload.  Reduce input signal\r\n"
     "level prior to returning to 50\xC0" " termination."},
    {5, 0, 0, 6,
     "Calibration data is available for a\r\n"
     "passive probe whose attenuation\r\n"
     "factor matches the probe attached\r\n"
     "to Channel 1.  You may either\r\n"
     "Ignore the data (but keep it on file),\r\n"
     "Install the data, or Erase the data."},
    {6, 630, 3, 6, ""},
    {7, 0, 3, 6,
     "The combination of accessories\r\n"
     "attached to CH1 are not compatible\r\n"
     "with each other."},
    {8, 0, 3, 6,
     "The oscilloscope failed to read valid\r\n"
     "configuration data from the CH1 probe.\r\n"
     "To retry, detach and reattach the probe\r\n"
     "or try another channel.  If the problem\r\n"
     "persists, the probe may require service."},
    {9, 0, 3, 6,
     "The probe attached to CH1 requires\r\n"
     "support features not provided by\r\n"
     "this oscilloscope."},
    {10, 0, 3, 6,
     "Input termination for CH2 has been switched\r\n"
     "to 1M\xC0" " due to overload.  Reduce input signal\r\n"
     "level prior to returning to 50\xC0" " termination."},
    {11, 0, 0, 6,
     "Calibration data is available for a\r\n"
     "passive probe whose attenuation\r\n"
     "factor matches the probe attached\r\n"
     "to channel 2.  You may either\r\n"
     "Ignore the data (but keep it on file),\r\n"
     "Install the data, or Erase the data."},
    {12, 630, 3, 6, ""},
    {13, 0, 3, 6,
     "The combination of accessories\r\n"
     "attached to CH2 are not compatible\r\n"
     "with each other."},
    {14, 0, 3, 6,
     "The oscilloscope failed to read valid\r\n"
     "configuration data from the CH2 probe.\r\n"
     "To retry, detach and reattach the probe\r\n"
     "or try another channel.  If the problem\r\n"
     "persists, the probe may require service."},
    {15, 0, 3, 6,
     "The probe attached to CH2 requires\r\n"
     "support features not provided by\r\n"
     "this oscilloscope."},
    {16, 0, 3, 6,
     "Input termination for CH3 has been switched\r\n"
     "to 1M\xC0" " due to overload.  Reduce input signal\r\n"
     "level prior to returning to 50\xC0" " termination."},
    {17, 0, 0, 6,
     "Calibration data is available for a\r\n"
     "passive probe whose attenuation\r\n"
     "factor matches the probe attached\r\n"
     "to channel 3.  You may either\r\n"
     "Ignore the data (but keep it on file),\r\n"
     "Install the data, or Erase the data."},
    {18, 630, 3, 6, ""},
    {19, 0, 3, 6,
     "The combination of accessories\r\n"
     "attached to CH3 are not compatible\r\n"
     "with each other."},
    {20, 0, 3, 6,
     "The oscilloscope failed to read valid\r\n"
     "configuration data from the CH3 probe.\r\n"
     "To retry, detach and reattach the probe\r\n"
     "or try another channel.  If the problem\r\n"
     "persists, the probe may require service."},
    {21, 0, 3, 6,
     "The probe attached to CH3 requires\r\n"
     "support features not provided by\r\n"
     "this oscilloscope."},
    {22, 0, 3, 6,
     "Input termination for CH4 has been switched\r\n"
     "to 1M\xC0" " due to overload.  Reduce input signal\r\n"
     "level prior to returning to 50\xC0" " termination."},
    {23, 0, 0, 6,
     "Calibration data is available for a\r\n"
     "passive probe whose attenuation\r\n"
     "factor matches the probe attached\r\n"
     "to Channel 4.  You may either\r\n"
     "Ignore the data (but keep it on file),\r\n"
     "Install the data, or Erase the data."},
    {24, 630, 3, 6, ""},
    {25, 0, 3, 6,
     "The combination of accessories\r\n"
     "attached to CH4 are not compatible\r\n"
     "with each other."},
    {26, 0, 3, 6,
     "The oscilloscope failed to read valid\r\n"
     "configuration data from the CH4 probe.\r\n"
     "To retry, detach and reattach the probe\r\n"
     "or try another channel.  If the problem\r\n"
     "persists, the probe may require service."},
    {27, 0, 3, 6,
     "The probe attached to CH4 requires\r\n"
     "support features not provided by\r\n"
     "this oscilloscope."},
    {28, 2401, 1, 2, ""},
    {29, 190, 3, 2, ""},
    {30, 532, 1, 2, ""},
    {31, 533, 1, 2, ""},
    {32, 590, 1, 2, ""},
    {33, 2360, 1, 2, ""},
    {34, 2404, 1, 2, "XY waveform error; cannot activate channel while in XY mode."},
    {35, 2405, 1, 2, "XYZ waveform error; cannot activate channel while in XYZ mode."},
    {36, 2403, 1, 2, "Cannot enter XYZ mode because Channel 4 is active (in use)."},
    {37, 0, 2, 6, "Warning! External reference signal no longer detected."},
    {38, 2351, 1, 2, ""},
    {39, 2352, 1, 2, ""},
    {40, 2322, 1, 2, "Histogram warning; turning histogram on turned other features off."},
    {41, 2350, 1, 2, ""},
    {42, 0, 1, 2, ""},
    {43, 253, 3, 2, ""},
    {44, 254, 2, 2, "Media is full"},
    {45, 258, 2, 2, "Media is protected"},
    {46, 251, 3, 2, ""},
    {47, 257, 2, 2, ""},
    {48, 259, 2, 2, "File name too long"},
    {49, 256, 3, 2, "File or directory name not found"},
    {50, 2613, 2, 2, ""},
    {51, 2420, 1, 2,
     "The histogram cannot be turned on because the source for the histogram is not allowed."},
    {52, 2321, 1, 2, ""},
    {53, 2297, 1, 2, ""},
    {54, 2610, 2, 2, "Autoset for a Mask is not allowed for Math or Ref Waveforms."},
    {55, 2611, 2, 2, ""},
    {56, 2614, 2, 2, ""},
    {57, 2615, 3, 2, ""},
    {58, 2425, 1, 2, ""},
    {59, 2612, 2, 2,
     "The requested operation is not possible while the analyzer (oscilloscope) is\r\n"
     "performing optical filtering.  Certain system resources such as sample rate and\r\n"
     "record length are fixed during optical filtering to ensure waveform integrity.\r\n\r\n"
     "To turn off optical filtering, go to the Masks tab of the Mask Setup control window."},
    {60, 2600, 2, 2, ""},
    {61, 2601, 2, 2, ""},
    {62, 551, 1, 2, "Math cannot run at the same time as Hastlume."},
    {63, 2410, 2, 2,
     "The math waveform cannot be turned on since\r\nit has an empty definition string,\r\nOR\r\n"
     "this math waveform is being used in another subsystem.\r\n"},
    {64, 2413, 3, 2, ""},
    {65, 2412, 3, 2,
     "The math waveform cannot be turned on due to a\r\nsemantic error in the expression.  Examples include using\r\na reference waveform that was saved in Hastlume or ZizIR mode.\r\nAlso, no Math is allowed if ZizIR mode is selected."},
    {66, 2415, 3, 2, ""},
    {67, 2414, 3, 2, ""},
    {68, 2411, 3, 2,
     "The math waveform cannot be turned on due to a\r\nsyntax error.  Examples include incorrect\r\n"
     "use of operators, parentheses, misspelled\r\nfunctions, and misspelled operands."},
    {69, 2243, 1, 2, ""},
    {70, 0, 3, 2,
     "Probe calibration cannot be done\r\n"
     "unless the status of the Signal Path\r\n"
     "Compensation operation (SPC) is 'Pass'.\r\n"
     "Run the SPC routine and then try the\r\n"
     "probe calibration again."},
    {71, 0, 1, 6,
     "Probe change."},
    {72, 0, 1, 2, ""},
    {73, 0, 1, 2, "Clock Recovery: To reacquire lock press trigger level knob."},
    {74, 2248, 3, 2, "This reference waveform cannot be activated."},
    {75, 2249, 3, 2, "Reference deletion error; the reference waveform\r\nis in use for a math or measurement or histogram."},
    {76, 2256, 2, 2, "You cannot reposition or rescale a reference waveform\r\nthat was saved in Hastlume or ZizIR mode."},
    {77, 2250, 2, 2, ""},
    {78, 2255, 3, 2,
     "The reference waveform you selected is a part of the math\r\nexpression for the waveform that you are attempting to save.\r\nPlease select another reference to save this to,\r\nor save the waveform to file."},
    {79, 2251, 1, 2, ""},
    {80, 2257, 2, 2, ""},
    {81, 2254, 1, 2, ""},
    {82, 2253, 1, 2, ""},
    {83, 0, 1, 6,
     "Removal of CH1 OE adaptor has turned off optical Filtering."},
    {84, 2500, 2, 2, "Setup error; this does not look like a setup file.\r\n"
     "Usually setup files end with a '.set' suffix."},
    {85, 2501, 2, 2, "Warning! Could not recall all values from external setup."},
    {86, 0, 1, 2, ""},
    {87, 0, 1, 2, ""},
    {88, 0, 1, 2, ""},
    {89, 0, 1, 2, ""},
    {90, 0, 1, 2, ""},
    {91, 0, 1, 2, ""},
    {92, 219, 2, 2, "Trigger delay not available."},
    {93, 2472, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless A->B Sequence is set to A Only."},
    {94, 2470, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless main type is set to Edge."},
    {95, 2471, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless source is set to Channel 1-4."},
    {96, 0, 2, 6,
     "When 50\xC0" " termination is applied in AC coupling\r\n"
     "mode, signals below 200KHz are greatly attenuated.\r\n"
     "Using 1Megohm termination allows AC coupling to\r\n"
     "pass signals as low as 10Hz."},
    {97, 0, 2, 2, ""},
    {98, 2430, 1, 2, ""},
    {99, 2402, 3, 2, ""},
    {100, 2400, 1, 2, ""},
    {101, 2252, 1, 2, ""},
    {102, 2244, 2, 2, "Reference error; source waveform is not active."},
    {103, 2371, 2, 2, "Zoom error; Zoom has circular definition."},
    {104, 2372, 2, 2, "Zoom error; Source zoom is not active."},
    {105, 2370, 1, 2, ""},
};

const ErrorIdRow* findRow(uint32_t errorId)
{
    for (const ErrorIdRow& row : ErrorIdTable)
        if (row.errorId == errorId)
            return &row;
    return nullptr;
}

}  // namespace

void errSysGetErrorInfo(uint32_t errorId, int32_t* remoteErrorCode, int32_t* severity,
                        int32_t* category)
{
    const ErrorIdRow* row = findRow(errorId);
    if (row == nullptr) {
        SYS_ASSERT(0);
        return;
    }
    *remoteErrorCode = row->remoteErrorCode;
    *severity = row->severity;
    *category = row->category;
}

const char* errSysGetErrorMessage(uint32_t errorId)
{
    const ErrorIdRow* row = findRow(errorId);
    return row != nullptr ? row->message : nullptr;
}
