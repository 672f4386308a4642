// The AVI file interface of Video for Windows, for writing: one video stream of
// uncompressed frames into a standard RIFF AVI file with its index. Frames are
// placed by position; positions skipped are kept as empty frames, so the movie
// keeps its time, and a second write at a position replaces that frame.
#pragma once

#include "base/types.h"
#include "base/geometry.h"
#include "com/guid.h"

#define mmioFOURCC(a, b, c, d)                                                                               \
    (static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8)             \
     | (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24))
#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_CREATE 0x1000

#define AVIIF_KEYFRAME 0x00000010
#define ICMF_CHOOSE_KEYFRAME 0x0001
#define ICMF_CHOOSE_DATARATE 0x0002
#define ICMF_CHOOSE_PREVIEW 0x0004

#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED static_cast<HRESULT>(0x80044065)
#define AVIERR_BADFORMAT static_cast<HRESULT>(0x80044066)
#define AVIERR_MEMORY static_cast<HRESULT>(0x80044067)
#define AVIERR_BADPARAM static_cast<HRESULT>(0x8004406A)
#define AVIERR_FILEWRITE static_cast<HRESULT>(0x8004406D)
#define AVIERR_FILEOPEN static_cast<HRESULT>(0x8004406E)
#define AVIERR_BADHANDLE static_cast<HRESULT>(0x80044072)

struct AVISTREAMINFOA {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;
    DWORD dwRate;  // dwRate / dwScale samples a second
    DWORD dwStart;
    DWORD dwLength;
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    RECT rcFrame;
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    CHAR szName[64];
};
using AVISTREAMINFO = AVISTREAMINFOA;
using LPAVISTREAMINFOA = AVISTREAMINFOA*;

struct AVICOMPRESSOPTIONS {
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwKeyFrameEvery;
    DWORD dwQuality;
    DWORD dwBytesPerSecond;
    DWORD dwFlags;
    LPVOID lpFormat;
    DWORD cbFormat;
    LPVOID lpParms;
    DWORD cbParms;
    DWORD dwInterleaveEvery;
};
using LPAVICOMPRESSOPTIONS = AVICOMPRESSOPTIONS*;

struct IAVIFile;
struct IAVIStream;
using PAVIFILE = IAVIFile*;
using PAVISTREAM = IAVIStream*;

// 1.10 in the high word.
DWORD VideoForWindowsVersion();
void AVIFileInit();
void AVIFileExit();
// The name is a Windows path (the drive map); OF_WRITE | OF_CREATE makes the file anew.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, LPCLSID handler);
// One video stream per file.
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info);
// The save-options dialog: the one compressor "Full Frames (Uncompressed)". TRUE on
// OK with the options filled in; FALSE on Cancel.
BOOL AVISaveOptions(HWND owner, UINT flags, int streams, PAVISTREAM* stream, LPAVICOMPRESSOPTIONS* options);
// Full frames only: the compressed stream writes the source's frames as they are.
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options,
                                LPCLSID handler);
// The frame format: a BITMAPINFOHEADER and its colour table, before the first write.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG formatSize);
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten);
// The file is complete when its last stream and the file itself are released.
ULONG AVIStreamRelease(PAVISTREAM stream);
ULONG AVIFileRelease(PAVIFILE file);

#define AVIFileOpen AVIFileOpenA
#define AVIFileCreateStream AVIFileCreateStreamA
