// CString: code page 1252 bytes; comparisons without case fold the 1252 letters.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "kernel/resource.h"  // LoadString is LoadStringA here as in every caller
#include "mfc/object.h"

// Wraps a std::string of bytes and converts freely from and to LPCSTR, while CStringArray keeps a
// vector of such strings. A null pointer given to the inline constructors, assignment, appending
// or equality counts as the empty string. Indexes go straight to the containers without a range
// check, so callers must keep them valid.
class CString {
public:
    CString() = default;
    CString(LPCSTR s) : s_(s ? s : "") {}
    // Copies exactly n bytes, zero bytes included, so s must have n readable ones.
    CString(LPCSTR s, int n) : s_(s ? std::string(s, n) : std::string()) {}
    // A count of zero or less gives an empty string; ('x', 3) gives "xxx".
    CString(char c, int n = 1) : s_(n > 0 ? n : 0, c) {}
    CString(const CString&) = default;
    CString& operator=(const CString&) = default;
    CString& operator=(LPCSTR s)
    {
        s_ = s ? s : "";
        return *this;
    }

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // The pointer belongs to this string and may dangle once the string is changed or destroyed.
    operator LPCSTR() const { return s_.c_str(); }
    // An index equal to the length reads the terminating zero; SetAt must stay below the length.
    char GetAt(int i) const { return s_[static_cast<size_t>(i)]; }
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c) { s_[static_cast<size_t>(i)] = c; }

    CString& operator+=(const CString& o)
    {
        s_ += o.s_;
        return *this;
    }
    CString& operator+=(LPCSTR o)
    {
        s_ += o ? o : "";
        return *this;
    }
    CString& operator+=(char c)
    {
        s_ += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, LPCSTR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(LPCSTR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    // Without this overload, comparing with a literal would be ambiguous: the literal could become
    // a CString, or the string an LPCSTR for a pointer comparison.
    friend bool operator==(const CString& a, LPCSTR b) { return a.s_ == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
    // Bytes compare as unsigned, so 0xE9 sorts after 'z' (0x7A).
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

    // Byte order, as strcmp; CompareNoCase folds the letters of code page 1252.
    int Compare(LPCSTR s) const;
    int CompareNoCase(LPCSTR s) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    int Find(char c, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char c) const;
    CString& TrimLeft();
    CString& TrimRight();
    int Replace(LPCSTR oldText, LPCSTR newText);
    // printf formats; the bytes of the arguments pass unchanged.
    void Format(LPCSTR fmt, ...);
    // The string along the resource chain (mfc/resource.h); FALSE, the string as it
    // was, when no module has it.
    BOOL LoadString(UINT nID);
    // The caller writes through the pointer, then calls ReleaseBuffer before using the string
    // otherwise.
    LPSTR GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    LPCSTR GetString() const { return s_.c_str(); }

private:
    std::string s_;
};

class CStringArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(v_.size()); }
    int GetCount() const { return GetSize(); }
    // Gives -1 for an empty array, so a loop up to and including it runs zero times.
    int GetUpperBound() const { return GetSize() - 1; }
    // Growing adds empty strings at the end; shrinking drops the last ones.
    void SetSize(int n) { v_.resize(static_cast<size_t>(n)); }
    int Add(LPCSTR s)
    {
        v_.emplace_back(s);
        return GetSize() - 1;
    }
    const CString& GetAt(int i) const { return v_[static_cast<size_t>(i)]; }
    void SetAt(int i, LPCSTR s) { v_[static_cast<size_t>(i)] = s; }
    // Adding, inserting or removing elements can invalidate the reference.
    CString& ElementAt(int i) { return v_[static_cast<size_t>(i)]; }
    CString& operator[](int i) { return ElementAt(i); }
    const CString& operator[](int i) const { return GetAt(i); }
    // Needs i + n within the size: RemoveAt(1, 2) on a, b, c, d leaves a, d.
    void RemoveAt(int i, int n = 1) { v_.erase(v_.begin() + i, v_.begin() + i + n); }
    // An index equal to the size appends.
    void InsertAt(int i, LPCSTR s) { v_.insert(v_.begin() + i, CString(s)); }
    void RemoveAll() { v_.clear(); }

private:
    std::vector<CString> v_;
};

namespace win32::mfc {
// Code page 1252 case folding of one byte.
char foldByte(char c);
}  // namespace win32::mfc
