/*
 * Keeps the latest 256 reports under one mutex: Error drops the oldest when full, and Records
 * returns a copy, so callers read it without holding the lock.
 */
#include "ErrorTarget.h"

namespace {
// Enough for a session's reports; the oldest go first.
constexpr size_t kKept = 256;
}

void CInstrumentErrorTarget::Error(long code, long type, long paramId, long index, const CString&, long,
                                   const CString& message)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_records.size() == kKept)
        m_records.erase(m_records.begin());
    m_records.push_back({code, type, paramId, index, message});
}

std::vector<InstrumentErrorRecord> CInstrumentErrorTarget::Records() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records;
}
