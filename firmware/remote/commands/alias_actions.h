// The hand-written actions of the alias command group, over the alias table and
// the expansion switch of the command processor that runs them: every channel
// has its own.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// :ALIas:DEFine label,body: the body from a string or a block; the table's
// errors (2273, 2277, 2270 ...) are the command's.
void aliasDefineCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status);
// :ALIas:DEFine? label: the body as a block, empty for a label not defined.
void aliasDefineQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status);
// :ALIas:DELEte[:NAMe] label: 2278 for a label not defined.
void aliasDeleteNameCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
// :ALIas:DELEte:ALL.
void aliasDeleteAllCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                      ParseStatusSrun& status);
// :ALIas:CATalog?: one string per label (at most 20 characters each), or one
// empty string when there is none.
void aliasCatalogQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status);
// :ALIas[:STATE]: the processor's expansion switch.
void aliasStateCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                  ParseStatusSrun& status);
void aliasStateQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status);
