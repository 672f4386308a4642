// The PC end of the host link: opens the three channels, performs the power-up
// handshake, hands the instrument's events to its listeners and carries every
// request (one at a time, under the request lock) with its reply.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "async_socket_proxy.h"
#include "com/oleauto.h"
#include "kernel/sync.h"
#include "link_listener.h"
#include "mfc/collections.h"
#include "mfc/gdi.h"
#include "param_info_record.h"

class CMemFile;

// What 'gobj' reports of the object at a point, in the reply's order.
struct LinkObjectInfo {
    int32_t updateRate = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t pointCount = 0;
    int32_t direction = 0;
    int32_t assignKnobs = 0;
    int32_t knobIndex = 0;
    int32_t knob1SetId = 0, knob1GetId = 0;
    int32_t knob2SetId = 0, knob2GetId = 0;
};

class LinkProxy : public ChannelListener {
public:
    static constexpr UINT kRequestBufferSize = 2048;
    static constexpr UINT kReplyBufferSize = 10240;
    static constexpr UINT kGetAllReplyBufferSize = 65536;
    // One read of the reply or event channel; an event message must fit it whole.
    static constexpr UINT kReadSize = 262144;
    static constexpr UINT kKeptSize = 524288;
    static constexpr DWORD kRequestWaitSeconds = 10;
    static constexpr DWORD kObjectWaitSeconds = 100000;
    // The address that stands for the link devices (and the default address).
    static constexpr const char* kDefaultLinkAddress = "192.168.100.2";
    static constexpr UINT kDefaultBasePort = 100;

    LinkProxy();
    ~LinkProxy() override;
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    // The request port (MVL_HOSTLINK_PORT, the board's setting; default 100).
    static UINT BasePort();

    // ---- requests: S_OK when a reply arrived, E_FAIL otherwise ----
    HRESULT SendSet(uint32_t session, uint32_t incrementType, uint32_t id, int32_t index, const VARIANT& value);
    // record is zeroed, then filled from the reply's attribute block.
    HRESULT GetAll(uint32_t id, int32_t index, ParamInfoRecord& record);
    HRESULT BeginBatch();
    HRESULT AbortBatch();
    HRESULT CommitBatch();
    // 1 when the reply was read up to the last point pair; points is emptied first.
    int GetObject(uint32_t session, POINT point, LinkObjectInfo& info, CArray<CPoint>& points);
    void SetObject(uint32_t session, POINT point);
    void AreaSelect(uint32_t session, const RECT& area, uint32_t operation);
    void ReleaseObject(uint32_t session);
    // 1 when a reply header was read.
    int SendShutdown();
    // Writes 'pwra' (again after every second of message dispatch) until 'pwre'
    // arrives: 1; 0 when the link went down meanwhile.
    int SendPowerUp();

    // Writes the whole request; bytes written minus its length (0 on success, and
    // for no request channel or an empty request).
    int WriteRequest(const BYTE* request, UINT length);
    // One reply into reply (rewound, its length the reply's); S_OK or E_FAIL.
    HRESULT WaitReply(CMemFile& reply, DWORD seconds, BOOL showDialog);
    // Kind and length, the status, and for 'retv' the id and index: 1, or 0 for
    // another kind or a short reply. The outputs start at 0.
    static int ReadReplyHeader(CMemFile& reply, uint32_t& status, uint32_t& id, int32_t& index);
    static int DecodeAttributeBlock(CMemFile& file, ParamInfoRecord& record);

    // ---- link supervision ----
    // The address from HKLM "Software\Morvantel\SSL" "EmbeddedIP" (the default
    // address when absent or empty), then OpenChannels.
    void Connect(UINT basePort);
    void OpenChannels(LPCSTR address, UINT basePort);
    // All three channels connected and 'pwre' seen; runs the handshake first when
    // only 'pwre' is missing.
    BOOL IsLinkUp();
    // The request, reply and event channels are deleted, in that order (at once
    // when nothing uses them, else as soon as nothing does), and the link reads
    // as down until Connect opens them again.
    void DeleteChannels();
    // Every occurrence goes.
    void AddListener(LinkListener* listener);
    void RemoveListener(LinkListener* listener);
    // Every listener's idle step, in registration order, on the owner thread:
    // non-zero while one of them has work left. Not re-entered from the messages
    // that run while a step calls out.
    int IdleStep();
    // Observers for the application and its tests.
    AsyncSocketProxy* RequestChannel() const { return request_.load(); }
    AsyncSocketProxy* ReplyChannel() const { return reply_.load(); }
    AsyncSocketProxy* EventChannel() const { return event_.load(); }
    BOOL ChannelsConnected() const { return requestConnected_ && replyConnected_ && eventConnected_; }
    uint32_t ChangeCount() const { return changeCount_; }
    static BOOL PowerUpSeen();

    // ChannelListener
    void OnClosed(AsyncSocketProxy* channel, int32_t error) override;
    void OnConnected(AsyncSocketProxy* channel, int32_t error) override;
    void OnReceived(AsyncSocketProxy* channel, int32_t error, uint32_t held, uint32_t capacity) override;

private:
    class RequestLock;
    class ChannelCall;
    friend class RequestLock;
    friend class ChannelCall;

    // One request: the message (length bytes) written, its reply read into reply.
    HRESULT Transact(const BYTE* request, UINT length, CMemFile& reply, DWORD seconds, BOOL showDialog);
    HRESULT SendBatch(uint32_t kind);
    // Sends an object request or 'stdn': 1 when the reply's kind, length and
    // status were read.
    int SendObjectRequest(const BYTE* request, UINT length);
    // The reply's kind, length and status only.
    static int ReadStatusOnly(CMemFile& reply);

    void Drain(AsyncSocketProxy* channel);
    void Resynchronize();
    void Dispatch(BYTE* message, UINT length);
    // One change record at bytes: decoded and handed on when whole; the bytes it
    // takes (at least 1).
    UINT DecodeChangeRecord(BYTE* bytes, UINT available);

    // The link is lost: the flags and the power-up flag are cleared, and the
    // channels leave the link (at once on the owner thread, else at its next
    // Collect), so that requests fail at once until the channels are made again.
    void TakeLinkDown();
    void RetireLostChannels();
    void Retire(std::atomic<AsyncSocketProxy*>& channel);
    // On the owner thread outside every channel call and request: deletes the
    // channels that left the link.
    void Collect();
    bool Lost() const { return lost_.load(); }

    // Read by requests on any thread; replaced and retired on the owner thread only.
    std::atomic<AsyncSocketProxy*> event_{nullptr};
    std::atomic<AsyncSocketProxy*> request_{nullptr};
    std::atomic<AsyncSocketProxy*> reply_{nullptr};
    std::atomic<BOOL> eventConnected_{FALSE};
    std::atomic<BOOL> requestConnected_{FALSE};
    std::atomic<BOOL> replyConnected_{FALSE};
    std::vector<LinkListener*> listeners_;
    CRITICAL_SECTION requestLock_;
    std::unique_ptr<BYTE[]> kept_;   // kKeptSize bytes: the start of a message cut short
    UINT keptCount_ = 0;
    std::unique_ptr<BYTE[]> assembly_;   // kReadSize bytes: the kept part and the read
    UINT pendingEnd_ = 0;
    std::unique_ptr<BYTE[]> work_;       // kReadSize bytes: the message dispatched
    bool receiving_ = false;
    bool idling_ = false;
    bool resyncPending_ = false;
    uint32_t changeCount_ = 0;

    const DWORD ownerThread_;
    // Channel calls and requests under way on the owner thread: no channel is
    // deleted beneath them.
    int ownerDepth_ = 0;
    std::vector<AsyncSocketProxy*> retired_;
    std::atomic<bool> lost_{false};
};
