// The hand-written actions of the application command group: the application
// variables, named texts shared by every remote channel. Each holds
// AppsCmdSemaphore while it uses the variables; a set that changes a variable
// tells every other registered command processor with event 472.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// Longest name or value a command passes on; the rest is cut off.
constexpr int kGpibVariableTextMax = 255;

// :VARIable RESETAll: removes every variable.
void gpibVariableValueReset(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status);
// :VARIable:VALue name,value: event 472 " - name,old,new" on every other processor
// when the variable was created or changed. A set the variables refuse (past
// their bounds) is error 280 and announces nothing.
void gpibVariableValueSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status);
// :VARIable:VALue? name: the value, "" for a name not defined.
void gpibVariableValueGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                          GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
// :VARIable:REMOve name: a name not defined is no error.
void gpibVariableValueRemove(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status);
