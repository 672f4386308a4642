#include "scripted_peer.h"

namespace linkpeer {

struct ScriptedPeer::Impl {};

Script split(const Bytes& bytes, const std::vector<size_t>&, unsigned) { return {Piece{bytes, 0}}; }
ScriptedPeer::ScriptedPeer(Transport, std::string) {}
ScriptedPeer::~ScriptedPeer() = default;
bool ScriptedPeer::start() { return false; }
uint16_t ScriptedPeer::basePort() const { return 0; }
bool ScriptedPeer::waitConnected(Channel, unsigned) { return false; }
void ScriptedPeer::play(Channel, Script) {}
void ScriptedPeer::answer(uint32_t, Channel, Script, bool) {}
bool ScriptedPeer::waitPlayed(Channel, unsigned) { return false; }
Bytes ScriptedPeer::requestBytes() const { return {}; }
std::vector<Request> ScriptedPeer::requests() const { return {}; }
bool ScriptedPeer::waitRequests(size_t, unsigned) { return false; }
void ScriptedPeer::closeChannel(Channel) {}
Bytes be16(uint16_t) { return {}; }
Bytes be32(uint32_t) { return {}; }
Bytes be64(uint64_t) { return {}; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
Bytes chunk(uint32_t, const Bytes&) { return {}; }
Bytes u32Chunk(uint32_t, uint32_t) { return {}; }
Bytes strChunk(const std::string&) { return {}; }
Bytes message(uint32_t, const Bytes&) { return {}; }

}  // namespace linkpeer
