/*
 * Fills a polygon in a display template column by column. Every edge that is not vertical is filed
 * in the bucket of its left column; the scan moves edges from the buckets to an active list sorted
 * by row, fills between successive pairs, drops edges that have ended and steps the rest one
 * column. Edges are heap records owned by the list they hang on, and each list begins with a
 * header record that holds no edge. For each column the order is fill, update, then sort again.
 */
#include "display/driver/dsy_tmpl_fill.h"

#include <new>

#include "display/driver/dsy_mask_hits.h"
#include "masks/mask_display.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

constexpr int32_t kColumns = COLUMNS_IN_PIXMAP;
constexpr int32_t kRows = MAX_DISPLAY_LINE + 1;

// A vertex word holds the column in its upper half and the row in its lower half. These read
// unsigned, so they suit clipped vertices.
int32_t columnOf(uint32_t vertex) { return static_cast<int32_t>(vertex >> 16); }
int32_t rowOf(uint32_t vertex) { return static_cast<int32_t>(vertex & 0xFFFF); }

int32_t clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// A vertex word read as signed 16-bit halves and brought inside the template.
uint32_t clipVertex(uint32_t vertex)
{
    // The signed reading turns a half of 0xFFFF into -1, which is brought to 0 instead of to the
    // far border.
    const int32_t column = static_cast<int16_t>(vertex >> 16);
    const int32_t row = static_cast<int16_t>(vertex & 0xFFFF);
    return dsyTmplVertex(clamp(column, 0, kColumns - 1), clamp(row, 0, kRows - 1));
}

void freeBuckets(DsyEdgeRec* buckets)
{
    for (int32_t c = 0; c < kColumns; ++c)
        freeEdgeList(&buckets[c]);
}

// The vertex at (100, 200) makes a notch on the left: column 50 crosses four edges and gets two
// runs, about rows 83 to 149 and 250 to 300.
const uint32_t kTestPolygon[7] = {
    dsyTmplVertex(1, 100),   dsyTmplVertex(100, 200), dsyTmplVertex(1, 300),  dsyTmplVertex(300, 300),
    dsyTmplVertex(400, 200), dsyTmplVertex(300, 100), dsyTmplVertex(150, 50),
};

}  // namespace

void insertEdge(DsyEdgeRec* list, DsyEdgeRec* edge)
{
    DsyEdgeRec* p = list;
    // An edge with an equal row goes behind those already there, so ties keep their order of
    // insertion.
    while (p->next != nullptr && !(edge->row < p->next->row))
        p = p->next;
    edge->next = p->next;
    p->next = edge;
}

// Walks on from the vertex, wrapping at the end, past those in the same column, and returns the
// first different column.
int32_t xNext(int32_t index, int32_t count, const uint32_t* vertices)
{
    // Callers ask only at an edge whose columns differ, so a different column exists.
    int32_t j = index + 1 > count - 1 ? 0 : index + 1;
    while (columnOf(vertices[index]) == columnOf(vertices[j]))
        j = j + 1 > count - 1 ? 0 : j + 1;
    return columnOf(vertices[j]);
}

void makeEdgeRec(uint32_t lower, uint32_t upper, int32_t nextScan, DsyEdgeRec* edge, DsyEdgeRec* buckets)
{
    // Lower and upper refer to columns, not rows. buildEdgeList passes only edges whose columns
    // differ, so the divisor is positive.
    edge->rowStep = static_cast<double>(rowOf(upper) - rowOf(lower)) / (columnOf(upper) - columnOf(lower));
    edge->row = rowOf(lower);
    // A vertex between two edges running the same way is scanned by the second only.
    edge->lastScan = columnOf(upper) < nextScan ? columnOf(upper) - 1 : columnOf(upper);
    insertEdge(&buckets[columnOf(lower)], edge);
}

bool buildEdgeList(int32_t count, const uint32_t* vertices, DsyEdgeRec* buckets)
{
    // Starting from the last vertex closes the polygon. Reading count - 2 requires at least two
    // vertices.
    uint32_t v1 = vertices[count - 1];
    int32_t previous = columnOf(vertices[count - 2]);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t v2 = vertices[i];
        if (columnOf(v1) != columnOf(v2)) {
            DsyEdgeRec* edge = new (std::nothrow) DsyEdgeRec{};
            if (edge == nullptr) {
                // Edges filed so far are freed here, so after a failure the caller has just the
                // lists themselves to delete.
                freeBuckets(buckets);
                return false;
            }
            if (columnOf(v1) < columnOf(v2))
                makeEdgeRec(v1, v2, xNext(i, count, vertices), edge, buckets);
            else
                makeEdgeRec(v2, v1, previous, edge, buckets);
        }
        previous = columnOf(v1);
        v1 = v2;
    }
    return true;
}

void buildActiveList(int32_t scan, DsyEdgeRec* active, DsyEdgeRec* buckets)
{
    DsyEdgeRec* p = buckets[scan].next;
    // Emptying the bucket hands its edges to the active list, so each has one owner.
    buckets[scan].next = nullptr;
    while (p != nullptr) {
        DsyEdgeRec* q = p->next;
        insertEdge(active, p);
        p = q;
    }
}

void fillScan(uint16_t templ, int32_t scan, DsyEdgeRec* active)
{
    // Sorted edges alternate between entering and leaving the polygon; one left without a partner
    // draws nothing.
    for (DsyEdgeRec* a = active->next; a != nullptr && a->next != nullptr; a = a->next->next) {
        const DsyEdgeRec* b = a->next;
        // Edges run between clipped vertices; rounding must not take a run outside.
        const int32_t start = clamp(static_cast<int32_t>(a->row), 0, kRows - 1);
        // Both end rows count: from 100.0 to 104.5 the height is 4 + 1 = 5, rows 100 to 104.
        const int32_t height = clamp(static_cast<int32_t>(b->row - a->row) + 1, 0, kRows - start);
        dsyTmplDrawVLine(templ, static_cast<uint16_t>(scan), static_cast<uint16_t>(start),
                         static_cast<uint16_t>(height));
    }
}

// The record after the given one must exist.
void deleteAfter(DsyEdgeRec* edge)
{
    DsyEdgeRec* gone = edge->next;
    edge->next = gone->next;
    delete gone;
}

void updateActiveList(int32_t scan, DsyEdgeRec* active)
{
    DsyEdgeRec* q = active;
    DsyEdgeRec* p = active->next;
    while (p != nullptr) {
        // lastScan is the last column an edge takes part in, so it is removed after that column
        // has been filled. q stays on the record before p, which is needed to unlink it.
        if (scan >= p->lastScan) {
            p = p->next;
            deleteAfter(q);
        } else {
            p->row += p->rowStep;
            q = p;
            p = p->next;
        }
    }
}

// The header stays, as it is part of the caller's storage and not a separate allocation.
void freeEdgeList(DsyEdgeRec* list)
{
    while (list->next != nullptr)
        deleteAfter(list);
}

// Stepping can change the order where edges cross, and both fillScan and insertEdge rely on sorted
// rows.
void resortActiveList(DsyEdgeRec* active)
{
    DsyEdgeRec* p = active->next;
    active->next = nullptr;
    while (p != nullptr) {
        DsyEdgeRec* q = p->next;
        insertEdge(active, p);
        p = q;
    }
}

// Returns 0 when memory runs out and 1 otherwise, also when there is nothing to fill.
int32_t templatePolygonFill(uint16_t templ, int32_t count, const uint32_t* vertices)
{
    if (count < 2 || vertices == nullptr)
        return 1;   // no edge, nothing to fill
    DsyEdgeLists* lists = new (std::nothrow) DsyEdgeLists{};
    uint32_t* clipped = lists ? new (std::nothrow) uint32_t[static_cast<size_t>(count)] : nullptr;
    if (clipped == nullptr) {
        delete lists;
        SYS_logMsg("templatePolygonFill: no memory for a polygon of %d vertices.\n", count);
        return 0;
    }
    // Vertices outside are moved to the border one by one, so the slope of their edges may change.
    // The caller's array is left alone.
    for (int32_t k = 0; k < count; ++k)
        clipped[k] = clipVertex(vertices[k]);
    const bool built = buildEdgeList(count, clipped, lists->buckets);
    // Edges keep their own rows and columns, so the clipped vertices are no longer needed.
    delete[] clipped;
    if (!built) {
        delete lists;
        SYS_logMsg("templatePolygonFill: no memory for the edges of a polygon of %d vertices.\n", count);
        return 0;
    }
    for (int32_t scan = 0; scan < kColumns; ++scan) {
        buildActiveList(scan, &lists->active, lists->buckets);
        if (lists->active.next != nullptr) {
            fillScan(templ, scan, &lists->active);
            updateActiveList(scan, &lists->active);
            resortActiveList(&lists->active);
        }
    }
    freeEdgeList(&lists->active);
    delete lists;
    return 1;
}

void testEdges()
{
    templatePolygonFill(DSY_TMPL1, 7, kTestPolygon);
    sDisplayTempl1 = 1;
}

SHELL_FUNC(templatePolygonFill);
SHELL_FUNC(testEdges);
