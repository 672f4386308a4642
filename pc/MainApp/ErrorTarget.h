// The instrument's error reports for the main program. Until the error display
// exists the reports are only recorded, in arrival order.
#pragma once

#include <mutex>
#include <vector>

#include "listeners.h"

struct InstrumentErrorRecord {
    long code;
    long type;
    long paramId;
    long index;
    CString message;
};

class CInstrumentErrorTarget : public CErrorTarget {
public:
    void Error(long code, long type, long paramId, long index, const CString& confirmer, long confirmerIndex,
               const CString& message) override;
    std::vector<InstrumentErrorRecord> Records() const;

private:
    mutable std::mutex m_lock;
    std::vector<InstrumentErrorRecord> m_records;
};
