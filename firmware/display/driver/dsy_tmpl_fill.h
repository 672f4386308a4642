// Filling a polygon into a mask template: a scan-line fill whose scan lines are
// the template's columns. Each column has a bucket of the edges that start there,
// sorted by row; the active list holds the edges crossing the column being filled,
// and every pair of them bounds one template run.
//
// Vertices come from user mask files: they are clipped to the template's 500
// columns and 400 rows before any edge is built, so that no bucket index and no
// run can leave the template.
#pragma once
#include <cstdint>

// An edge record: the last column it is scanned in, its row in the current column
// and its row step per column.
struct DsyEdgeRec {
    int32_t lastScan;
    double row;
    double rowStep;
    DsyEdgeRec* next;
};

// One list head per template column, and the active list's head.
struct DsyEdgeLists {
    DsyEdgeRec buckets[500];
    DsyEdgeRec active;
};

// A vertex word: column in the high 16 bits, row in the low 16 bits.
inline uint32_t dsyTmplVertex(int32_t column, int32_t row)
{
    return static_cast<uint32_t>(column) << 16 | (static_cast<uint32_t>(row) & 0xFFFF);
}

// Fills the polygon of count vertices into template DSY_TMPL0 or DSY_TMPL1.
// 1 when filled; 0 (logged, nothing drawn) when its edges cannot be allocated.
int32_t templatePolygonFill(uint16_t templ, int32_t count, const uint32_t* vertices);

// The steps of the fill, on vertices already clipped.
void insertEdge(DsyEdgeRec* list, DsyEdgeRec* edge);   // sorted by row, equal rows after
int32_t xNext(int32_t index, int32_t count, const uint32_t* vertices);
void makeEdgeRec(uint32_t lower, uint32_t upper, int32_t nextScan, DsyEdgeRec* edge, DsyEdgeRec* buckets);
// false when an edge record could not be allocated (the lists are then freed).
bool buildEdgeList(int32_t count, const uint32_t* vertices, DsyEdgeRec* buckets);
void buildActiveList(int32_t scan, DsyEdgeRec* active, DsyEdgeRec* buckets);
void fillScan(uint16_t templ, int32_t scan, DsyEdgeRec* active);
void updateActiveList(int32_t scan, DsyEdgeRec* active);
void deleteAfter(DsyEdgeRec* edge);
void freeEdgeList(DsyEdgeRec* list);
void resortActiveList(DsyEdgeRec* active);

// Test entry: a fixed seven-vertex polygon into template 1, shown.
void testEdges();
