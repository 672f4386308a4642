// Objects in other processes: one stream socket per pair of apartments carries
// frames both ways (calls, replies, releases). Each side keeps a table of the
// interface pointers it lent the other (by number) and of the proxies it holds
// for the other's.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/objbase.h"
#include "remote_wire.h"

namespace win32::com {

enum FrameKind : uint8_t { FrameCall = 1, FrameReply = 2, FrameRelease = 3 };

enum Op : uint8_t {
    OpClassObject = 1,  // object 0: clsid, iid -> object
    OpQueryInterface,   // iid -> object
    OpInvoke,
    OpGetIDsOfNames,
    OpGetTypeInfoCount,
    OpCreateInstance,   // iid -> object
    OpLockServer,
    OpFindConnectionPoint,  // iid -> object
    OpGetConnectionInterface,
    OpAdvise,  // object -> cookie
    OpUnadvise,
};

class Proxy;

struct Reply {
    bool done = false;
    HRESULT hr = S_OK;
    std::string payload;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(int fd, DWORD thread, std::string peer);
    ~Connection();

    // Watches the socket on the calling thread (the connection's apartment).
    void start();
    // The call's reply payload (after the HRESULT) in out; RPC_E_DISCONNECTED once the
    // peer is gone. Pumps the thread's messages and serves incoming calls meanwhile.
    // With a reply limit, a reply not in within it gives RPC_E_TIMEOUT, and so does
    // every call while the peer still owes a reply that came too late.
    HRESULT call(uint32_t object, Op op, const std::string& args, std::string& out);
    // Bounds the wait for each reply (ms; 0: none). A client's connection to a server.
    void limitReplies(DWORD ms) { replyLimit_ = ms; }
    void sendRelease(uint32_t object, uint32_t count);

    // While one lives, the peer's releases are kept back: a reply may name an object
    // the peer released right after sending it, and the reply is read after the call.
    struct ReplyScope {
        explicit ReplyScope(Connection& c) : c_(c.shared_from_this()) { ++c_->replyScopes_; }
        ~ReplyScope()
        {
            if (--c_->replyScopes_ == 0) c_->applyHeldReleases();
        }
        std::shared_ptr<Connection> c_;
    };

    // Lending: the number under which the peer reaches p (one more reference).
    uint32_t lend(IUnknown* p, const IID& iid);
    // An object reference read from a frame: a new reference (a proxy, or our own object).
    IUnknown* take(Reader& r, const IID& iid);
    void putObject(Writer& w, IUnknown* p, const IID& iid = IID_NULL);
    ObjectCodec codec();

    void forget(uint32_t object, Proxy* proxy);  // a proxy's end
    bool dead() const { return dead_.load(); }
    DWORD thread() const { return thread_; }
    const std::string& peer() const { return peer_; }
    void close(const std::string& why);

private:
    // True when it handled a frame: a reply or a served call may end a wait.
    bool readable(short revents);
    void handle(const std::string& frame);
    void serve(uint32_t callId, Reader& r);
    HRESULT dispatch(uint32_t object, Op op, Reader& r, Writer& w);
    void sendFrame(FrameKind kind, uint32_t id, const std::string& body);
    void sendReleaseNow(uint32_t object, uint32_t count);
    void release(uint32_t object, uint32_t count);
    void applyHeldReleases();

    int fd_;
    DWORD thread_;
    std::string peer_;
    std::atomic<bool> dead_{false};
    std::string in_;
    std::mutex writeLock_;
    uint32_t nextCall_ = 1;
    std::map<uint32_t, Reply*> pending_;
    DWORD replyLimit_ = 0;
    // Calls given up on whose replies the peer has not sent yet.
    std::set<uint32_t> overdue_;
    struct Lent {
        IUnknown* p;
        uint32_t refs;
        IID iid;  // what p was lent as, when known
    };
    std::map<uint32_t, Lent> lent_;
    std::map<IUnknown*, uint32_t> lentIds_;
    uint32_t nextLent_ = 1;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> deferred_;  // releases per call being served
    int replyScopes_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> heldReleases_;
    std::mutex importLock_;
    std::map<uint32_t, Proxy*> imports_;
};

// A proxy of the peer's object `object` for iid (a counted reference).
HRESULT makeProxy(const std::shared_ptr<Connection>& c, uint32_t object, const IID& iid, void** ppv);
// Whether an interface can cross processes (fixed proxies, or dual/dispatch with a
// registered type library); logs the IID when it cannot.
bool canCross(const IID& iid);

// A socket connected to the class's server, starting LocalServer32 with "-Embedding"
// when nobody listens; -1 with hr set when there is none.
int classServerSocket(const CLSID& clsid, HRESULT& hr);
// Connects to the class's registered server (starting it when allowed and needed).
HRESULT localClassObject(const CLSID& clsid, const IID& riid, void** ppv);
// The limit of a client's wait for a server's reply (MVL_COM_CALL_TIMEOUT s, default
// 20; 0 none), in ms.
DWORD callReplyLimit();
// An object of the class made by the activation listener of host (MVL_COM_TCP).
HRESULT remoteInstance(const CLSID& clsid, const std::string& host, const IID& riid, void** ppv);
// The class object a process registered, for calls from other processes.
IUnknown* registeredClassObject(const CLSID& clsid);

void comLog(const std::string& text);

// The calling thread's message filter or null; exchangeFilter sets it.
IMessageFilter* currentFilter();
HRESULT exchangeFilter(IMessageFilter* f, IMessageFilter** previous);

}  // namespace win32::com
