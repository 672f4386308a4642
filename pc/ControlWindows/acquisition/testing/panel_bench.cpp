#include "panel_bench.h"

BEGIN_EVENTSINK_MAP(BenchHost, CWnd)
ON_EVENT(BenchHost, kBenchPanelId, 1, OnCloseControl, VTS_NONE)
ON_EVENT(BenchHost, kBenchPanelId, 2, OnCloseAndLink, VTS_BSTR VTS_I4)
ON_EVENT(BenchHost, kBenchPanelId, 3, OnUnassignMPK, VTS_I4)
ON_EVENT(BenchHost, kBenchPanelId, 4, OnAddToMRUList, VTS_BSTR)
ON_EVENT(BenchHost, kBenchPanelId, 5, OnDeleteFromMRUList, VTS_BSTR)
ON_EVENT(BenchHost, kBenchPanelId, 6, OnEnableOrlissen, VTS_BOOL)
END_EVENTSINK_MAP()
