// The library's free functions: every user-interface file reaches the instrument
// through them by host name ("" and this computer's name are the local host).
// They forward to the host's connection and never let an exception out.
#pragma once

#include "mfc/collections.h"
#include "mfc/gdi.h"
#include "mfc/string.h"
#include "param_info.h"
#include "server_list.h"

class CErrorTarget;
class CParamBase;

CString ID2String(long id, const CString& host);
long String2ID(const CString& name, const CString& host);

// A new typed parameter object bound to the parameter (the caller deletes it), or
// null for no name, no connection or a type without a class. Access is flags; the
// float and double lists cache only when bit 0 of flags is set, the others always.
CParamBase* CreateParam(const CString& name, const CString& host, long flags);
CParamBase* CreateParam(long id, const CString& host, long flags);

// 1 once the host's server object exists and its link to the firmware is up,
// checked once a second for at most that many seconds (0: only tested). The
// calling thread sleeps without running its messages.
long WaitForEmbeddedConnection(const CString& host, long seconds);

void BeginBatchCommands(const CString& host);
void CommitBatchCommands(const CString& host);
void AbortBatchCommands(const CString& host);

int AddErrorTarget(CErrorTarget* target, const CString& host);
int AddExclusiveErrorTarget(long code, CErrorTarget* target, const CString& host);
int RemoveErrorTarget(CErrorTarget* target, const CString& host);

// Knob assignments: 1 when done, 0 without a connection or on any failure.
int SetMPKTop(long setID, long setIndex, long getID, long getIndex, const CString& host);
int SetMPKBottom(long setID, long setIndex, long getID, long getIndex, const CString& host);
int GetMPKTop(long& setID, long& setIndex, long& getID, long& getIndex, const CString& host);
int GetMPKBottom(long& setID, long& setIndex, long& getID, long& getIndex, const CString& host);

int ReadSymbols(const CArray<int, int>& types, CArray<CParamInfo, CParamInfo&>& infos, const CString& host);
int Shutdown();
void Refresh();

// Screen objects, on the local host's connection.
int GetObjectA(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& direction,
               long& updateRate);
int GetObjectEx(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& updateRate,
                long& direction, int& assignKnobs, long& setParamMPK1, long& getParamMPK1, long& setParamMPK2,
                long& getParamMPK2, long& indexMPK);
void SetObject(const CPoint& point);
void AreaSelect(const CRect& area, long mode);
void ReleaseObject();
CString GetMeasureMessage(short code);
