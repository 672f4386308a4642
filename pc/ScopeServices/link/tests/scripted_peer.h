// The board's end of the host link for tests: three TCP listeners on 127.0.0.1,
// or the three link devices under a data root of its own, held open as the
// board's kernel holds them. It plays scripted bytes on the reply and event
// channels (in pieces, with pauses) and records every request byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace linkpeer {

using Bytes = std::vector<uint8_t>;

enum class Channel : int { Requests = 0, Replies = 1, Events = 2 };
enum class Transport { Tcp, Devices };

// One write on a channel, made pauseMs after the previous one ended.
struct Piece {
    Bytes bytes;
    unsigned pauseMs = 0;
};
using Script = std::vector<Piece>;

// bytes cut at the given offsets (ascending), pauseMs before every piece but the first.
Script split(const Bytes& bytes, const std::vector<size_t>& offsets = {}, unsigned pauseMs = 0);

// A request as it arrived: its kind and the whole message (header included).
struct Request {
    uint32_t kind = 0;
    Bytes bytes;
};

class ScriptedPeer {
public:
    // Devices: dataRoot is the board's data root (the pipes are dataRoot/dbios/DBIO008 ..
    // DBIO010); the PC end finds them with MVL_DATA_ROOT set to it.
    explicit ScriptedPeer(Transport transport, std::string dataRoot = "");
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Listens (TCP) or opens the devices; false on failure.
    bool start();
    // TCP: the request port; replies and events on the next two. 0 for devices.
    uint16_t basePort() const;

    // TCP: true once the channel's connection was accepted. Devices: at once.
    bool waitConnected(Channel c, unsigned timeoutMs);
    // Queues the script on the channel (Replies or Events); the pieces are written
    // in order, after whatever was queued before.
    void play(Channel c, Script script);
    void play(Channel c, const Bytes& bytes) { play(c, split(bytes)); }
    // Plays the script on channel c when a request of this kind has arrived whole:
    // for the next one only (once), or for every one.
    void answer(uint32_t kind, Channel c, Script script, bool once = false);
    void answer(uint32_t kind, Channel c, const Bytes& bytes, bool once = false)
    {
        answer(kind, c, split(bytes), once);
    }
    // True once everything queued on the channel was written.
    bool waitPlayed(Channel c, unsigned timeoutMs);

    // Bytes the peer wrote on the channel that the PC has not read yet (devices:
    // what the pipe holds; TCP: what the PC has not acknowledged).
    size_t pendingBytes(Channel c) const;
    // Everything played on the channel that the PC has not read yet: what the
    // device holds and what the peer has still to write, counted at one instant.
    size_t undeliveredBytes(Channel c) const;
    // What arrived at the PC's end but is not read from it yet, when the PC runs
    // in this process (TCP: the socket of this process connected to the channel;
    // SIZE_MAX when there is none, so that a wait for 0 cannot pass by mistake).
    size_t unreadInThisProcess(Channel c) const;

    // Every request byte, in order of arrival.
    Bytes requestBytes() const;
    // The whole requests so far, split by their headers.
    std::vector<Request> requests() const;
    // True once at least count whole requests arrived.
    bool waitRequests(size_t count, unsigned timeoutMs);

    // Closes the board's end of a channel (TCP: the connection; the listener takes
    // the next one; devices: the pipe, which is then no device for a new open).
    // TCP: a connection not yet accepted is waited for (at most 10 s).
    void closeChannel(Channel c);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Big-endian wire pieces for scripts.
Bytes be16(uint16_t v);
Bytes be32(uint32_t v);
Bytes be64(uint64_t v);
Bytes operator+(Bytes a, const Bytes& b);
// A chunk: tag, size of value, value.
Bytes chunk(uint32_t tag, const Bytes& value);
Bytes u32Chunk(uint32_t tag, uint32_t v);   // 'iw'/'uw' and the like, size 4
// 'str\0': size = length + pad + 4, the length, the bytes, pad = 4 - length % 4 zeros.
Bytes strChunk(const std::string& text);
// A message: kind, body length, body.
Bytes message(uint32_t kind, const Bytes& body);

}  // namespace linkpeer
