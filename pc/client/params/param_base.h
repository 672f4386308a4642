// CParamBase: a parameter object's binding to one identifier on one host, its
// access rights, change filter and listeners. Every read and write goes to the
// host's connection; the typed subclasses add caches.
#pragma once

#include "atl/atlbase.h"
#include "listeners.h"
#include "mfc/collections.h"
#include "mfc/object.h"
#include "mfc/olevariant.h"
#include "mfc/string.h"
#include "ostrivel.h"

class CScopeServer;

using tagINCREMENT_TYPES = ISDBINCREMENT_TYPE;

class CParamBase : public CObject {
public:
    CParamBase() = default;
    // Copies the binding and the listener pointers; the host name starts empty and the copy is not registered.
    CParamBase(const CParamBase& other);
    CParamBase& operator=(const CParamBase&) = delete;
    ~CParamBase() override;

    // Virtual slots, in their order.
    virtual long GetAccess() { return m_access; }
    virtual void UpdateRedirection(long chgdFields, long id, long index, CComPtr<IChgNotifyData> data);
    virtual CString GetShortLabel(long index);
    virtual CString GetLongLabel(long index);
    virtual int GetListIndexCount(long index);
    virtual int IsConnected();
    virtual int AddUpdateTarget(CParamUpdateTarget* target);
    virtual int IsList() { return 0; }
    virtual int IsTypeLegal(long /*type*/) { return 1; }
    virtual int RemoveUpdateTarget(CParamUpdateTarget* target);
    virtual int GetIndexCount() { return m_indexCount > 0 ? m_indexCount : -1; }
    virtual int GetListIndex(long index);
    virtual int SyncGetListIndex(long index);
    virtual long GetType(long /*index*/ = -1) { return m_type; }
    virtual long GetID(long /*index*/ = -1) { return m_id; }
    virtual CString GetUnits(long index);
    virtual long GetCurrentIndex() { return m_currentIndex; }
    virtual int Connect(const CString& name, const CString& host, int cache, long access);
    virtual int Connect(long id, const CString& host, int cache, long access);
    virtual int Decrement(long index, long amount, tagINCREMENT_TYPES incType);
    // Unregisters and drops the connection; id, type, name and caches stay.
    virtual int Disconnect();
    virtual int GetShortStringList(CStringArray& list, long index);
    virtual int GetList(CArray<short, short>& list, long index);
    virtual int GetList(CArray<long, long>& list, long index);
    virtual int GetList(CArray<float, float>& list, long index);
    virtual int GetList(CArray<double, double>& list, long index);
    virtual int GetList(CStringArray& list, long index);
    virtual int GetMinMaxRes(long index, CString& minimum, CString& maximum, CString& resolution);
    virtual int GetMinMaxRes(long index, VARIANT& minimum, VARIANT& maximum, VARIANT& resolution);
    virtual int GetValue(CString& value, long index, long digits);
    virtual int GetValue(short& value, long index);
    virtual int GetValue(long long& value, long index);
    virtual int GetValue(long& value, long index);
    virtual int GetValue(float& value, long index);
    virtual int GetValue(double& value, long index);
    virtual int GetShortStringValue(CString& value, long index, long digits);
    virtual int GetReadoutString(CString& text, long index, long digits, long unitsLength);
    virtual int SyncGetValue(CString& value, long index, long digits);
    virtual int SyncGetValue(short& value, long index);
    virtual int SyncGetValue(long& value, long index);
    virtual int SyncGetValue(float& value, long index);
    virtual int SyncGetValue(double& value, long index);
    virtual int Increment(long index, long amount, tagINCREMENT_TYPES incType);
    virtual int SetListIndex(long index, long position);
    virtual int SyncSetListIndex(long index, long position);
    virtual int SetValue(long long value, long index);
    virtual int SetValue(long value, long index);
    virtual int SetValue(short value, long index);
    virtual int SetValue(float value, long index);
    virtual int SetValue(const CString& value, long index);
    virtual int SetValue(double value, long index);
    virtual int SyncSetValue(long long value, long index);
    virtual int SyncSetValue(long value, long index);
    virtual int SyncSetValue(short value, long index);
    virtual int SyncSetValue(float value, long index);
    virtual int SyncSetValue(const CString& value, long index);
    virtual int SyncSetValue(double value, long index);
    virtual unsigned long GetFilter(long /*index*/ = -1) { return m_filter; }
    // A change of the bound id whose mask passes the filter: the field handlers, then the listeners.
    virtual void Notify(long chgdFields, long id, long index, CComPtr<IChgNotifyData> data);
    virtual void SetFilter(unsigned long filter) { m_filter = filter; }
    virtual void SetID(long id) { m_id = id; }
    virtual void SetIndexCount(int count);
    virtual int GetListGrayMask(long index, long mask[6]);
    virtual void UpdateGrayMask(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateEnumMask(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateListIndex(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateMinMaxRes(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateResRangeStartEnd(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateString(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateUnits(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateValRangeStartEnd(long index, CComPtr<IChgNotifyData> data);
    virtual void UpdateValue(long index, CComPtr<IChgNotifyData> data);

    // Non-virtual members.
    int ValidIndex(long index) const;
    void SetCurrentIndex(long index) { m_currentIndex = index; }
    void SetHostName(const CString& host) { m_hostName = host; }
    CString GetHostName() const { return m_hostName; }
    CScopeServer* ScopeServerPtr() const { return m_server; }
    CString GetName() const { return m_name; }
    int GetValue(VARIANT& value, long index);
    int GetValue(COleVariant& value, long index);
    int SetValue(const VARIANT& value, long index);
    int GetEnumIconID(long enumId, long& icon);
    CString GetEnumString(long enumId);

    CParamBase& operator=(const CString& value);
    CParamBase& operator=(short value);
    CParamBase& operator=(long value);
    CParamBase& operator=(long long value);
    CParamBase& operator=(float value);
    CParamBase& operator=(double value);

protected:
    bool Bound() const { return m_server != nullptr && m_id != 0; }
    bool CanRead() { return (GetAccess() & 1) != 0 && Bound(); }
    bool CanWrite() { return (GetAccess() & 2) != 0 && Bound(); }
    // Ids 1 and 2 are the knobs: their write pair (write) or read pair replaces id and index.
    bool Redirect(long& id, long& index, bool write);

    CArray<CParamUpdateTarget*, CParamUpdateTarget*> m_updateTargets;
    CString m_name;
    int m_indexCount = 0;
    int m_type = 0;
    long m_id = 0;
    long m_currentIndex = -1;
    unsigned long m_filter = 0xFFFFFFFFu;
    long m_access = 3;
    CScopeServer* m_server = nullptr;
    CString m_hostName;
};
