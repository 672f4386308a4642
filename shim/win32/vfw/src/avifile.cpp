// Writing AVI files. The movie data ("movi") goes to the file as frames arrive, the
// headers are written with the first frame and again, with the final counts, at
// the end, followed by the index ("idx1"). The chunks stay in time order: a frame
// written again at the last position is written over, an earlier one in place.
#include "vfw/vfw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/file.h"
#include "kernel/handle.h"

// Writes one stream of uncompressed frames into a RIFF AVI file. IAVIFile holds the open handle,
// the frame format and the index built in memory, while IAVIStream is a counted handle that leads
// to it, directly or through a source stream. The format must be set before the first
// AVIStreamWrite, which writes provisional headers and then appends chunks at moviEnd. Each stream
// made on a file holds a reference to it, so the last release, in whichever order the caller lets
// go, rewrites the headers with the final counts and appends the index. A failed write sets a flag
// that stops later writes and leaves the headers unfinished.
struct IAVIStream;

struct IAVIFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    ULONG refs = 1;
    bool failed = false;
    // Not counted, since the stream holds the reference on the file; AVIStreamRelease clears it.
    IAVIStream* stream = nullptr;  // the one video stream
    AVISTREAMINFOA info{};
    std::vector<BYTE> format;  // BITMAPINFOHEADER and colour table
    struct Entry {
        DWORD offset = 0;  // of the chunk's header, from the "movi" tag
        DWORD size = 0;
        DWORD flags = 0;
    };
    std::vector<Entry> index;
    // 0 means that no frame has been written yet; afterwards it must stay the same, as the chunks
    // lie directly behind the headers.
    DWORD headerSize = 0;  // bytes before the "movi" tag
    DWORD moviEnd = 0;     // from the "movi" tag: where the next chunk goes
    DWORD largest = 0;

    void addRef() { ++refs; }
    ULONG release();
    bool writeAt(DWORD at, const void* p, DWORD n);
    bool writeHeaders(bool final);
    bool finish();
};

struct IAVIStream {
    IAVIFile* owner = nullptr;
    IAVIStream* source = nullptr;  // a compressed stream writes through its source
    ULONG refs = 1;
};

namespace {

// RIFF numbers are little-endian whatever the host: 56 becomes the bytes 38 00 00 00 in
// hexadecimal.
void put32(std::vector<BYTE>& b, DWORD v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<BYTE>(v >> (8 * k)));
}
void put16(std::vector<BYTE>& b, WORD v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
void fourcc(std::vector<BYTE>& b, const char* c)
{
    b.insert(b.end(), c, c + 4);
}


// Follows the sources down to the stream that has an owner. A null stream gives null, which
// callers turn into AVIERR_BADPARAM.
IAVIFile* fileOf(PAVISTREAM s)
{
    while (s != nullptr && s->source != nullptr)
        s = s->source;
    return s ? s->owner : nullptr;
}

int initCount = 0;

}  // namespace

bool IAVIFile::writeAt(DWORD at, const void* p, DWORD n)
{
    if (SetFilePointer(file, static_cast<LONG>(at), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD done = 0;
    // Nothing to write counts as success, so an empty frame may come with a null buffer; a short
    // write counts as failure.
    return n == 0 || (WriteFile(file, p, n, &done, nullptr) && done == n);
}

// RIFF "AVI " > LIST "hdrl" (avih, LIST "strl" (strh, strf)) > LIST "movi" ...
bool IAVIFile::writeHeaders(bool final)
{
    DWORD frames = static_cast<DWORD>(index.size());
    LONG w = info.rcFrame.right - info.rcFrame.left;
    LONG h = info.rcFrame.bottom - info.rcFrame.top;
    // Width and height come from the BITMAPINFOHEADER, at bytes 4 and 8, in preference to rcFrame.
    // A negative height marks a top-down bitmap, and the headers take its magnitude.
    if (format.size() >= 12) {
        std::memcpy(&w, format.data() + 4, 4);
        std::memcpy(&h, format.data() + 8, 4);
        if (h < 0)
            h = -h;
    }
    // Zero would divide by zero in the avih fields below. With scale 1 and rate 10 a frame lasts
    // 1000000 * 1 / 10 = 100000 microseconds.
    DWORD scale = info.dwScale ? info.dwScale : 1;
    DWORD rate = info.dwRate ? info.dwRate : 1;
    std::vector<BYTE> strf = format;
    // RIFF chunks start on even offsets. The pad byte counts in the enclosing lists but not in the
    // strf size, which stays format.size().
    if (strf.size() % 2)
        strf.push_back(0);

    std::vector<BYTE> strl;
    fourcc(strl, "strh");
    put32(strl, 56);
    put32(strl, info.fccType);
    put32(strl, info.fccHandler ? info.fccHandler : mmioFOURCC('D', 'I', 'B', ' '));
    put32(strl, info.dwFlags);
    put16(strl, info.wPriority);
    put16(strl, info.wLanguage);
    put32(strl, info.dwInitialFrames);
    put32(strl, scale);
    put32(strl, rate);
    put32(strl, info.dwStart);
    put32(strl, frames);
    put32(strl, largest ? largest : info.dwSuggestedBufferSize);
    put32(strl, info.dwQuality ? info.dwQuality : 0xFFFFFFFFu);
    put32(strl, 0);  // one frame per chunk
    put16(strl, 0);
    put16(strl, 0);
    put16(strl, static_cast<WORD>(w));
    put16(strl, static_cast<WORD>(h));
    fourcc(strl, "strf");
    put32(strl, static_cast<DWORD>(format.size()));
    strl.insert(strl.end(), strf.begin(), strf.end());

    std::vector<BYTE> hdrl;
    fourcc(hdrl, "avih");
    put32(hdrl, 56);
    put32(hdrl, static_cast<DWORD>(1000000ull * scale / rate));
    put32(hdrl, static_cast<DWORD>(static_cast<unsigned long long>(largest) * rate / scale));
    put32(hdrl, 0);
    put32(hdrl, 0x10);  // AVIF_HASINDEX
    put32(hdrl, frames);
    put32(hdrl, 0);
    put32(hdrl, 1);
    put32(hdrl, largest ? largest : info.dwSuggestedBufferSize);
    put32(hdrl, static_cast<DWORD>(w));
    put32(hdrl, static_cast<DWORD>(h));
    for (int k = 0; k < 4; ++k)
        put32(hdrl, 0);
    fourcc(hdrl, "LIST");
    put32(hdrl, static_cast<DWORD>(4 + strl.size()));
    fourcc(hdrl, "strl");
    hdrl.insert(hdrl.end(), strl.begin(), strl.end());

    std::vector<BYTE> head;
    fourcc(head, "RIFF");
    DWORD idxSize = final ? 8 + 16 * frames : 0;
    put32(head, 0);  // set below
    fourcc(head, "AVI ");
    fourcc(head, "LIST");
    put32(head, static_cast<DWORD>(4 + hdrl.size()));
    fourcc(head, "hdrl");
    head.insert(head.end(), hdrl.begin(), hdrl.end());
    fourcc(head, "LIST");
    put32(head, moviEnd);  // "movi" and its chunks
    // The RIFF size leaves out its own 8-byte header. With a 1064-byte format the headers take
    // 1244 bytes; one frame of 3072 bytes makes moviEnd 4 + 8 + 3072 = 3084 and the index 24, so
    // the size is 1244 + 3084 + 24 - 8 = 4344.
    DWORD size = static_cast<DWORD>(head.size()) + moviEnd + idxSize - 8;
    std::memcpy(head.data() + 4, &size, 4);
    if (headerSize != 0 && headerSize != head.size())
        return false;  // the format changed its size after the first frame
    headerSize = static_cast<DWORD>(head.size());
    if (!writeAt(0, head.data(), static_cast<DWORD>(head.size())))
        return false;
    // The first pass ends with the list's tag, and the chunks follow it. moviEnd is still 0 then,
    // so the sizes just written are placeholders until the final pass.
    if (!final)
        return writeAt(headerSize, "movi", 4);
    std::vector<BYTE> idx;
    fourcc(idx, "idx1");
    put32(idx, 16 * frames);
    for (const Entry& e : index) {
        fourcc(idx, "00db");
        put32(idx, e.flags);
        put32(idx, e.offset);
        put32(idx, e.size);
    }
    return writeAt(headerSize + moviEnd, idx.data(), static_cast<DWORD>(idx.size()));
}

bool IAVIFile::finish()
{
    bool ok = !failed;
    // Without a single frame no headers are written and the file stays empty. The handle is closed
    // in every case.
    if (ok && headerSize != 0)
        ok = writeHeaders(true);
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return ok;
}

ULONG IAVIFile::release()
{
    ULONG left = --refs;
    if (left == 0) {
        finish();
        delete this;
    }
    return left;
}

DWORD VideoForWindowsVersion()
{
    return 0x010A0000;
}

void AVIFileInit()
{
    ++initCount;
}

void AVIFileExit()
{
    if (initCount > 0)
        --initCount;
}

HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, LPCLSID)
{
    if (file == nullptr || name == nullptr)
        return AVIERR_BADPARAM;
    *file = nullptr;
    if ((mode & OF_WRITE) == 0 || (mode & OF_CREATE) == 0)
        return AVIERR_UNSUPPORTED;  // only new movies are written here
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return AVIERR_FILEOPEN;
    auto* f = new IAVIFile;
    f->file = h;
    *file = f;
    return AVIERR_OK;
}

HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info)
{
    if (file == nullptr || stream == nullptr || info == nullptr)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    // The output pointer is already null here, so a refusal leaves the caller no stale stream.
    if (file->stream != nullptr || info->fccType != streamtypeVIDEO)
        return AVIERR_UNSUPPORTED;
    file->info = *info;
    auto* s = new IAVIStream;
    s->owner = file;
    file->addRef();
    file->stream = s;
    *stream = s;
    return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options, LPCLSID)
{
    if (compressed == nullptr || source == nullptr || options == nullptr)
        return AVIERR_BADPARAM;
    *compressed = nullptr;
    if (options->fccHandler != 0 && options->fccHandler != mmioFOURCC('D', 'I', 'B', ' '))
        return AVIERR_UNSUPPORTED;
    auto* s = new IAVIStream;
    // owner stays null: the new stream reaches the file through its source and keeps that source
    // alive with a reference.
    s->source = source;
    ++source->refs;
    *compressed = s;
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG, LPVOID format, LONG formatSize)
{
    IAVIFile* f = fileOf(stream);
    if (f == nullptr || format == nullptr || formatSize < 40)
        return AVIERR_BADPARAM;
    std::vector<BYTE> fmt(static_cast<BYTE*>(format), static_cast<BYTE*>(format) + formatSize);
    // After the first frame a format of the same size may still replace the old one, for example
    // with other palette colours, and the final headers carry it. Another size would move the
    // chunks already written.
    if (f->headerSize != 0 && fmt.size() != f->format.size())
        return AVIERR_UNSUPPORTED;
    f->format = std::move(fmt);
    return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten)
{
    // Cleared before any check, so each error return reports nothing written.
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    IAVIFile* f = fileOf(stream);
    if (f == nullptr || start < 0 || samples != 1 || bufferSize < 0 || (buffer == nullptr && bufferSize > 0))
        return AVIERR_BADPARAM;
    if (f->failed)
        return AVIERR_FILEWRITE;
    if (f->format.empty())
        return AVIERR_BADFORMAT;
    if (f->headerSize == 0) {
        if (!f->writeHeaders(false)) {
            f->failed = true;
            return AVIERR_FILEWRITE;
        }
        // Chunk offsets count from the "movi" tag, whose 4 bytes come first. No chunk can
        // therefore have offset 0, which leaves 0 free as the failure value of the lambda below.
        f->moviEnd = 4;
    }
    // Appends one chunk and returns its offset. A 3-byte frame takes 8 + 3 + 1 = 12 bytes with its
    // pad, so moviEnd goes from 4 to 16, while the size field says 3.
    auto chunk = [&](const char* id, const void* data, DWORD size) {
        std::vector<BYTE> b;
        fourcc(b, id);
        put32(b, size);
        if (size > 0)
            b.insert(b.end(), static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
        if (b.size() % 2)
            b.push_back(0);
        DWORD at = f->moviEnd;
        if (!f->writeAt(f->headerSize + at, b.data(), static_cast<DWORD>(b.size())))
            return DWORD{0};
        f->moviEnd += static_cast<DWORD>(b.size());
        return at;
    };
    // Positions skipped so far are empty frames, so the time is kept.
    while (f->index.size() < static_cast<size_t>(start)) {
        // With two frames present and start 5, positions 2, 3 and 4 get empty chunks of 8 bytes;
        // the new frame is then appended as position 5.
        DWORD at = chunk("00db", nullptr, 0);
        if (at == 0) {
            f->failed = true;
            return AVIERR_FILEWRITE;
        }
        f->index.push_back(IAVIFile::Entry{at, 0, 0});
    }
    DWORD size = static_cast<DWORD>(bufferSize);
    DWORD keyFlag = (flags & AVIIF_KEYFRAME) ? DWORD{AVIIF_KEYFRAME} : 0;
    if (static_cast<size_t>(start) + 1 == f->index.size()) {
        // A second frame at the last position takes the first one's place: the chunks
        // stay in time order, as readers expect of the index.
        f->moviEnd = f->index.back().offset;
        // With the last entry gone, index.size() equals start again and the append below handles
        // the replacement like a new frame, whatever its size.
        f->index.pop_back();
    } else if (static_cast<size_t>(start) < f->index.size()) {
        // An earlier frame is replaced in place, which needs the same size.
        IAVIFile::Entry& old = f->index[static_cast<size_t>(start)];
        // A refusal changes nothing in the file and does not set failed, so writing can go on. A
        // skipped position has size 0 and takes just an empty frame here.
        if (old.size != size)
            return AVIERR_UNSUPPORTED;
        // The 8 bytes passed over are the chunk's id and size, which remain valid because the size
        // is equal.
        if (!f->writeAt(f->headerSize + old.offset + 8, buffer, size)) {
            f->failed = true;
            return AVIERR_FILEWRITE;
        }
        old.flags = keyFlag;
        if (samplesWritten)
            *samplesWritten = 1;
        if (bytesWritten)
            *bytesWritten = bufferSize;
        return AVIERR_OK;
    }
    DWORD at = chunk("00db", buffer, size);
    if (at == 0) {
        f->failed = true;
        return AVIERR_FILEWRITE;
    }
    f->index.push_back(IAVIFile::Entry{at, size, keyFlag});
    // Keeps the maximum of all frames appended, even if a smaller one later replaces the largest.
    f->largest = std::max(f->largest, size);
    if (samplesWritten)
        *samplesWritten = 1;
    if (bytesWritten)
        *bytesWritten = bufferSize;
    return AVIERR_OK;
}

ULONG AVIStreamRelease(PAVISTREAM stream)
{
    if (stream == nullptr)
        return 0;
    ULONG left = --stream->refs;
    if (left == 0) {
        if (stream->source != nullptr)
            AVIStreamRelease(stream->source);
        if (stream->owner != nullptr) {
            // Cleared before the file is released, since that call may delete the owner.
            stream->owner->stream = nullptr;
            stream->owner->release();
        }
        delete stream;
    }
    return left;
}

ULONG AVIFileRelease(PAVIFILE file)
{
    return file ? file->release() : 0;
}
