// CMemFile: a file in memory that grows in blocks of nGrowBytes, or one on the
// caller's buffer, which never grows: a write past its end throws CMemoryException.
#pragma once

#include <vector>

#include "mfc/file.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024) : grow_(nGrowBytes == 0 ? 1024 : nGrowBytes) {}
    // On lpBuffer: with nGrowBytes 0 the file holds the whole buffer (length
    // nBufferSize), otherwise it starts empty.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0) { Attach(lpBuffer, nBufferSize, nGrowBytes); }
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Gives the caller's buffer back (null for a file of its own) and leaves the file empty.
    BYTE* Detach();

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // Throws CFileException(badSeek) before the start.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return size_; }
    ULONGLONG GetPosition() const override { return pos_; }
    void SetLength(ULONGLONG n);
    // The room held now: a multiple of the block size.
    SIZE_T GetBufferSize() const { return ext_ ? static_cast<SIZE_T>(extSize_) : buf_.size(); }
    void Close() override {}
    void Abort() override {}

private:
    void reserve(ULONGLONG n);
    BYTE* data() { return ext_ ? ext_ : buf_.data(); }
    UINT grow_ = 1024;
    std::vector<BYTE> buf_;
    BYTE* ext_ = nullptr;   // the caller's buffer
    ULONGLONG extSize_ = 0;
    ULONGLONG size_ = 0;
    ULONGLONG pos_ = 0;
};
