// The hand-written actions of the math group: the definition, stored alone in a
// transaction whose constraint compiles it, and the two spectral settings that
// take a number or a keyword.
#pragma once

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// :MATH<n>:DEFine <text>: the pending batch, then the text alone. A text longer
// than the definition keeps is refused (222): cut, it would be another expression.
void gpibMathDefineSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status);
// :MATH<n>:SPECTral:REFLEVELOffset <NRf>|DBM.
void spectralRefLevelOffsetSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                               HeaderSrun* header, ParseStatusSrun& status);
// :MATH<n>:SPECTral:SPAN <NRf>|FULl.
void spectralSpanSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                     ParseStatusSrun& status);
