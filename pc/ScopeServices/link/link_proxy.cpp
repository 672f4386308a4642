#include "link_proxy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "base/text.h"
#include "busy_dialog.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "link_chunks.h"
#include "mfc/exceptions.h"
#include "mfc/memfile.h"
#include "registry/registry.h"
#include "user/message.h"

using linkchunk::tag;

namespace {

// Request and message kinds.
constexpr uint32_t kSet = tag('s', 'e', 't', 0);
constexpr uint32_t kGall = tag('g', 'a', 'l', 'l');
constexpr uint32_t kBatb = tag('b', 'a', 't', 'b');
constexpr uint32_t kBata = tag('b', 'a', 't', 'a');
constexpr uint32_t kBatc = tag('b', 'a', 't', 'c');
constexpr uint32_t kGobj = tag('g', 'o', 'b', 'j');
constexpr uint32_t kSobj = tag('s', 'o', 'b', 'j');
constexpr uint32_t kAsel = tag('a', 's', 'e', 'l');
constexpr uint32_t kRobj = tag('r', 'o', 'b', 'j');
constexpr uint32_t kStdn = tag('s', 't', 'd', 'n');
constexpr uint32_t kPwra = tag('p', 'w', 'r', 'a');
constexpr uint32_t kPwre = tag('p', 'w', 'r', 'e');
constexpr uint32_t kEevt = tag('e', 'e', 'v', 't');
constexpr uint32_t kPing = tag('p', 'i', 'n', 'g');
constexpr uint32_t kSync = tag('s', 'y', 'n', 'c');
constexpr uint32_t kXchg = tag('x', 'c', 'h', 'g');
constexpr uint32_t kXnot = tag('x', 'n', 'o', 't');

constexpr UINT kHeaderBytes = 8;

// The sets of these parameters (waveform save and recall) may take as long as the
// medium needs: they wait without end and show no box.
constexpr uint32_t kWaitWithoutEnd[] = {0xE64068, 0xE68070, 0xEB0070, 0xFF0070, 0xFF40F0};

// 'pwre' has been seen since the link was (re)opened; one link per process.
std::atomic<BOOL> powerUpSeen{FALSE};

uint32_t be32(const BYTE* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

bool knownKind(uint32_t kind)
{
    switch (kind) {
    case kEevt: case kPing: case kPwre: case linkchunk::kRet: case linkchunk::kRetv: case kSync: case kXchg: case kXnot: return true;
    default: return false;
    }
}

// Where an unknown kind's search for the next message may stop.
bool resumeKind(uint32_t kind)
{
    return kind == kEevt || kind == kPwre || kind == linkchunk::kRet || kind == linkchunk::kRetv || kind == kXchg || kind == kXnot;
}

// ---- writing a request (a write past the request buffer throws CMemoryException) ----

void put32(CMemFile& f, uint32_t v)
{
    const BYTE b[4] = {static_cast<BYTE>(v >> 24), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8),
                       static_cast<BYTE>(v)};
    f.Write(b, 4);
}

void put16(CMemFile& f, uint16_t v)
{
    const BYTE b[2] = {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)};
    f.Write(b, 2);
}

void putChunk32(CMemFile& f, uint32_t chunkTag, uint32_t v)
{
    put32(f, chunkTag);
    put32(f, 4);
    put32(f, v);
}

void putChunk16(CMemFile& f, uint32_t chunkTag, uint16_t v)
{
    put32(f, chunkTag);
    put32(f, 2);
    put16(f, v);
}

// 'str\0': size = length + pad + 4, the length, the bytes, pad zero bytes (1 to 4).
void putString(CMemFile& f, const std::string& text)
{
    uint32_t length = static_cast<uint32_t>(text.size());
    uint32_t pad = 4 - length % 4;
    put32(f, linkchunk::kStr);
    put32(f, length + pad + 4);
    put32(f, length);
    f.Write(text.data(), length);
    const BYTE zeros[4] = {};
    f.Write(zeros, pad);
}

std::string ansiText(BSTR text)
{
    std::string out;
    int wide = text != nullptr ? static_cast<int>(SysStringLen(text)) : 0;
    if (wide == 0)
        return out;
    int n = WideCharToMultiByte(CP_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text, wide, out.data(), n, nullptr, nullptr);
    return out;
}

// The value chunk of a set; a type the instrument has no chunk for writes none.
// The 8-bit values go as one byte of size 1.
void putValue(CMemFile& f, const VARIANT& v)
{
    switch (v.vt) {
    case VT_I2: putChunk16(f, linkchunk::kIx, static_cast<uint16_t>(v.iVal)); break;
    case VT_I4: putChunk32(f, linkchunk::kIw, static_cast<uint32_t>(v.lVal)); break;
    case VT_R4: {
        uint32_t bits;
        std::memcpy(&bits, &v.fltVal, 4);
        putChunk32(f, linkchunk::kSf, bits);
        break;
    }
    case VT_R8: {
        uint64_t bits;
        std::memcpy(&bits, &v.dblVal, 8);
        put32(f, linkchunk::kDf);
        put32(f, 8);
        put32(f, static_cast<uint32_t>(bits >> 32));
        put32(f, static_cast<uint32_t>(bits));
        break;
    }
    case VT_BSTR: putString(f, ansiText(v.bstrVal)); break;
    case VT_UI2: putChunk16(f, linkchunk::kUx, v.uiVal); break;
    case VT_UI4: putChunk32(f, linkchunk::kUw, v.ulVal); break;
    case VT_I1:
    case VT_UI1: {
        put32(f, v.vt == VT_I1 ? linkchunk::kI8 : linkchunk::kU8);
        put32(f, 1);
        const BYTE b = v.vt == VT_I1 ? static_cast<BYTE>(v.cVal) : v.bVal;
        f.Write(&b, 1);
        break;
    }
    default: break;
    }
}

// The message's length so far (the file's position), written into its length field.
UINT finishRequest(CMemFile& f)
{
    UINT length = static_cast<UINT>(f.GetPosition());
    f.Seek(4, CFile::begin);
    put32(f, length - kHeaderBytes);
    return length;
}

// A reply buffer on the heap (the 'gall' one is large for a thread's stack).
struct ReplyBuffer {
    explicit ReplyBuffer(UINT size) : bytes(new BYTE[size]()), file(bytes.get(), size) {}
    std::unique_ptr<BYTE[]> bytes;
    CMemFile file;
};

// A read that gave nothing: the channel still waits (the socket has no bytes yet,
// the device read timed out), or it failed.
bool readFailed(DWORD error)
{
    return error != 0 && error != WSAEWOULDBLOCK && error != ERROR_SEM_TIMEOUT && error != ERROR_IO_PENDING;
}

// Seconds since 1 January 1970 (UTC) of the system time.
uint32_t secondsSince1970()
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    constexpr ULONGLONG kEpoch = 116444736000000000ULL;   // 1970 in 100 ns since 1601
    return t > kEpoch ? static_cast<uint32_t>((t - kEpoch) / 10000000ULL) : 0;
}

// Minutes to add to local time for UTC, 60 less while daylight time is in effect.
int16_t timeZoneBias()
{
    TIME_ZONE_INFORMATION tzi{};
    DWORD zone = GetTimeZoneInformation(&tzi);
    LONG bias = zone == TIME_ZONE_ID_INVALID ? 0 : tzi.Bias;
    if (zone == TIME_ZONE_ID_DAYLIGHT)
        bias -= 60;
    return static_cast<int16_t>(bias);
}

// Removes, translates and dispatches the thread's messages for ms milliseconds;
// stops early when done() turns true.
template <class Done>
void dispatchMessagesFor(DWORD ms, Done done)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms || done())
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

}  // namespace

// The request lock, and on the thread that owns the channels the count that keeps
// them alive beneath a request.
class LinkProxy::RequestLock {
public:
    explicit RequestLock(LinkProxy& p) : p_(p), owner_(GetCurrentThreadId() == p.ownerThread_)
    {
        EnterCriticalSection(&p_.requestLock_);
        if (owner_)
            ++p_.ownerDepth_;
    }
    ~RequestLock()
    {
        LeaveCriticalSection(&p_.requestLock_);
        if (owner_) {
            --p_.ownerDepth_;
            p_.Collect();
        }
    }
    RequestLock(const RequestLock&) = delete;
    RequestLock& operator=(const RequestLock&) = delete;

private:
    LinkProxy& p_;
    bool owner_;
};

// A channel's call on the owner thread: the channels stay alive until the
// outermost one returns, and those that left the link go then (a channel may be
// deleted from inside its own call; a socket whose connect failed keeps calling
// until it is).
class LinkProxy::ChannelCall {
public:
    explicit ChannelCall(LinkProxy& p) : p_(p) { ++p_.ownerDepth_; }
    ~ChannelCall()
    {
        if (--p_.ownerDepth_ == 0)
            p_.Collect();
    }
    ChannelCall(const ChannelCall&) = delete;
    ChannelCall& operator=(const ChannelCall&) = delete;

private:
    LinkProxy& p_;
};

LinkProxy::LinkProxy()
    : kept_(new BYTE[kKeptSize]()), assembly_(new BYTE[kReadSize]()), work_(new BYTE[kReadSize]()),
      ownerThread_(GetCurrentThreadId())
{
    InitializeCriticalSection(&requestLock_);
}

LinkProxy::~LinkProxy()
{
    for (AsyncSocketProxy* c : {request_.exchange(nullptr), reply_.exchange(nullptr), event_.exchange(nullptr)})
        if (c != nullptr)
            retired_.push_back(c);
    ++ownerDepth_;
    for (AsyncSocketProxy* c : retired_)
        delete c;
    retired_.clear();
    DeleteCriticalSection(&requestLock_);
}

UINT LinkProxy::BasePort()
{
    std::string text = win32::setting("MVL_HOSTLINK_PORT", "");
    if (!text.empty()) {
        char* end = nullptr;
        long port = std::strtol(text.c_str(), &end, 10);
        // The event port is two above the request port.
        if (*end == '\0' && port > 0 && port <= 65533)
            return static_cast<UINT>(port);
    }
    return kDefaultBasePort;
}

BOOL LinkProxy::PowerUpSeen() { return powerUpSeen.load(); }

// ---- requests ----

int LinkProxy::WriteRequest(const BYTE* request, UINT length)
{
    AsyncSocketProxy* channel = request_.load();
    if (channel == nullptr || length == 0)
        return 0;
    SetLastError(0);
    int sent = channel->Send(request, static_cast<int>(length), 0);
    if (sent == static_cast<int>(length))
        return 0;
    // A socket whose buffer is full took nothing and the stream is whole; any other
    // short write leaves the instrument inside a message: the link is lost.
    if (!(sent == -1 && GetLastError() == WSAEWOULDBLOCK))
        TakeLinkDown();
    return sent - static_cast<int>(length);
}

HRESULT LinkProxy::WaitReply(CMemFile& reply, DWORD seconds, BOOL showDialog)
{
    AsyncSocketProxy* channel = reply_.load();
    if (channel == nullptr || Lost())
        return E_FAIL;
    const UINT capacity = static_cast<UINT>(reply.GetBufferSize());
    std::unique_ptr<BYTE[]> local(new BYTE[kReadSize]);
    UINT got = 0;
    DWORD start = GetTickCount();
    bool failedBefore = false;
    // The reply is one message: its header's length says when its pieces are all in.
    auto took = [&](int r) -> int {   // 1 complete, 0 more to come, -1 failed
        got += static_cast<UINT>(std::min(r, static_cast<int>(kReadSize - got)));
        if (got < kHeaderBytes)
            return 0;
        uint32_t length = be32(local.get() + 4);
        if (length > capacity - kHeaderBytes) {
            // Larger than its buffer: its rest would be read as the next reply.
            TakeLinkDown();
            return -1;
        }
        return got >= kHeaderBytes + length ? 1 : 0;
    };
    int state = 0;
    for (;;) {
        if (failedBefore)
            Sleep(1);
        SetLastError(0);
        int r = channel->Receive(local.get() + got, static_cast<int>(kReadSize - got));
        if (r != -1) {
            if (r <= 0) {
                // The peer closed the channel: no reply will come.
                TakeLinkDown();
                return E_FAIL;
            }
            failedBefore = false;
            state = took(r);
            if (state != 0)
                break;
            continue;
        }
        failedBefore = true;
        if (readFailed(GetLastError())) {
            TakeLinkDown();
            return E_FAIL;
        }
        if (Lost())
            return E_FAIL;
        if (showDialog && GetTickCount() - start >= seconds * 1000) {
            BusyDialog box(channel, local.get() + got, static_cast<int>(kReadSize - got));
            box.DoModal();
            r = box.LastRead();
            if (r <= 0) {
                // Closed from the keyboard, or the channel closed: whatever the
                // instrument still sends must not become a later request's reply.
                TakeLinkDown();
                return E_FAIL;
            }
            state = took(r);
            if (state != 0)
                break;
            start = GetTickCount();
            failedBefore = false;
        }
    }
    if (state < 0)
        return E_FAIL;
    UINT length = kHeaderBytes + be32(local.get() + 4);
    reply.SeekToBegin();
    reply.Write(local.get(), length);
    reply.SetLength(length);
    reply.SeekToBegin();
    return S_OK;
}

int LinkProxy::ReadReplyHeader(CMemFile& reply, uint32_t& status, uint32_t& id, int32_t& index)
{
    uint32_t rawIndex = 0;
    int ok = linkchunk::ReadReplyHeader(reply, status, id, rawIndex);
    index = static_cast<int32_t>(rawIndex);
    return ok;
}

int LinkProxy::DecodeAttributeBlock(CMemFile& file, ParamInfoRecord& record)
{
    return ::DecodeAttributeBlock(file, record);
}

int LinkProxy::ReadStatusOnly(CMemFile& reply)
{
    uint32_t kind = 0, length = 0, status = 0;
    return linkchunk::ReadRaw32(reply, kind) && linkchunk::ReadRaw32(reply, length) &&
                   linkchunk::Read32(reply, status)
               ? 1
               : 0;
}

HRESULT LinkProxy::Transact(const BYTE* request, UINT length, CMemFile& reply, DWORD seconds, BOOL showDialog)
{
    // Without a reply channel the reply would be left for a later one to read.
    if (reply_.load() == nullptr || Lost())
        return E_FAIL;
    if (WriteRequest(request, length) != 0)
        return E_FAIL;
    return WaitReply(reply, seconds, showDialog);
}

HRESULT LinkProxy::SendSet(uint32_t session, uint32_t incrementType, uint32_t id, int32_t index,
                           const VARIANT& value)
{
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kSet);
        put32(request, 0);
        putChunk32(request, linkchunk::kUw, session);
        putChunk32(request, linkchunk::kUw, incrementType);
        putChunk32(request, linkchunk::kUw, id);
        putChunk32(request, linkchunk::kUw, static_cast<uint32_t>(index));
        putValue(request, value);
        UINT length = finishRequest(request);
        bool endless = std::find(std::begin(kWaitWithoutEnd), std::end(kWaitWithoutEnd), id) != std::end(kWaitWithoutEnd);
        ReplyBuffer reply(kReplyBufferSize);
        HRESULT hr = Transact(bytes, length, reply.file, kRequestWaitSeconds, endless ? FALSE : TRUE);
        if (FAILED(hr))
            return hr;
        // The instrument's status is not the caller's: a refused set still answered.
        uint32_t status = 0, rid = 0;
        int32_t ridx = 0;
        ReadReplyHeader(reply.file, status, rid, ridx);
        return S_OK;
    } catch (CException* e) {
        // The request does not fit its buffer: nothing was sent.
        e->Delete();
        return E_FAIL;
    }
}

HRESULT LinkProxy::GetAll(uint32_t id, int32_t index, ParamInfoRecord& record)
{
    std::memset(&record, 0, sizeof record);
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kGall);
        put32(request, 0);
        putChunk32(request, linkchunk::kUw, id);
        putChunk32(request, linkchunk::kUw, static_cast<uint32_t>(index));
        UINT length = finishRequest(request);
        ReplyBuffer reply(kGetAllReplyBufferSize);
        HRESULT hr = Transact(bytes, length, reply.file, kRequestWaitSeconds, TRUE);
        if (FAILED(hr))
            return hr;
        uint32_t status = 0, rid = 0;
        int32_t ridx = 0;
        if (ReadReplyHeader(reply.file, status, rid, ridx) && status == 0 &&
            !DecodeAttributeBlock(reply.file, record)) {
            // A block that failed part-way would pass for a record with zero limits.
            std::memset(&record, 0, sizeof record);
        }
        return S_OK;
    } catch (CException* e) {
        e->Delete();
        std::memset(&record, 0, sizeof record);
        return E_FAIL;
    }
}

namespace {

// An empty request of kind, as a whole message.
struct EmptyRequest {
    explicit EmptyRequest(uint32_t kind)
        : bytes{static_cast<BYTE>(kind >> 24), static_cast<BYTE>(kind >> 16), static_cast<BYTE>(kind >> 8),
                static_cast<BYTE>(kind), 0, 0, 0, 0}
    {
    }
    BYTE bytes[kHeaderBytes];
};

}  // namespace

HRESULT LinkProxy::BeginBatch() { return SendBatch(kBatb); }
HRESULT LinkProxy::AbortBatch() { return SendBatch(kBata); }
HRESULT LinkProxy::CommitBatch() { return SendBatch(kBatc); }

HRESULT LinkProxy::SendBatch(uint32_t kind)
{
    RequestLock hold(*this);
    try {
        EmptyRequest request(kind);
        ReplyBuffer reply(kReplyBufferSize);
        HRESULT hr = Transact(request.bytes, sizeof request.bytes, reply.file, kRequestWaitSeconds, TRUE);
        if (FAILED(hr))
            return hr;
        uint32_t status = 0, rid = 0;
        int32_t ridx = 0;
        ReadReplyHeader(reply.file, status, rid, ridx);
        return S_OK;
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
}

int LinkProxy::GetObject(uint32_t session, POINT point, LinkObjectInfo& info, CArray<CPoint>& points)
{
    points.RemoveAll();
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kGobj);
        put32(request, 36);
        putChunk32(request, linkchunk::kUw, session);
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(point.x));
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(point.y));
        ReplyBuffer reply(kReplyBufferSize);
        if (FAILED(Transact(bytes, static_cast<UINT>(request.GetPosition()), reply.file, kObjectWaitSeconds, TRUE)))
            return 0;
        CMemFile& f = reply.file;
        uint32_t kind = 0, length = 0, status = 0;
        if (!linkchunk::ReadRaw32(f, kind) || !linkchunk::ReadRaw32(f, length) || !linkchunk::Read32(f, status) ||
            status != 0)
            return 0;
        if (!linkchunk::Read32(f, info.updateRate) || !linkchunk::Read32(f, info.left) ||
            !linkchunk::Read32(f, info.top) || !linkchunk::Read32(f, info.right) ||
            !linkchunk::Read32(f, info.bottom) || !linkchunk::Read32(f, info.pointCount))
            return 0;
        // The count is the instrument's; the reply's bytes bound the pairs read.
        for (int32_t k = 0; k < info.pointCount; ++k) {
            int32_t x = 0, y = 0;
            if (!linkchunk::Read32(f, x) || !linkchunk::Read32(f, y))
                return 0;
            points.Add(CPoint(x, y));
        }
        int32_t* tail[] = {&info.direction, &info.assignKnobs, &info.knobIndex, &info.knob1SetId,
                           &info.knob1GetId, &info.knob2SetId, &info.knob2GetId};
        for (int32_t* out : tail)
            if (!linkchunk::Read32(f, *out))
                break;
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

int LinkProxy::SendObjectRequest(const BYTE* request, UINT length)
{
    try {
        ReplyBuffer reply(kReplyBufferSize);
        if (FAILED(Transact(request, length, reply.file, kObjectWaitSeconds, TRUE)))
            return 0;
        return ReadStatusOnly(reply.file);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

void LinkProxy::SetObject(uint32_t session, POINT point)
{
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kSobj);
        put32(request, 36);
        putChunk32(request, linkchunk::kUw, session);
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(point.x));
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(point.y));
        SendObjectRequest(bytes, static_cast<UINT>(request.GetPosition()));
    } catch (CException* e) {
        e->Delete();
    }
}

void LinkProxy::AreaSelect(uint32_t session, const RECT& area, uint32_t operation)
{
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kAsel);
        put32(request, 72);
        putChunk32(request, linkchunk::kUw, session);
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(area.left));
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(area.top));
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(area.right));
        putChunk32(request, linkchunk::kIw, static_cast<uint32_t>(area.bottom));
        putChunk32(request, linkchunk::kUw, operation);
        SendObjectRequest(bytes, static_cast<UINT>(request.GetPosition()));
    } catch (CException* e) {
        e->Delete();
    }
}

void LinkProxy::ReleaseObject(uint32_t session)
{
    RequestLock hold(*this);
    try {
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kRobj);
        put32(request, 12);
        putChunk32(request, linkchunk::kUw, session);
        SendObjectRequest(bytes, static_cast<UINT>(request.GetPosition()));
    } catch (CException* e) {
        e->Delete();
    }
}

int LinkProxy::SendShutdown()
{
    RequestLock hold(*this);
    EmptyRequest request(kStdn);
    return SendObjectRequest(request.bytes, sizeof request.bytes);
}

int LinkProxy::SendPowerUp()
{
    RequestLock hold(*this);
    while (!powerUpSeen.load()) {
        if (Lost() || request_.load() == nullptr || reply_.load() == nullptr)
            return 0;
        BYTE bytes[kRequestBufferSize];
        CMemFile request(bytes, sizeof bytes);
        put32(request, kPwra);
        put32(request, 22);
        putChunk32(request, linkchunk::kUw, secondsSince1970());
        putChunk16(request, linkchunk::kIx, static_cast<uint16_t>(timeZoneBias()));
        UINT length = static_cast<UINT>(request.GetPosition());
        while (WriteRequest(bytes, length) != 0) {
            if (Lost() || request_.load() == nullptr)
                return 0;
            Sleep(500);
        }
        // The event channel's notifications come through the thread's messages;
        // the wait ends with the answer, so that the thread's own messages (the
        // server's shutdown message among them) are not taken by this loop for
        // the rest of the second.
        dispatchMessagesFor(1000, [this] { return Lost() || powerUpSeen.load(); });
    }
    return 1;
}

// ---- link supervision ----

void LinkProxy::Connect(UINT basePort)
{
    try {
        char address[256] = "";
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\SSL", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0;
            DWORD size = sizeof address - 1;
            // A value longer than 255 characters is no address of ours: the default.
            if (RegQueryValueExA(key, "EmbeddedIP", nullptr, &type, reinterpret_cast<BYTE*>(address), &size) !=
                    ERROR_SUCCESS ||
                type != REG_SZ)
                address[0] = '\0';
            else
                address[std::min<DWORD>(size, sizeof address - 1)] = '\0';
            RegCloseKey(key);
        }
        if (address[0] == '\0')
            std::strcpy(address, kDefaultLinkAddress);
        OpenChannels(address, basePort);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

void LinkProxy::OpenChannels(LPCSTR address, UINT basePort)
{
    Collect();
    if (IsLinkUp())
        return;
    if (Lost())
        return;   // the lost channels are still in use beneath this call
    const BOOL devices = std::strcmp(address, kDefaultLinkAddress) == 0;
    // The devices keep their roles whatever the base port.
    const UINT base = devices ? AsyncSocketProxy::kDevicePortBase : basePort;
    struct Slot {
        std::atomic<AsyncSocketProxy*>& channel;
        std::atomic<BOOL>& connected;
        UINT port;
        BOOL synchronous;
    } slots[] = {{request_, requestConnected_, base, TRUE},
                 {reply_, replyConnected_, base + 1, TRUE},
                 {event_, eventConnected_, base + 2, FALSE}};
    for (Slot& s : slots) {
        if (s.connected.load())
            continue;
        Retire(s.channel);
        auto* c = new AsyncSocketProxy(devices, this);
        s.channel = c;
        if (!c->Create()) {
            Retire(s.channel);
            continue;
        }
        BOOL result = c->Connect(address, s.port, s.synchronous);
        // A device event channel has reported itself connected already.
        if (s.channel.load() == c && !s.connected.load())
            s.connected = result;
    }
    Collect();
}

BOOL LinkProxy::IsLinkUp()
{
    Collect();
    if (!eventConnected_.load())
        return FALSE;
    if (requestConnected_.load() && replyConnected_.load() && !powerUpSeen.load())
        SendPowerUp();
    BOOL up = eventConnected_.load() && requestConnected_.load() && replyConnected_.load() && powerUpSeen.load();
    Collect();
    return up;
}

void LinkProxy::DeleteChannels()
{
    // Requests made meanwhile must fail rather than write to a channel being deleted.
    requestConnected_ = FALSE;
    replyConnected_ = FALSE;
    eventConnected_ = FALSE;
    powerUpSeen = FALSE;
    Retire(request_);
    Retire(reply_);
    Retire(event_);
    Collect();
}

int LinkProxy::IdleStep()
{
    if (GetCurrentThreadId() != ownerThread_ || idling_)
        return 0;
    struct Idling {
        bool& flag;
        explicit Idling(bool& f) : flag(f) { flag = true; }
        ~Idling() { flag = false; }
    } idling(idling_);
    int more = 0;
    // By index: a listener may go while another one's step calls out.
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i]->IdleStep() != 0)
            more = 1;
    return more;
}

void LinkProxy::AddListener(LinkListener* listener)
{
    if (listener != nullptr)
        listeners_.push_back(listener);
}

void LinkProxy::RemoveListener(LinkListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void LinkProxy::Retire(std::atomic<AsyncSocketProxy*>& channel)
{
    if (AsyncSocketProxy* c = channel.exchange(nullptr))
        retired_.push_back(c);
}

void LinkProxy::TakeLinkDown()
{
    requestConnected_ = FALSE;
    replyConnected_ = FALSE;
    eventConnected_ = FALSE;
    powerUpSeen = FALSE;
    lost_ = true;
    if (GetCurrentThreadId() == ownerThread_)
        RetireLostChannels();
}

void LinkProxy::RetireLostChannels()
{
    Retire(request_);
    Retire(reply_);
    Retire(event_);
    lost_ = false;
}

void LinkProxy::Collect()
{
    if (GetCurrentThreadId() != ownerThread_ || ownerDepth_ != 0)
        return;
    if (lost_.load())
        RetireLostChannels();
    if (retired_.empty())
        return;
    // A request on another thread may still read a retired channel.
    if (!TryEnterCriticalSection(&requestLock_))
        return;
    std::vector<AsyncSocketProxy*> doomed;
    doomed.swap(retired_);
    ++ownerDepth_;
    for (AsyncSocketProxy* c : doomed)
        delete c;
    --ownerDepth_;
    LeaveCriticalSection(&requestLock_);
}

// ---- the channels' calls ----

void LinkProxy::OnConnected(AsyncSocketProxy* channel, int32_t error)
{
    ChannelCall call(*this);
    std::atomic<AsyncSocketProxy*>* slots[] = {&request_, &reply_, &event_};
    std::atomic<BOOL>* flags[] = {&requestConnected_, &replyConnected_, &eventConnected_};
    for (int k = 0; k < 3; ++k) {
        if (channel == nullptr || slots[k]->load() != channel)
            continue;
        if (error != 0)
            Retire(*slots[k]);   // the next attempt makes it again
        else
            *flags[k] = TRUE;
    }
}

void LinkProxy::OnClosed(AsyncSocketProxy* channel, int32_t)
{
    ChannelCall call(*this);
    if (channel != nullptr && (channel == request_.load() || channel == reply_.load() || channel == event_.load()))
        TakeLinkDown();
}

void LinkProxy::OnReceived(AsyncSocketProxy* channel, int32_t, uint32_t held, uint32_t capacity)
{
    ChannelCall call(*this);
    if (channel == nullptr || channel != event_.load())
        return;
    const bool overloaded = static_cast<double>(held) / static_cast<double>(capacity) * 100.0 >= 5.0;
    if (receiving_) {
        // A listener let the thread's messages run: the bytes join those being
        // dispatched, in order, or (no room, or overload) everything is dropped.
        if (!overloaded && pendingEnd_ < kReadSize) {
            int r = channel->Receive(assembly_.get() + pendingEnd_, static_cast<int>(kReadSize - pendingEnd_));
            if (r > 0) {
                pendingEnd_ += std::min(static_cast<UINT>(r), kReadSize - pendingEnd_);
                return;
            }
            if (r == 0 && !channel->IsDeviceMode())
                TakeLinkDown();
            return;
        }
        Drain(channel);
        resyncPending_ = true;
        return;
    }
    if (overloaded) {
        Resynchronize();
        return;
    }
    // The kept part of a message, then what this read gives.
    std::memcpy(assembly_.get(), kept_.get(), keptCount_);
    pendingEnd_ = keptCount_;
    int r = channel->Receive(assembly_.get() + pendingEnd_, static_cast<int>(kReadSize - pendingEnd_));
    if (r == 0 && !channel->IsDeviceMode()) {
        TakeLinkDown();   // the instrument closed the event connection
        return;
    }
    if (r <= 0)
        return;
    pendingEnd_ += std::min(static_cast<UINT>(r), kReadSize - pendingEnd_);
    receiving_ = true;
    resyncPending_ = false;
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->ReadBegin();
    UINT pos = 0;
    UINT keep = 0;
    bool resync = false;
    while (pos < pendingEnd_) {
        UINT left = pendingEnd_ - pos;
        if (left < kHeaderBytes) {
            keep = left;   // a header cut short is kept like a body
            break;
        }
        uint32_t kind = be32(assembly_.get() + pos);
        uint32_t length = be32(assembly_.get() + pos + 4);
        // A message that cannot fit the assembly buffer would never complete.
        if (!knownKind(kind) || length > kReadSize - kHeaderBytes) {
            resync = true;
            break;
        }
        if (kHeaderBytes + length > left) {
            keep = left;
            break;
        }
        UINT whole = kHeaderBytes + length;
        std::memcpy(work_.get(), assembly_.get() + pos, whole);
        pos += whole;
        Dispatch(work_.get(), whole);
        if (resyncPending_) {
            resync = true;
            break;
        }
    }
    receiving_ = false;
    if (event_.load() != channel) {
        // The link went down meanwhile: nothing of this stream is kept.
        keptCount_ = 0;
    } else if (resync) {
        Resynchronize();
        return;
    } else {
        std::memcpy(kept_.get(), assembly_.get() + pos, keep);
        keptCount_ = keep;
    }
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->ReadEnd();
}

void LinkProxy::Drain(AsyncSocketProxy* channel)
{
    std::unique_ptr<BYTE[]> scratch(new BYTE[kReadSize]);
    for (;;) {
        int r = channel->Receive(scratch.get(), static_cast<int>(kReadSize));
        if (r <= 0) {
            if (r == 0 && !channel->IsDeviceMode())
                TakeLinkDown();
            return;
        }
    }
}

void LinkProxy::Resynchronize()
{
    if (AsyncSocketProxy* channel = event_.load())
        Drain(channel);
    keptCount_ = 0;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        LinkListener* l = listeners_[i];
        l->ReadBegin();
        l->SyncRequested();
        l->ReadEnd();
    }
}

void LinkProxy::Dispatch(BYTE* m, UINT n)
{
    UINT pos = 0;
    while (n - pos >= 4) {
        uint32_t kind = be32(m + pos);
        switch (kind) {
        case kEevt: {
            if (n - pos < kHeaderBytes)
                return;
            UINT body = std::min<UINT>(be32(m + pos + 4), n - pos - kHeaderBytes);
            CMemFile f(m + pos + kHeaderBytes, body);
            uint32_t errorType = 0, confirmerId = 0;
            int32_t errorValue = 0, valueType = 0, userId = 0, confirmerIndex = 0;
            if (!linkchunk::Read32(f, errorType) || !linkchunk::Read32(f, errorValue) ||
                !linkchunk::Read32(f, valueType) || !linkchunk::Read32(f, userId) ||
                !linkchunk::Read32(f, confirmerId) || !linkchunk::Read32(f, confirmerIndex))
                return;
            for (size_t i = 0; i < listeners_.size(); ++i)
                listeners_[i]->InstrumentError(userId, errorValue, errorType, 0, 0, confirmerId, confirmerIndex);
            pos += kHeaderBytes + body;
            break;
        }
        case kXchg: {
            if (n - pos < kHeaderBytes)
                return;
            CMemFile f(m + pos + kHeaderBytes, n - pos - kHeaderBytes);
            uint32_t count = 0;
            if (!linkchunk::Read32(f, count))
                return;
            changeCount_ = count;
            pos += kHeaderBytes + static_cast<UINT>(f.GetPosition());
            break;
        }
        case kXnot: {
            if (n - pos < kHeaderBytes)
                return;
            UINT end = pos + kHeaderBytes + std::min<UINT>(be32(m + pos + 4), n - pos - kHeaderBytes);
            pos += kHeaderBytes;
            while (pos < end) {
                uint32_t next = end - pos >= 4 ? be32(m + pos) : 0;
                if (next == linkchunk::kRet || next == linkchunk::kRetv)
                    pos += DecodeChangeRecord(m + pos, end - pos);
                else
                    ++pos;
            }
            break;
        }
        case linkchunk::kRet:
        case linkchunk::kRetv: pos += DecodeChangeRecord(m + pos, n - pos); break;
        case kSync:
            if (n - pos < kHeaderBytes)
                return;
            pos += kHeaderBytes;
            for (size_t i = 0; i < listeners_.size(); ++i)
                listeners_[i]->SyncRequested();
            break;
        case kPing:
            if (n - pos < kHeaderBytes)
                return;
            pos += kHeaderBytes;
            break;
        case kPwre:
            if (n - pos < kHeaderBytes)
                return;
            pos += kHeaderBytes;
            powerUpSeen = TRUE;
            break;
        default: {
            UINT at = pos + 1;
            while (n - at >= 4 && !resumeKind(be32(m + at)))
                ++at;
            if (n - at < 4)
                return;
            pos = at;
            break;
        }
        }
    }
}

UINT LinkProxy::DecodeChangeRecord(BYTE* bytes, UINT available)
{
    if (available < kHeaderBytes)
        return available;
    uint32_t length = be32(bytes + 4);
    // A record longer than what holds it is cut short: dropped, and the search
    // for the next one goes on from its next byte.
    if (length > available - kHeaderBytes)
        return 1;
    CMemFile f(bytes, kHeaderBytes + length);
    ParamInfoRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t status = 0, id = 0;
    int32_t index = 0;
    if (ReadReplyHeader(f, status, id, index) && DecodeAttributeBlock(f, record))
        for (size_t i = 0; i < listeners_.size(); ++i)
            listeners_[i]->ParamChanged(id, index, record);
    return kHeaderBytes + length;
}

// ---- LinkListener ----

void LinkListener::ParamChanged(uint32_t, int32_t, const ParamInfoRecord&) {}
void LinkListener::InstrumentError(int32_t, int32_t, uint32_t, int32_t, int32_t, uint32_t, int32_t) {}
void LinkListener::SyncRequested() {}
void LinkListener::ReadBegin() {}
void LinkListener::ReadEnd() {}
int LinkListener::IdleStep() { return 0; }
