// Local servers: a registered class object listens on a socket named after its
// class in the runtime folder's "com/" (the class table); a client connects to it,
// starting the program of LocalServer32 with "-Embedding" when nobody listens.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <poll.h>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/local_socket.h"
#include "base/settings.h"
#include "kernel/handle.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "registry/registry.h"
#include "remote_internal.h"
#include "user/watch.h"

namespace win32::com {

namespace {

struct Registration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    int listenFd;
    DWORD thread;
    std::string path;
    ino_t inode;
};

std::mutex regLock;
std::vector<Registration>& registrations()
{
    static auto* r = new std::vector<Registration>;
    return *r;
}
DWORD nextCookie = 1;

std::string classSocket(const CLSID& clsid)
{
    std::string dir = runtimeDir() + "/com";
    ::mkdir(dir.c_str(), 0700);
    return dir + "/" + guidText(clsid);
}

int connectTo(const std::string& path)
{
    win32::LocalSocketAddress addr(path);
    if (!addr.ok()) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, addr.get(), addr.size()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Only programs of the same user may call into our objects.
bool samePeerUser(int fd, pid_t& pid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    pid = cred.pid;
    return cred.uid == ::getuid();
}

void acceptOn(int listenFd, DWORD thread)
{
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    pid_t pid = 0;
    if (!samePeerUser(fd, pid)) {
        comLog("refused a connection from another user");
        ::close(fd);
        return;
    }
    auto c = std::make_shared<Connection>(fd, thread, "process " + std::to_string(pid));
    c->start();
}

double activationTimeout()
{
    std::string v = setting("MVL_COM_ACTIVATION_TIMEOUT", "30");
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    return end != v.c_str() && s > 0 ? s : 30.0;
}

std::string localServerCommand(const CLSID& clsid)
{
    std::string key = "CLSID\\" + guidText(clsid) + "\\LocalServer32";
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return {};
    char buf[2048];
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    std::string out;
    if (RegQueryValueExA(k, "", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0
        && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        buf[size] = 0;
        out = buf;
    }
    RegCloseKey(k);
    return out;
}

// One connection per server socket and apartment, while it lives.
thread_local std::map<std::string, std::weak_ptr<Connection>> connections;

}  // namespace

DWORD callReplyLimit()
{
    std::string v = setting("MVL_COM_CALL_TIMEOUT", "20");
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    if (end == v.c_str() || s < 0) s = 20.0;
    return s > 4000000.0 ? 0 : static_cast<DWORD>(s * 1000.0);
}

IUnknown* registeredClassObject(const CLSID& clsid)
{
    std::lock_guard lk(regLock);
    for (auto& r : registrations())
        if (r.clsid == clsid) {
            r.object->AddRef();
            return r.object;
        }
    return nullptr;
}

int classServerSocket(const CLSID& clsid, HRESULT& hr)
{
    std::string path = classSocket(clsid);
    int fd = connectTo(path);
    if (fd >= 0) return fd;
    std::string command = localServerCommand(clsid);
    if (command.empty()) {
        hr = REGDB_E_CLASSNOTREG;
        return -1;
    }
    command += " -Embedding";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DWORD error = GetLastError();
        std::string why;
        if (error == ERROR_FILE_NOT_FOUND) {
            // Where it was looked for: the usual cause is a program path without the server's folder.
            std::string path;
            for (const auto& dir : programPath()) path += (path.empty() ? "" : ":") + dir;
            std::vector<std::string> args = splitCommandLine(command);
            why = ": the program " + (args.empty() ? command : args[0]) + " was not found on the program path "
                  "(MVL_PROGRAM_PATH=" + path + ")";
        } else {
            why = ": error " + std::to_string(error);
        }
        comLog("cannot start the server of " + guidText(clsid) + ": " + command + why);
        hr = CO_E_SERVER_EXEC_FAILURE;
        return -1;
    }
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(activationTimeout() * 1000);
    while ((fd = connectTo(path)) < 0) {
        if (GetTickCount64() >= deadline || WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    CloseHandle(pi.hProcess);
    if (pi.hThread && pi.hThread != pi.hProcess) CloseHandle(pi.hThread);
    if (fd < 0) {
        comLog("the server of " + guidText(clsid) + " did not register its class");
        hr = CO_E_SERVER_EXEC_FAILURE;
    }
    return fd;
}

HRESULT localClassObject(const CLSID& clsid, const IID& riid, void** ppv)
{
    if (!canCross(riid)) return E_NOINTERFACE;
    std::string path = classSocket(clsid);
    std::shared_ptr<Connection> conn;
    if (auto it = connections.find(path); it != connections.end()) {
        conn = it->second.lock();
        if (conn && conn->dead()) conn.reset();
    }
    if (!conn) {
        HRESULT hr = S_OK;
        int fd = classServerSocket(clsid, hr);
        if (fd < 0) return hr;
        conn = std::make_shared<Connection>(fd, GetCurrentThreadId(), "server of " + guidText(clsid));
        conn->limitReplies(callReplyLimit());
        conn->start();
        connections[path] = conn;
    }
    Writer w;
    w.guid(clsid);
    w.guid(riid);
    std::string out;
    Connection::ReplyScope scope(*conn);
    HRESULT hr = conn->call(0, OpClassObject, w.out, out);
    if (FAILED(hr)) return hr;
    try {
        Reader r(out.data(), out.size());
        *ppv = conn->take(r, riid);
    } catch (const BadFrame& e) {
        conn->close(std::string("bad reply: ") + e.what());
        return RPC_E_DISCONNECTED;
    }
    return *ppv ? S_OK : E_NOINTERFACE;
}

// The port of MVL_COM_TCP ("address:port"), 0 when unset or malformed.
int tcpPort()
{
    std::string v = setting("MVL_COM_TCP", "");
    size_t colon = v.rfind(':');
    if (colon == std::string::npos) return 0;
    int port = std::atoi(v.c_str() + colon + 1);
    return port > 0 && port < 65536 ? port : 0;
}

HRESULT remoteInstance(const CLSID& clsid, const std::string& host, const IID& riid, void** ppv)
{
    *ppv = nullptr;
    int port = tcpPort();
    if (port == 0) return RPC_S_SERVER_UNAVAILABLE;
    if (!canCross(riid)) return E_NOINTERFACE;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res)
        return RPC_S_SERVER_UNAVAILABLE;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::connect(fd, res->ai_addr, res->ai_addrlen) == 0;
    ::freeaddrinfo(res);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        return RPC_S_SERVER_UNAVAILABLE;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto conn = std::make_shared<Connection>(fd, GetCurrentThreadId(), host + ":" + std::to_string(port));
    conn->limitReplies(callReplyLimit());
    conn->start();
    Writer w;
    w.guid(clsid);
    w.guid(IID_IClassFactory);
    std::string out;
    Connection::ReplyScope scope(*conn);
    HRESULT hr = conn->call(0, OpClassObject, w.out, out);
    if (FAILED(hr)) {
        conn->close("");
        // A listener that refused us or could not activate the class ends the connection.
        return hr == RPC_E_DISCONNECTED ? RPC_S_SERVER_UNAVAILABLE : hr;
    }
    IClassFactory* factory = nullptr;
    try {
        Reader r(out.data(), out.size());
        factory = static_cast<IClassFactory*>(static_cast<void*>(conn->take(r, IID_IClassFactory)));
    } catch (const BadFrame& e) {
        conn->close(std::string("bad reply: ") + e.what());
        return RPC_E_DISCONNECTED;
    }
    if (!factory) return E_NOINTERFACE;
    hr = factory->CreateInstance(nullptr, riid, ppv);
    factory->Release();
    return hr;
}

}  // namespace win32::com

using namespace win32::com;

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD, LPDWORD lpdwRegister)
{
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    if (!(dwClsContext & CLSCTX_LOCAL_SERVER)) return E_INVALIDARG;
    std::string path = classSocket(rclsid);
    win32::LocalSocketAddress addr(path);
    if (!addr.ok()) {
        comLog("the runtime folder cannot hold a socket: " + path);
        return E_FAIL;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return E_OUTOFMEMORY;
    ::unlink(path.c_str());  // a server that died left it
    mode_t old = ::umask(0077);
    int bound = ::bind(fd, addr.get(), addr.size());
    ::umask(old);
    struct stat st{};
    if (bound != 0 || ::listen(fd, 16) != 0 || ::stat(path.c_str(), &st) != 0) {
        comLog("cannot listen at " + path + ": " + std::strerror(errno));
        ::close(fd);
        return E_FAIL;
    }
    DWORD thread = GetCurrentThreadId();
    win32::watchFd(fd, POLLIN, [fd, thread](short) {
        acceptOn(fd, thread);
        return false;
    });
    pUnk->AddRef();
    std::lock_guard lk(regLock);
    DWORD cookie = nextCookie++;
    registrations().push_back({cookie, rclsid, pUnk, fd, thread, path, st.st_ino});
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    Registration gone{};
    {
        std::lock_guard lk(regLock);
        auto& all = registrations();
        auto it = std::find_if(all.begin(), all.end(), [&](const Registration& r) { return r.cookie == dwRegister; });
        if (it == all.end()) return E_INVALIDARG;
        gone = *it;
        all.erase(it);
    }
    if (gone.thread == GetCurrentThreadId()) win32::unwatchFd(gone.listenFd);
    // The name is ours only while it is still our socket (another server may have taken it).
    struct stat st{};
    if (::stat(gone.path.c_str(), &st) == 0 && st.st_ino == gone.inode) ::unlink(gone.path.c_str());
    ::close(gone.listenFd);
    gone.object->Release();
    return S_OK;
}

HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER lpMessageFilter, LPMESSAGEFILTER* lplpMessageFilter)
{
    return win32::com::exchangeFilter(lpMessageFilter, lplpMessageFilter);
}
