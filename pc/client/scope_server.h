// CScopeServer: the client library's connection to the parameter-database
// server of one host. It connects lazily (every operation retries until the
// session is open), keeps the parameter objects and error targets that take the
// server's notifications, and maps typed values onto the server's VARIANT
// methods. Operations never throw: a COM failure gives the operation's failure
// value.
#pragma once

#include <cstdint>

#include "com/comdef.h"
#include "listeners.h"
#include "mfc/collections.h"
#include "mfc/olevariant.h"
#include "mfc/string.h"
#include "mfc/wnd.h"
#include "ostrivel.h"
#include "param_info.h"

// Gives client code one object per host for reading, writing and watching instrument parameters,
// by id or by name. A call that needs the server first passes Ready(), then goes out through
// m_server with m_session as the session. The registry maps and the error lists hold plain
// pointers to objects that belong to others, and incoming changes and COM errors are passed on
// through them. Typed overloads sit in front of the VARIANT-based ones, so the argument's C++ type
// picks the conversion.
class CParamBase;

using tagINCREMENT_TYPES = ISDBINCREMENT_TYPE;

// The order of the virtual methods fixes the vtable slots that built callers use. Inserting,
// removing or moving one shifts the slots behind it, so a new operation belongs among the
// non-virtual methods.
class CScopeServer : public CCmdTarget {
public:
    // One id's registered parameter objects, in registration order.
    struct NotifyEntry {
        // Plain pointers, which CArray never deletes. An object that dies must be off this list
        // before the next change for its id is dispatched.
        CArray<CParamBase*, CParamBase*> objects;
        long count = 0;
    };

    explicit CScopeServer(const CString& host);
    explicit CScopeServer(IISDBParams* server);
    ~CScopeServer() override;
    // Copying is barred because a copy would share the raw server pointer, the session and the
    // advise cookie, and both objects would then try to close them.
    CScopeServer(const CScopeServer&) = delete;
    CScopeServer& operator=(const CScopeServer&) = delete;

    // Virtual slots, in their order.
    virtual CString GetLongLabel(long id, long unused);
    virtual CString GetShortLabel(long id, long unused);
    virtual long GetType(long id);
    virtual int Decrement(long id, long amount, int index, tagINCREMENT_TYPES incType);
    virtual int GetList(long id, long type, CStringArray& list, int index, int unused);
    virtual int GetList(long id, long type, CArray<long, long>& list, int index, int unused);
    virtual int GetList(long id, long type, CArray<float, float>& list, int index, int unused);
    virtual int GetList(long id, long type, CArray<double, double>& list, int index, int unused);
    virtual int GetShortStringList(long id, long type, CStringArray& list, int index, int unused);
    virtual int GetValue(const CString& name, CString& value, int index, int sync, long maxLength);
    virtual int GetValue(const CString& name, short& value, int index, int sync);
    virtual int GetValue(const CString& name, float& value, int index, int sync);
    virtual int GetValue(const CString& name, long long& value, int index, int sync);
    virtual int GetValue(const CString& name, long& value, int index, int sync);
    virtual int GetValue(long id, CString& value, int index, int sync, long maxLength);
    virtual int GetValue(long id, short& value, int index, int sync);
    virtual int GetValue(long id, long long& value, int index, int sync);
    virtual int GetValue(long id, long& value, int index, int sync);
    virtual int GetValue(long id, float& value, int index, int sync);
    virtual int GetShortStringValue(long id, CString& value, int index, int unused1, long unused2);
    virtual int Increment(long id, long amount, int index, tagINCREMENT_TYPES incType);

    // Connection.
    void Initialize(const CString& host);
    void Initialize(IISDBParams* server);
    void Initialize();
    // Tests only that the pointer is set and makes no call, so 1 does not show that the server
    // still answers.
    int IsConnected() const { return m_server != nullptr ? 1 : 0; }
    int IsEmbeddedConnected();
    CString GetHostName() const { return m_hostName; }
    long GetSessionID() const { return m_session; }

    // Notification registry.
    int AddNotify(CParamBase* object);
    int RemoveNotify(CParamBase* object, long id, long index);
    int AddISDBParamNotification(long id);
    int AddAllNotification();
    int RemoveISDBParamNotification(long id);
    int RemoveAllNotification();
    void ISDBChangeNotify(long chgdFields, long id, long index, IChgNotifyData* data);

    // Error targets.
    int AddErrorNotify(CErrorTarget* target);
    int AddExclusiveErrorNotify(long code, CErrorTarget* target);
    int RemoveErrorNotify(CErrorTarget* target);

    // Batches.
    void BeginTransaction();
    void CommitTransaction();
    void AbortTransaction();

    // Knob redirection (ids 1 and 2).
    int SetMPKTop(long setID, long setIndex, long getID, long getIndex);
    int SetMPKBottom(long setID, long setIndex, long getID, long getIndex);
    int GetMPKTop(long& setID, long& setIndex, long& getID, long& getIndex);
    int GetMPKBottom(long& setID, long& setIndex, long& getID, long& getIndex);
    void GetRedirection(long id, long& setID, long& setIndex, long& getID, long& getIndex);

    // Screen objects under a point (the firmware decides what they are) and the
    // measurement status texts.
    int GetObjectA(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& direction,
                   long& updateRate);
    // Here updateRate comes before direction, the reverse of GetObjectA. Both are long&, so
    // swapped arguments compile without a warning.
    int GetObjectEx(const CPoint& point, CArray<CPoint, CPoint>& outline, CRect& bounds, long& updateRate,
                    long& direction, int& assignKnobs, long& setParamMPK1, long& getParamMPK1, long& setParamMPK2,
                    long& getParamMPK2, long& indexMPK);
    void SetObject(const CPoint& point);
    void AreaSelect(const CRect& area, long mode);
    void ReleaseObject();
    // Answers from a table built into the library, so it works without a connection. An unknown
    // code gives an empty string.
    CString GetMeasureMessage(short code);

    int GetScopeVersion(CString& version);
    int Shutdown();
    void ISDBParamRefresh();
    int SetLogFile(const CString& file);
    void EnableLogging(int on);
    void HandleCOMException(const _com_error& error, long id);

    // Dictionary operations: no server call.
    long GetID(const CString& name);
    CString GetName(long id);
    CString GetEnumString(long enumId);
    int GetEnumIconID(long enumId, long& icon);
    int Checkindexs(long id, long index);
    int ReadSymbols(const CArray<int, int>& types, CArray<CParamInfo, CParamInfo&>& infos);

    // Values.
    int GetValue(long id, VARIANT& value, int index, int sync);
    int GetValue(long id, COleVariant& value, int index, int sync);
    int GetValue(long id, double& value, int index, int sync);
    int GetValue(const CString& name, double& value, int index, int sync);
    int GetUnits(long id, long index, CString& units);
    int GetMinMaxRes(long id, long type, long index, VARIANT& minimum, VARIANT& maximum, VARIANT& resolution);
    int GetListIndex(long id, long index, int sync);
    long GetListLength(long id, long index);
    int GetIndexCount(long id, long index);
    // Both arrays must have room for six longs. Array parameters decay to pointers, so the
    // compiler does not check the length a caller passes.
    int GetListValidity(long id, long index, long enumMask[6], long grayMask[6], long& rangeStart, long& rangeEnd);
    int GetEnumGrayMask(long id, long index, long grayMask[6]);

    // An int argument matches none of the numeric overloads exactly and is ambiguous, so callers
    // have to choose the type, as in 5L or 5.0.
    int SetValue(long id, long type, double value, int index, int sync);
    int SetValue(long id, long type, float value, int index, int sync);
    int SetValue(long id, long type, short value, int index, int sync);
    int SetValue(long id, long type, long value, int index, int sync);
    int SetValue(long id, long type, long long value, int index, int sync);
    int SetValue(long id, long type, const CString& value, int index, int sync);
    int SetValue(long id, long type, const VARIANT& value, int index, int sync);
    int SetListIndex(long id, long index, long listIndex, int sync);

private:
    void Connect(const CString& host);
    void OpenSession();
    // Callers test this before they touch m_server. On false they return their failure value at
    // once.
    bool Ready();   // Initialize() and the embedded link's test
    int SendValue(long id, const VARIANT& value, long index, int sync);
    int ReadList(long id, long index, VARIANT& list);
    // Turns a failed HRESULT into the _com_error that the callers' catch blocks give to
    // HandleCOMException, so it belongs inside such a try block.
    static void ThrowIfFailed(HRESULT hr);

    // CMap frees its own nodes but not the NotifyEntry objects its values point to. Whoever
    // removes a key must also delete the entry.
    CMap<long, long, NotifyEntry*, NotifyEntry*> m_notifyMap;
    CArray<CErrorTarget*, CErrorTarget*> m_errorTargets;
    // A map holds one target per key, where m_errorTargets can list many.
    CMap<long, long, CErrorTarget*, CErrorTarget*> m_exclusiveErrors;
    // The number that Advise hands out and that Unadvise needs back to end the same connection.
    DWORD m_adviseCookie = 0;
    // A raw COM pointer, null until there is a connection. Nothing releases it automatically.
    IISDBParams* m_server = nullptr;
    // Sent as the first argument of session-bound server calls; -1 is its value before a session
    // is assigned.
    long m_session = -1;
    BOOL m_allNotifications = FALSE;
    BOOL m_sessionOpen = FALSE;
    CString m_hostName;
};
