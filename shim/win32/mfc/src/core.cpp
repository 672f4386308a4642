// Run-time classes, CString, exceptions and CMemFile.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "base/errors.h"
#include "mfc/collections.h"
#include "mfc/exceptions.h"
#include "mfc/memfile.h"

// Supplies the run-time class links behind IsKindOf and creation by name, the byte-string class,
// the framework's exceptions and a file kept in memory. Type tests walk a chain of static class
// records by address, while lookup by name goes through a map that ClassEntry objects fill.
// CString keeps its text in s_, and its case rules come from one pair of byte-folding functions.
// File errors pass from a system code to a cause, then to a thrown object that builds its own
// message. CMemFile works on its own growing buffer or on one lent through Attach, and reserve
// decides which may grow.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// A class counts as derived from itself, because the walk starts at this record. Records are
// matched by address, not by name, so each class needs exactly one.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

namespace {

std::map<std::string, CRuntimeClass*>& creatable()
{
    // A function-local static is built on first use, so ClassEntry objects constructed during
    // static initialisation find the map ready whichever source file is initialised first.
    static std::map<std::string, CRuntimeClass*> m;
    return m;
}

}  // namespace

win32::mfc::ClassEntry::ClassEntry(CRuntimeClass* c)
{
    // A second class registered under the same name replaces the first.
    creatable()[c->m_lpszClassName] = c;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    auto it = creatable().find(lpszClassName ? lpszClassName : "");
    return it == creatable().end() ? nullptr : it->second;
}

char win32::mfc::foldByte(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // Capitals lie 32 below their small letters in both ranges, so 0xC9 becomes 0xE9. 0xD7 is the
    // multiplication sign in the middle of the accented capitals and must stay as it is.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char>(u + 32);
    // Code page 1252's own capitals: Š Œ Ž Ÿ.
    switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

namespace {

char upperByte(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    // The mirror of foldByte: 0xF7, the division sign, is left out, and so is 0xDF, the sharp s,
    // which has no capital in this code page.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 32);
    switch (u) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
    }
}

int sign(int v)
{
    // strcmp promises only the sign of its result, so comparisons are brought down to -1, 0 or 1.
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

int CString::Compare(LPCSTR s) const
{
    return sign(std::strcmp(s_.c_str(), s ? s : ""));
}

int CString::CompareNoCase(LPCSTR s) const
{
    // Bytes are compared unsigned so that accented letters sort after ASCII. Both sides are folded
    // to lower case: "abc" against "ABD" stops at 0x63 and 0x64 and gives -1.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    for (;; ++a, ++b) {
        auto x = static_cast<unsigned char>(win32::mfc::foldByte(static_cast<char>(*a)));
        auto y = static_cast<unsigned char>(win32::mfc::foldByte(static_cast<char>(*b)));
        // Equal zero bytes mean both strings ended together; if one ends sooner, its zero differs
        // from the other's byte and the shorter string sorts first.
        if (x != y || x == 0)
            return sign(static_cast<int>(x) - static_cast<int>(y));
    }
}

CString& CString::MakeUpper()
{
    for (auto& c : s_)
        c = upperByte(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& c : s_)
        c = win32::mfc::foldByte(c);
    return *this;
}

CString CString::Left(int n) const
{
    // Counts out of range are cut to fit instead of failing: a negative one gives an empty string,
    // one too large the whole text.
    n = std::clamp(n, 0, GetLength());
    return CString(s_.c_str(), n);
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(s_.c_str() + s_.size() - n, n);
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int n) const
{
    // The start is clamped first because the limit for n depends on it. On "abcdef", Mid(4, 5)
    // keeps first at 4, cuts n to 2 and returns "ef".
    first = std::clamp(first, 0, GetLength());
    n = std::clamp(n, 0, GetLength() - first);
    return CString(s_.c_str() + first, n);
}

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    size_t p = s_.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCSTR sub, int start) const
{
    // Unlike the search for a character, a start equal to the length is accepted, since an empty
    // substring can match there.
    if (sub == nullptr || start < 0 || start > GetLength())
        return -1;
    size_t p = s_.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    size_t p = s_.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    // strchr also finds the terminator of its list, so without the test for 0 a zero byte inside
    // the text would be trimmed as a blank.
    while (i < s_.size() && std::strchr(" \t\r\n", s_[i]) != nullptr && s_[i] != 0)
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!s_.empty() && std::strchr(" \t\r\n", s_.back()) != nullptr && s_.back() != 0)
        s_.pop_back();
    return *this;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText)
{
    // An empty search text would match at every position, so it is refused before the loop.
    if (oldText == nullptr || *oldText == 0)
        return 0;
    // Both texts are copied, so the arguments may point into this very string while it is being
    // changed.
    std::string from = oldText;
    std::string to = newText ? newText : "";
    int n = 0;
    // The search resumes after the inserted text, so a replacement containing the search text
    // ends: "a" to "aa" turns "aba" into "aabaa" and returns 2.
    for (size_t p = 0; (p = s_.find(from, p)) != std::string::npos; p += to.size(), ++n)
        s_.replace(p, from.size(), to);
    return n;
}

void CString::Format(LPCSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The measuring pass uses up ap, so the writing pass needs its own copy of the argument list.
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        s_.clear();
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    va_end(ap2);
    out.resize(static_cast<size_t>(n));
    // The result is assigned last, so an argument may point at this string's old text until
    // formatting is done.
    s_ = std::move(out);
}

LPSTR CString::GetBuffer(int minLength)
{
    // The string really becomes minLength long here, padded with zeros; ReleaseBuffer must follow
    // to set the true length.
    if (minLength > GetLength())
        s_.resize(static_cast<size_t>(minLength));
    return s_.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first zero byte: after GetBuffer(10) and
    // writing "abc", the length goes from 10 to 3.
    s_.resize(newLength < 0 ? std::strlen(s_.c_str()) : static_cast<size_t>(newLength));
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

BOOL CException::copyMessage(const CString& text, LPSTR out, UINT max) const
{
    if (out == nullptr || max == 0)
        return FALSE;
    // One byte is kept for the terminator, so a max of 5 turns "Out of memory." into "Out " and a
    // zero.
    UINT n = std::min<UINT>(static_cast<UINT>(text.GetLength()), max - 1);
    std::memcpy(out, static_cast<LPCSTR>(text), n);
    out[n] = 0;
    return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*) const
{
    if (lpszError != nullptr && nMaxError > 0)
        *lpszError = 0;
    return FALSE;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*) const
{
    return copyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*) const
{
    return copyMessage("A required resource was unavailable.", lpszError, nMaxError);
}

BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT*) const
{
    // Indexed by cause, so the order must match the values of the cause constants. Each text may
    // hold one %s at most, because only the file name is passed to it.
    static const char* const texts[] = {
        "No error occurred.",
        "An unspecified error occurred while accessing %s.",
        "%s was not found.",
        "%s contains an invalid path.",
        "%s could not be opened because there are too many open files.",
        "Access to %s was denied.",
        "An unsupported operation was attempted or the file is invalid: %s.",
        "%s could not be removed because it is the current directory.",
        "%s could not be created because the directory is full.",
        "Seek failed on %s.",
        "A hardware I/O error was reported while accessing %s.",
        "A sharing violation occurred while accessing %s.",
        "A locking violation occurred while accessing %s.",
        "Disk full while accessing %s.",
        "An attempt was made to access %s past its end.",
    };
    // A cause outside the table falls back to the generic text instead of reading past the array.
    int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : genericException;
    CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
    CString text;
    text.Format(texts[cause], static_cast<LPCSTR>(name));
    return copyMessage(text, lpszError, nMaxError);
}

int CFileException::OsErrorToException(LONG lOsError)
{
    switch (static_cast<DWORD>(lOsError)) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void AfxThrowMemoryException()
{
    // Exceptions are thrown as pointers to heap objects, so a handler catches a pointer and has to
    // dispose of the object.
    throw new CMemoryException;
}

void AfxThrowResourceException()
{
    throw new CResourceException;
}

void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    buf_.clear();
    ext_ = lpBuffer;
    extSize_ = lpBuffer ? nBufferSize : 0;
    // With no growth the lent buffer counts as existing content: 100 bytes give a file of length
    // 100. With a growth value the file starts empty and the 100 bytes are just room to write.
    size_ = nGrowBytes == 0 ? extSize_ : 0;
    pos_ = 0;
}

BYTE* CMemFile::Detach()
{
    // Only a lent buffer is handed back. The file's own storage is dropped, and the result is then
    // null.
    BYTE* b = ext_;
    ext_ = nullptr;
    extSize_ = size_ = pos_ = 0;
    buf_.clear();
    return b;
}

void CMemFile::reserve(ULONGLONG n)
{
    if (ext_ != nullptr) {
        // The caller's buffer cannot grow.
        if (n > extSize_)
            AfxThrowMemoryException();
        return;
    }
    if (n <= buf_.size())
        return;
    // Rounded up to whole growth blocks: with grow_ at 1024, a need of 1025 bytes gives 2 blocks,
    // or 2048 bytes.
    ULONGLONG blocks = (n + grow_ - 1) / grow_;
    try {
        buf_.resize(static_cast<size_t>(blocks * grow_));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Seek may leave the position beyond the end, and size_ - pos_ would then wrap round as an
    // unsigned value.
    if (pos_ >= size_)
        return 0;
    UINT n = static_cast<UINT>(std::min<ULONGLONG>(nCount, size_ - pos_));
    std::memcpy(lpBuf, data() + pos_, n);
    pos_ += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    // Room is secured before anything changes, so when this throws, position and length are as
    // before.
    reserve(pos_ + nCount);
    if (nCount > 0)
        std::memcpy(data() + pos_, lpBuf, nCount);
    pos_ += nCount;
    size_ = std::max(size_, pos_);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any origin other than begin and current counts from the end. A position past the end is
    // accepted; one before the start throws and leaves pos_ alone.
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? static_cast<LONGLONG>(pos_) : static_cast<LONGLONG>(size_);
    if (base + lOff < 0)
        AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(ERROR_NEGATIVE_SEEK));
    pos_ = static_cast<ULONGLONG>(base + lOff);
    return pos_;
}

void CMemFile::SetLength(ULONGLONG n)
{
    reserve(n);
    // The buffer may still hold bytes from before an earlier shortening, so the regained part is
    // cleared.
    if (n > size_)
        std::memset(data() + size_, 0, static_cast<size_t>(n - size_));
    size_ = n;
    pos_ = std::min(pos_, size_);
}
