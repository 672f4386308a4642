// The hand-written actions of the hard-copy group: the start commands, which
// request a job from the PC side and wait for its answer, and the file name
// shared by exports and hard copies.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Ticks between two looks at the job state, and the longest wait.
constexpr int32_t GpibHardcopyDelayInterval = 12;
constexpr int32_t GpibHardcopyTimeout = 1800;
// Where export and hard-copy names without a path go.
constexpr const char* kGpibImagesDirectory = "C:\\MvlScope\\Images\\";

// How the wait sleeps between looks (taskDelay; tests may count the sleeps).
extern int (*gpibHardcopySleep)(int ticks);

// :EXPort STARt and :HARDCopy STARt: the request as a transaction of its own, then
// the wait.
void exportStart(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
void hardcopyStart(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status);
// Success once the job state reads DONE; 245 when it has not after the time-out.
void hardcopyExportWaitForCompletion(ParseStatusSrun& status);
// The name under the images folder into the shared file-name setting; 257 when
// the formatted name is refused or longer than the setting holds.
void gpibHardcopyFilenameSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status);
