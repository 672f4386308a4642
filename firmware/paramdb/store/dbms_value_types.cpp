/*
 * Looks up value types by direct array index and converts between value-file table numbers and
 * table types, with one shared array serving both directions.
 */
#include "paramdb/dbms_value_types.h"

#include "paramdb/dbms_ids.h"

namespace {

const dbmsValueTypeInfo valueTypes[] = {
    // code, name, header bytes, header, value, units, range, resolution, list, res list
    {evalShort, "short", 36, 2, 5, 3, 4, 6, 0, 0},
    {evalLong, "long", 36, 7, 10, 8, 9, 11, 0, 0},
    {evalLongLong, "long long", 36, 27, 30, 28, 29, 31, 0, 0},
    {evalFloat, "float", 36, 15, 18, 16, 17, 19, 0, 0},
    {evalDouble, "double", 36, 22, 25, 23, 24, 26, 0, 0},
    {evalAggregate, "aggregate", 16, 35, 0, 0, 0, 0, 36, 0},
    {evalNString, "string", 28, 20, 21, 0, 0, 0, 0, 0},
    {evalBlock, "block", 32, 32, 34, 33, 0, 0, 0, 0},
    {evalEnumList, "enumeration", 80, 12, 13, 0, 0, 0, 14, 0},
    {evalLongList, "long list", 60, 37, 40, 38, 0, 0, 39, 41},
    {evalFloatList, "float list", 60, 42, 45, 43, 0, 0, 44, 46},
    {evalDoubleList, "double list", 60, 47, 50, 48, 0, 0, 49, 51},
};

// Position is the number: index 0 is value-file table 1, so an inserted or moved entry renumbers
// the tables after it.
const int nvTables[12] = {5, 10, 13, 18, 21, 25, 30, 34, 40, 45, 50, dbmsSetupHashTbl};

}  // namespace

const dbmsValueTypeInfo* dbmsValueTypeInfoFor(uint32_t typeCode)
{
    if (typeCode < evalShort || typeCode > evalDoubleList)
        return nullptr;
    // Subtracting the first code gives the row, so rows must stay in type-code order without gaps:
    // code 22 minus 20 is row 2, long long.
    return &valueTypes[typeCode - evalShort];
}

int dbmsNvTableToTableType(int nvTable)
{
    if (nvTable < 1 || nvTable > 12)
        return 0;
    return nvTables[nvTable - 1];
}

int dbmsTableTypeToNvTable(int table)
{
    for (int i = 0; i < 12; ++i)
        if (nvTables[i] == table)
            return i + 1;
    return 0;
}
