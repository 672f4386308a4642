// Actions of the remote commands beyond a generic get or set: any parameter by its
// identifier (the service group, behind its access gate), relative steps, the
// event log, and the file path of the file commands.
#pragma once
#include <cstddef>
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Service access flag (the service password command sets it).
extern uint8_t backdoorPasswordEnabled;
// The user password has been given (the service password command sets it); the
// password change and the protected user data need it.
extern uint8_t userPasswordEnabled;

void gpibGetParam(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status, int32_t element);
void gpibGetParamElem(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                      GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibSetParam(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status, int32_t element);
void gpibSetParamElem(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void gpibSetRelative(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status, int32_t setCommandType);
// Gate at the start of every service action: success when access is open, else
// 113 "Command not found" (terminateFirst: the pending batch is sent first).
void gpibVerifyBackdoorAccess(HeaderSrun* header, ParseStatusSrun& status, int32_t terminateFirst);

void gpibEveLogClearLog(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status);
void gpibEveLogGetNumEntries(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibEveLogGetFirstEntry(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                             GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibEveLogGetNextEntry(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                            GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
void gpibEveLogAddLogEntry(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                           HeaderSrun* header, ParseStatusSrun& status);

// Builds the path of a remote file name into out (outSize bytes). 0 on success;
// -1 when the result does not fit or the name is refused (a drive the file shim
// does not map, a path outside its disks, ".." above a drive root); out is then
// empty.
int gpibFormatFilePath(const char* name, const char* directory, char* out, size_t outSize);
