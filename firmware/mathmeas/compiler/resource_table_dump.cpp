/*
 * Prints the resource table as aligned text, one log line per row, with activation counter and
 * state at the end of the resource rows. Each line is built in a local buffer by repeated appends
 * and then handed to the log whole. The arrays come either from the caller or from copies read out
 * of the parameter database, and both ways end in the same printing routine. The comparing dump
 * prints the working arrays first and the check point's second, and needs both database views to
 * be present.
 */
#include "mathmeas/compiler/resource_table_dump.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paramdb/isdb_facade.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// Appends to a fixed line buffer; a line never comes near its size.
void append(char* line, size_t size, const char* format, ...)
{
    // Finds the end of the text by scanning, so the buffer must hold a terminated string before
    // the first append. With a full buffer the remaining size is 0 and vsnprintf writes nothing.
    size_t used = 0;
    while (used < size && line[used] != '\0')
        ++used;
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + used, size - used, format, args);
    va_end(args);
}

void logLine(const char* line)
{
    // The text travels as an argument and not as the format, so a percent sign in it is printed as
    // it stands. The newline is added here; a text ending in its own newline leaves a blank line
    // after it.
    SYS_syncLogMsg("%s\n", reinterpret_cast<_Vx_usr_arg_t>(line));
}

void dumpOneLineInResourceTable(const char* label, int row, const uint8_t* table,
                                const uint8_t* counters, const int16_t* states)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s", label);
    const uint8_t* cells = table + row * FIRST_Column_Size;
    for (int c = 0; c < 4; ++c)
        append(line, sizeof line, "%2ld", static_cast<long>(cells[c]));
    append(line, sizeof line, "  ");
    // Measurement cells hold a nibble per source.
    for (int c = 4; c < 12; ++c)
        append(line, sizeof line, "%2lx", static_cast<unsigned long>(cells[c]));
    // Column 12 (histogram) and column 13 are set apart by two spaces; columns 14 to 17 follow
    // without a gap.
    for (int c = 12; c < 14; ++c)
        append(line, sizeof line, "  %2ld", static_cast<long>(cells[c]));
    for (int c = 14; c < FIRST_Column_Size; ++c)
        append(line, sizeof line, "%2ld", static_cast<long>(cells[c]));
    // Rows 26 to 28 have no counter or state: both arrays end at row 25, so without this test they
    // would be read past their end.
    if (row < RESOURCE_ACTIVATION_ROWS) {
        if (counters != nullptr)
            append(line, sizeof line, "  %2ld  ", static_cast<long>(counters[row]));
        else
            append(line, sizeof line, "   ?");
        if (states != nullptr)
            append(line, sizeof line, "  %2ld", static_cast<long>(states[row]));
        else
            append(line, sizeof line, "   ?");
    }
    logLine(line);
}

// A run of consecutive table rows sharing one label; last is included.
struct RowGroup {
    const char* format;   // label, numbered from 1 unless it has no conversion
    int first;
    int last;
};

constexpr uint32_t kTableId = 0x00BEC06Cu, kCountersId = 0x00BE806Cu, kStatesId = 0x00C14050u;

// Fixed-size copies of what a view of the database holds; a block shorter than
// its layout reads as zeros beyond its end.
struct StoredResources {
    uint8_t table[FIRST_Row_Size * FIRST_Column_Size] = {};
    uint8_t counters[RESOURCE_ACTIVATION_ROWS] = {};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {};

    // The view must not be null. Blocks are copied whole, while the states are read one element at
    // a time, with the row as the index.
    explicit StoredResources(IsdbFacade* view)
    {
        copyBlock(view, kTableId, table, sizeof table);
        copyBlock(view, kCountersId, counters, sizeof counters);
        for (int k = 0; k < RESOURCE_ACTIVATION_ROWS; ++k)
            states[k] = view->getShortAt(kStatesId, static_cast<uint32_t>(k), dbErrorLog, 0);
    }
    static void copyBlock(IsdbFacade* view, uint32_t id, uint8_t* out, size_t size)
    {
        // The block starts out empty, so a read that delivers nothing leaves the zeros in out. A
        // positive length is required before the cast, since a negative one would become a huge
        // size; the minimum keeps a longer block from overrunning out.
        dbmsBlock block{0, nullptr};
        view->getBlock(id, &block, dbErrorLog);
        if (block.length > 0 && block.data != nullptr)
            std::memcpy(out, block.data, std::min(size, static_cast<size_t>(block.length)));
        // The delivered buffer belongs to this function once getBlock returns; free accepts the
        // null of an empty block.
        std::free(block.data);
    }
};

// Every label comes out six characters wide, which keeps the cells in line. Rows 21 to 25 are in
// no group and are not printed.
const RowGroup kGroups[] = {
    {"   CH%1ld", 0, 3},   {" Math%1ld", 4, 7},  {"  Ref%1ld", 8, 11},
    {" Meas%1ld", 12, 19}, {" Hist%1ld", 20, 20}, {"TmMath", 26, 28},
};

}  // namespace

void dumpResourceTable(const uint8_t* table, const uint8_t* counters, const int16_t* states)
{
    logLine("ResourceTable:\n");
    logLine("       Math    " "  Meas" "            " "Hist  Mask  ZizIR    AC  AS");

    char line[160];
    std::snprintf(line, sizeof line, "      ");
    for (long k = 1; k <= 4; ++k)
        append(line, sizeof line, "%2ld", k);
    append(line, sizeof line, "  ");
    for (long k = 1; k <= 8; ++k)
        append(line, sizeof line, "%2ld", k);
    append(line, sizeof line, "            ");
    for (long k = 1; k <= 4; ++k)
        append(line, sizeof line, "%2ld", k);
    logLine(line);

    bool first = true;
    for (const RowGroup& group : kGroups) {
        if (!first)
            logLine("");
        first = false;
        for (int row = group.first; row <= group.last; ++row) {
            char label[16];
            // Row 13 of the group starting at 12 gives 13 - 12 + 1 = 2, hence " Meas2". A format
            // without a conversion ignores the number.
            std::snprintf(label, sizeof label, group.format, static_cast<long>(row - group.first + 1));
            dumpOneLineInResourceTable(label, row, table, counters, states);
        }
    }
}

void dumpCurrentandCkptResource(const uint8_t* table, const uint8_t* counters, const int16_t* states,
                                const int16_t* checkpointStates)
{
    if (dbDirty == nullptr || dbCheckPoint == nullptr) {
        logLine("dumpCurrentandCkptResource: no parameter database");
        return;
    }
    logLine("\n\tNew State\n");
    // The table alone decides where the working arrays come from: when it is null, counters and
    // states are ignored even if given.
    if (table == nullptr) {
        const StoredResources working(dbDirty);
        dumpResourceTable(working.table, working.counters, working.states);
    } else {
        dumpResourceTable(table, counters, states);
    }
    const StoredResources checkpoint(dbCheckPoint);
    logLine("\n\tCheck Point State\n");
    // Missing check point states are taken from the database just when the table was missing too.
    // A caller that gave a table but no such states gets "?" in that column.
    dumpResourceTable(checkpoint.table, checkpoint.counters,
                      checkpointStates != nullptr ? checkpointStates
                      : table == nullptr          ? checkpoint.states
                                                  : nullptr);
}

SHELL_FUNC(dumpCurrentandCkptResource);
