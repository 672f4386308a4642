// What the view's menu commands share: parameter writes, reads and toggles
// through the front panel's bound objects, objects made for one command, and the
// tables of commands that only open a window, write one value or toggle one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/types.h"
#include "mfc/string.h"

class CParamBase;

namespace viewcmd {

// An object of its own for one command: made for the local instrument, then
// disconnected and deleted. One that does not connect reads as false.
class Transient {
public:
    explicit Transient(const char* name);
    ~Transient();
    Transient(const Transient&) = delete;
    Transient& operator=(const Transient&) = delete;
    explicit operator bool() const { return m_param != nullptr; }
    CParamBase* operator->() const { return m_param; }

private:
    CParamBase* m_param = nullptr;
};

// The front panel's bound object of that name, else a transient one for this use.
class Param {
public:
    explicit Param(const char* name);
    explicit operator bool() const { return get() != nullptr; }
    CParamBase* operator->() const { return get(); }

private:
    CParamBase* get() const;
    CParamBase* m_bound = nullptr;
    std::unique_ptr<Transient> m_own;
};

// Through Param; false when it does not answer. index -1 is the current element.
bool Write(const char* name, long value, long index = -1);
bool WriteText(const char* name, const CString& text, long index);
bool Read(const char* name, long& value, long index = -1);

struct OpenRow {
    UINT id;
    UINT opens;
};
struct WriteRow {
    UINT id;
    const char* name;
    long index;
    long value;
};
// The parameter reads a: it becomes b; otherwise a.
struct ToggleRow {
    UINT id;
    const char* name;
    long a;
    long b;
};
// A write that then opens the command's own window.
struct WriteOpenRow {
    UINT id;
    const char* name;
    long value;
};

template <typename Row>
const Row* Find(std::span<const Row> rows, UINT id)
{
    for (const Row& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

void Toggle(const ToggleRow& row);

}  // namespace viewcmd
