// CMPKParam: a parameter object bound to a multipurpose knob (id 1 upper, 2
// lower) rather than to a setting. It follows the knob's assignment: its name and
// type are those of the assigned setting, and what is written to it goes to the
// knob's write pair in that setting's value type.
#pragma once

#include "param_base.h"

class CMPKParam : public CParamBase {
public:
    CMPKParam() = default;
    CMPKParam(const CMPKParam& other);
    ~CMPKParam() override = default;
    using CParamBase::SetValue;

    void UpdateRedirection(long chgdFields, long id, long index, CComPtr<IChgNotifyData> data) override;
    // The element index is not used: the knob's write index is.
    int SetValue(const CString& text, long index) override;
    int SetValue(const VARIANT& value, long index);

    int ConnectTop(const CString& host);
    int ConnectBottom(const CString& host);
    // Without a connection the outputs are left as they were.
    void GetRedirection(long& writeId, long& writeIndex, long& readId, long& readIndex);
    // Reads the knob's pairs again and takes name and type from the read or else the write id.
    void UpdateInfo();

protected:
    long m_readId = 0;
    long m_writeId = 0;
    long m_readIndex = -1;
    long m_writeIndex = -1;

private:
    int Send(long type, const CString& text, double number);
};
