// The service group: direct access for service and manufacturing stations to
// parameters by identifier or name, hardware registers, the DIP switches, the
// serial number, a kernel shell line, a cold start and a slow-down of the
// transaction manager. Its headers look undefined until service access is opened
// with the password command, which also takes the user password that protects
// the user-password and protected-user-data commands of other groups.
#pragma once
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Service access and the user password given (backdoorPasswordEnabled and
// userPasswordEnabled, declared with the access gate in gpib_service_actions.h):
// one each for the instrument, clear at power-on, defined here.

// The settings the password command compares with, read from the environment
// when the group loads: the service keyword (MVL_SERVICE_KEYWORD, default MELVOK;
// 1 to 20 upper-case letters, anything else or empty means no keyword, so service
// access cannot be opened) and the fixed alternative user password
// (MVL_USER_ALT_PASSWORD, default QWOMP; empty: none). Both texts stay empty until
// the first load.
void backdoorLoadSettings();
const char* backdoorServiceKeyword();
const char* backdoorUserAltPassword();

// The board's DIP-switch register.
constexpr uint32_t kBackdoorDipSwitchAddress = 0xFFFEFFC0u;

// Actions of the group's headers.
void gpibPasswordAttempt(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status);
void gpibSlowTmgrSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
void gpibSlowTmgrGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun* header, ParseStatusSrun& status);
void gpibSetParamString(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                        ParseStatusSrun& status);
void gpibGetParamString(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                        HeaderSrun* header, ParseStatusSrun& status);
void gpibSetParamStringElem(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                            ParseStatusSrun& status);
void gpibGetParamStringElem(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status);
void gpibAcqBoardId(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
void gpibDIPswitch(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status);
void gpibWriteToHardware(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status);
void gpibReadFromHardware(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status);
void gpibSerialNumberSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                         ParseStatusSrun& status);
void mvlSysExec(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                ParseStatusSrun& status);
void coldstart(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
               ParseStatusSrun& status);
// The calibration constants by name: the name goes first, then the typed
// parameter that reads or writes the constant it names (float, word, unsigned
// word or long by the header; the block form has its own pair).
void calConstSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status);
void calConstGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status);
void calConstSetBlock(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
void calConstGetBlock(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status);
// Any parameter by identifier, without an element (the element forms are
// gpibSetParamElem and gpibGetParamElem of the service actions).
void gpibSetParam(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status);
void gpibGetParam(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status);

// The task of a shell line: the line is a zeroed 128-byte heap buffer it frees.
// Lines run one at a time; one that waits longer than 360 ticks for the one
// before it is dropped (-1).
int sysExecTask(char* line);
