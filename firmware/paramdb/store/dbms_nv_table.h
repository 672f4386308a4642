// Value-file tables: the eleven current-value tables in the order the value files
// keep them (table types 5, 10, 13, 18, 21, 25, 30, 34, 40, 45, 50), then the
// set-up hash table (96).
#pragma once

enum dbmsNvTableType {
    dbmsNvShortTbl = 1,
    dbmsNvLongTbl = 2,
    dbmsNvEnumTbl = 3,
    dbmsNvFloatTbl = 4,
    dbmsNvStringTbl = 5,     // byte-addressed
    dbmsNvDoubleTbl = 6,
    dbmsNvLLongTbl = 7,
    dbmsNvBlockTbl = 8,      // byte-addressed
    dbmsNvLongListTbl = 9,
    dbmsNvFloatListTbl = 10,
    dbmsNvDoubleListTbl = 11,
    dbmsNvSetupHashTbl = 12,
};
