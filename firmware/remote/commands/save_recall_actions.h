// The hand-written actions of the save and recall group. None moves data: each
// writes the operands of a set-up or waveform operation, held in the channel's
// batch, and then the parameter that starts it as a transaction of its own, which
// the managers' constraints carry out while the channel waits.
#pragma once
#include <cstddef>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Default folders of names without a drive or path.
inline constexpr const char* kSetupDirectory = "C:\\MvlScope\\Setups\\";
inline constexpr const char* kWaveformDirectory = "C:\\MvlScope\\Waveforms\\";

// The path of a remote file name for a save or recall: the default folder in
// front when the name has no drive or path, and for a waveform file without any
// "." the extension of the file format. False (out empty) when the path would not
// fit the 127 characters the file-name settings keep, or leaves the disks.
bool saveRecallPath(const char* name, size_t length, const char* directory, bool addExtension,
                    unsigned fileFormat, char* out, size_t outSize);

// *SAV, :SAVe:SETUp: slot 1 to 10 or a file.
void setupSave(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
               ParseStatusSrun& status);
// *RCL, :RECAll:SETUp: 0 or FACtory (the factory set-up), slot 1 to 10 or a file.
void setupRecall(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
// *SDS, :DELEte:SETUp: slot 1 to 10 or ALL.
void setupDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
void gpibSetupNameSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void gpibSetupNameGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
// :SAVe:WAVEform <source>,(REF<n>|<file>): 2241 for a source that is not active.
void waveformSave(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status);
// :RECAll:WAVEform <file>,REF<n>.
void waveformRecall(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status);
// :DELEte:WAVEform REF<n>|ALL: one transaction per reference memory.
void waveformDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status);
