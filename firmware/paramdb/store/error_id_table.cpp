/*
 * Answers two questions about a user-visible error id, its reporting attributes and its text, from
 * one constant table compiled into the program. Both public functions go through the same linear
 * search, so they agree on which ids exist. They part ways on an id that has no row: the attribute
 * query asserts, the text query returns null. Nothing here is written at run time, so there is no
 * set-up call and no required order between the two functions. Adding an error means adding one
 * row; no second list in this code has to follow it.
 */
#include "paramdb/error_id_table.h"

#include "platform/sys_assert.h"

namespace {

// Rows are filled by position, and the three int32_t members sit side by side, so two swapped
// numbers in a row still compile and would quietly give the error a wrong severity, category or
// event. Keep the member order and the order of values in the rows in step: {6, 630, 3, 6, ...}
// reads as id 6, remote event 630, severity 3, category 6. The type stays private to this file;
// callers get copies of the numbers and a pointer to the text.
struct ErrorIdRow {
    // The search key. The rows run from 1 to 105 without a gap or a repeat, and 0 is not an id.
    // The look-up compares this member and does not index by it, so a misplaced row would still be
    // found, but a repeated id would hide the later row because the first match is returned.
    uint32_t errorId;
    // Not unique, so it cannot be turned back into an error id: the channel overload rows 6, 12,
    // 18 and 24 share event 630. A zero is an ordinary value in a found row, as in row 2, and does
    // not mean that the look-up failed.
    int32_t remoteErrorCode;   // remote event number, 0 when not posted there
    // Zero is a real level, not a blank: row 3, the warm-up question, and row 5, the probe
    // calibration data choice, carry it. A caller that uses 0 as its own mark for a value not
    // filled in cannot tell the two apart.
    int32_t severity;          // 0 to 3
    // The rows use only 2 and 6 of this range. The value does not follow from the remote event
    // number: row 6 has category 6 with event 630, while row 42 has category 2 with event 0.
    int32_t category;          // 0-4 the requester, 5 every receiver, 6 the external ones
    // Points to a string literal, so the text lasts as long as the program and must not be freed
    // or written to. Readers have to cope with more than one plain line: rows 37, 63 and 80 end in
    // a line break, row 59 is over 300 characters long, and rows such as 4 contain the single byte
    // 0xC0, which is neither ASCII nor valid UTF-8. Row 57 holds the marker
    // $$mask_recallErrorString, which is handed out as it stands; nothing here replaces it.
    const char* message;       // the user's text; line breaks are "\r\n"; "" none
};

// In id order. Ids 30, 31, 32, 60 and 61 have no text of their own.
const ErrorIdRow ErrorIdTable[] = {
    {ERR_SYS_INTERNAL_ERROR, 310, 3, 2, "System error"},
    {2, 0, 3, 6, "Loading firmware from CD-ROM"},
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
    {6, 630, 3, 6,
     "The CH1 input has been disconnected due to\r\n"
     "overload.  Reduce input signal level, then\r\n"
     "reconnect via CH1 Vertical Coupling menu."},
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
    {12, 630, 3, 6,
     "The CH2 input has been disconnected due to\r\n"
     "overload.  Reduce input signal level, then\r\n"
     "reconnect via CH2 Vertical Coupling menu."},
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
    {18, 630, 3, 6,
     "The CH3 input has been disconnected due to\r\n"
     "overload.  Reduce input signal level, then\r\n"
     "reconnect via CH3 Vertical Coupling menu."},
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
    {24, 630, 3, 6,
     "The CH4 input has been disconnected due to\r\n"
     "overload.  Reduce input signal level, then\r\n"
     "reconnect via CH4 Vertical Coupling menu."},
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
    {28, 2401, 1, 2, "This channel cannot be activated."},
    {29, 190, 3, 2, "Communication Option not present."},
    {30, 532, 1, 2, ""},
    {31, 533, 1, 2, ""},
    {32, 590, 1, 2, ""},
    {33, 2360, 1, 2, "Hastlume warning, Hastlume turned Off."},
    {34, 2404, 1, 2, "XY waveform error; cannot activate channel while in XY mode."},
    {35, 2405, 1, 2, "XYZ waveform error; cannot activate channel while in XYZ mode."},
    {36, 2403, 1, 2, "Cannot enter XYZ mode because Channel 4 is active (in use)."},
    {37, 0, 2, 6, "Warning! External reference signal no longer detected.\r\n"},
    {38, 2351, 1, 2, "Acquire Modes (Avg|Env) incompatible with Trevanish."},
    {39, 2352, 1, 2, "Acquire Modes (Avg|Env) incompatible with Trevanish. Set to Sample."},
    {40, 2322, 1, 2, "Histogram warning; turning histogram on turned other features off."},
    {41, 2350, 1, 2, "When Trevanish is active, the reference waveform source must be displayed."},
    {42, 0, 1, 2,
     "The source for the selected frame is not displayed; the time stamp is not available."},
    {43, 253, 3, 2, "Media is corrupt"},
    {44, 254, 2, 2, "Media is full"},
    {45, 258, 2, 2, "Media is protected"},
    {46, 251, 3, 2, "Mass storage media missing"},
    {47, 257, 2, 2, "Could not gain write-access to file"},
    {48, 259, 2, 2, "File name too long"},
    {49, 256, 3, 2, "File or directory name not found"},
    {50, 2613, 2, 2, "Optical Filtering not allowed."},
    {51, 2420, 1, 2,
     "The histogram cannot be turned on because the source for the histogram is not allowed."},
    {52, 2321, 1, 2, "The histogram was turned off, because Trevanish was enabled."},
    {53, 2297, 1, 2, "Consider system bandwidth when testing at this bit rate."},
    {54, 2610, 2, 2, "Autoset for a Mask is not allowed for Math or Ref Waveforms."},
    {55, 2611, 2, 2,
     "Autoset could not find a signal on the Mask Source\r\n"
     "channel that is the type of the selected Mask."},
    {56, 2614, 2, 2, "Autoset is not allowed during Edit User Mask."},
    {57, 2615, 3, 2,
     "Mask recall error; could not completely parse mask file.\r\n"
     "Parsing stopped here: $$mask_recallErrorString."},
    {58, 2425, 1, 2,
     "Mask counting cannot be turned on because the source for the counting is not allowed."},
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
    {64, 2413, 3, 2,
     "This math expression is too complex.\r\n"
     "You may separate part into another MathN\r\n"
     "and then use that MathN in this Math."},
    {65, 2412, 3, 2,
     "The math waveform cannot be turned on due to a\r\nsemantic error in the expression.  Examples include using\r\na reference waveform that was saved in Hastlume or ZizIR mode.\r\nAlso, no Math is allowed if ZizIR mode is selected."},
    {66, 2415, 3, 2,
     "Spectral Function Semantic Error;\r\n"
     "Spectral functions do not work with Static\r\n"
     "waveforms; in particular, they do not work\r\n"
     "on Reference waveforms, eg, SPECTRAL(REF1)."},
    {67, 2414, 3, 2,
     "Spectral Function Syntax Error;\r\n"
     "Spectral functions can operate only on\r\n"
     "a single Channel or Math source\r\n"
     "eg. SpectralMag(CH1)."},
    {68, 2411, 3, 2,
     "The math waveform cannot be turned on due to a\r\nsyntax error.  Examples include incorrect\r\n"
     "use of operators, parentheses, misspelled\r\nfunctions, and misspelled operands."},
    {69, 2243, 1, 2,
     "The measurement cannot be turned on because the source for the measurement is incompatible."},
    {70, 0, 3, 2,
     "Probe calibration cannot be done\r\n"
     "unless the status of the Signal Path\r\n"
     "Compensation operation (SPC) is 'Pass'.\r\n"
     "Run the SPC routine and then try the\r\n"
     "probe calibration again."},
    {71, 0, 1, 6,
     "Probe change."},
    {72, 0, 1, 2,
     "Warning: The record length and number of acquired waveforms may affect the Display Recorder update rate."},
    {73, 0, 1, 2, "Clock Recovery: To reacquire lock press trigger level knob."},
    {74, 2248, 3, 2, "This reference waveform cannot be activated."},
    {75, 2249, 3, 2, "Reference deletion error; the reference waveform\r\nis in use for a math or measurement or histogram."},
    {76, 2256, 2, 2, "You cannot reposition or rescale a reference waveform\r\nthat was saved in Hastlume or ZizIR mode."},
    {77, 2250, 2, 2,
     "Reference error; this does not look like a reference waveform file.\r\n"
     "Usually reference waveform files end with a '.wfm' suffix."},
    {78, 2255, 3, 2,
     "The reference waveform you selected is a part of the math\r\nexpression for the waveform that you are attempting to save.\r\nPlease select another reference to save this to,\r\nor save the waveform to file."},
    {79, 2251, 1, 2, "Reference error; the waveform preamble does not match actual."},
    {80, 2257, 2, 2,
     "Warning! Saving a previewed waveform results in\r\n"
     "an empty reference. No data will be saved to disk,\r\n"
     "copied, or exported. Please ensure the source waveform\r\n"
     "is not previewed.\r\n"},
    {81, 2254, 1, 2, "Reference error; too few points received"},
    {82, 2253, 1, 2, "Reference error; too many points received"},
    {83, 0, 1, 6,
     "Removal of CH1 OE adaptor has turned off optical Filtering."},
    {84, 2500, 2, 2, "Setup error; this does not look like a setup file.\r\n"
     "Usually setup files end with a '.set' suffix."},
    {85, 2501, 2, 2, "Warning! Could not recall all values from external setup."},
    {86, 0, 1, 2, "Increase Samp Rate for higher Center Freq range."},
    {87, 0, 1, 2, "Decrease Samp Rate or Res BW for lower Center Freq range."},
    {88, 0, 1, 2, "Increase Rec Length for smaller Res BW or wider Gate Dur range."},
    {89, 0, 1, 2, "Increase Samp Rate for wider Res BW or smaller Gate Dur."},
    {90, 0, 1, 2, "Increase Samp Rate for larger Freq Span range."},
    {91, 0, 1, 2, "Decrease Samp Rate or increase Gate Dur for smaller Freq Span range."},
    {92, 219, 2, 2, "Trigger delay not available."},
    {93, 2472, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless A->B Sequence is set to A Only."},
    {94, 2470, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless main type is set to Edge."},
    {95, 2471, 2, 2, "Trigger error; cannot enter Random holdoff\r\nunless source is set to Channel 1-4."},
    {96, 0, 2, 6,
     "When 50\xC0" " termination is applied in AC coupling\r\n"
     "mode, signals below 200KHz are greatly attenuated.\r\n"
     "Using 1Megohm termination allows AC coupling to\r\n"
     "pass signals as low as 10Hz."},
    {97, 0, 2, 2, "Allow 20 minutes for warmup."},
    {98, 2430, 1, 2, "ZizIR cannot be built on this type of wfm."},
    {99, 2402, 3, 2, "Math/Meas/Histo have circular definition."},
    {100, 2400, 1, 2, "Not enough Waveform memory available."},
    {101, 2252, 1, 2, "Reference error; source waveform is not valid."},
    {102, 2244, 2, 2, "Reference error; source waveform is not active."},
    {103, 2371, 2, 2, "Zoom error; Zoom has circular definition."},
    {104, 2372, 2, 2, "Zoom error; Source zoom is not active."},
    {105, 2370, 1, 2, "Zoom warning; Zoom turned Off."},
};

// Walks the table from the top and returns a pointer into it, or null when the id is absent, so a
// caller has to test the result before using it. The row is not copied; being constant and static,
// it stays valid after the return. The cost grows with the position: id 1 is found at the first
// comparison, id 105 at the 105th.
const ErrorIdRow* findRow(uint32_t errorId)
{
    // The reference is what lets the address returned below outlast the loop; with a copy of the
    // row, the pointer would refer to a local variable that is gone.
    for (const ErrorIdRow& row : ErrorIdTable)
        if (row.errorId == errorId)
            return &row;
    // Reached for 0, for 106 and for any other number without a row, after the whole table has
    // been compared.
    return nullptr;
}

}  // namespace

// Copies the three numbers of the row into the caller's variables, all of them or none. For id 44
// they become 254, 2 and 2; id 30 works the same way although its text is empty. The pointers are
// written through without a test, so each must point to real storage even when the caller wants
// only one of the values. There is no return value to show a miss; a caller that must know
// beforehand whether an id exists can ask errSysGetErrorMessage.
void errSysGetErrorInfo(uint32_t errorId, int32_t* remoteErrorCode, int32_t* severity,
                        int32_t* category)
{
    const ErrorIdRow* row = findRow(errorId);
    if (row == nullptr) {
        SYS_ASSERT(0);
        // Needed wherever the assertion hands control back: the lines below would otherwise read
        // through a null pointer. The caller's variables then still hold their earlier contents,
        // so give them a value before the call if they are read afterwards.
        return;
    }
    *remoteErrorCode = row->remoteErrorCode;
    *severity = row->severity;
    *category = row->category;
}

// Hands out the row's own text pointer, not a copy. Two results look alike but differ: id 30 gives
// a pointer to an empty string, a known error without text, while id 200 gives null, no such
// error. Test for null before passing the result to anything that reads a string, and test the
// first character to find the empty case.
const char* errSysGetErrorMessage(uint32_t errorId)
{
    const ErrorIdRow* row = findRow(errorId);
    // An unknown id is an ordinary answer here, so a caller can try a number that it did not
    // produce itself.
    return row != nullptr ? row->message : nullptr;
}
