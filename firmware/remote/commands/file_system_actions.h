// The hand-written actions of the file-system group: every file name goes through
// the remote file-name rule with "C:\" as its directory into a path of at most
// 255 characters (a longer one is refused with 257, never cut).
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class DriverSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// The largest file :FILESystem:READFile sends and :FILESystem:WRITEFile takes.
constexpr int32_t kGpibFileBlockMax = 3000000;

void gpibFileSysCopy(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void gpibFileSysCwd(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status);
void gpibFileSysPwd(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
void gpibFileSysDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
// :FILESystem:DIR?: a deferred answer written by gpibDirFormatter.
void gpibFileSysDir(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
// The names of "C:\" in double quotes (embedded quotes doubled), separated by
// commas; "" when the directory cannot be read.
void gpibDirFormatter(CPSrun* processor, DriverSrun* driver, ParseStatusSrun& status, intptr_t, intptr_t,
                      intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
void gpibFileSysMkdir(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void gpibFileSysRename(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
void gpibFileSysRmdir(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
// :FILESystem:READFile and :FILESystem:PRInt: the file's bytes as the response,
// without header or quotes.
void gpibFileSysReadFile(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status);
void gpibFileSysWriteFile(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status);
