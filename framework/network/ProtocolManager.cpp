/*
 * Packs outgoing records into a head plus body and hands them to ConnectManager, and turns
 * received bytes back into records for listeners. OnRecv gathers bytes in one stream per
 * connection and has TryHandleOneProtocol cut whole messages from it, which DispatchProtocol
 * passes to a waiting request and to the pid's standing listeners. Send and DispatchProtocol share
 * the list of pending requests, matched by index, and Update must be called regularly for
 * unanswered ones to time out. One receive buffer and one send buffer serve every connection, so
 * nothing may keep a view into them.
 */
#include "network/ProtocolManager.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "network/ConnectManager.h"
#include "network/ProtocolHead.h"
#include "network/TarnEncoding.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {

namespace {

// Listener calls are a dispatch boundary: a failure is logged and stays with that listener.
template <typename F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debuger::LogError(ProtocolManager::TAG, "{0} Error:{1}", what, e.what());
    } catch (...) {
        Debuger::LogError(ProtocolManager::TAG, "{0} Error: unknown", what);
    }
}

// The static start is set on the first call, so the count begins near 0 then. The steady clock
// keeps changes of the system time from expiring requests early or late.
double SecondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The listener is given the pid stored with the request (request pid + 1), not the one in the
// received head. Either callback may be empty, because a request needs only one of the two.
void PTLListenerHelper::Dispatch(const std::any& record) const {
    if (listener) listener(pid, record);
}

void PTLListenerHelper::DispatchError(NetErrorCode code) const {
    if (errorListener) errorListener(pid, code);
}

ProtocolManager::ProtocolManager() { Init(); }

// Pending requests are discarded without calling their error listeners. A clock set through
// SetClock stays in place.
void ProtocolManager::Init() {
    m_mapPTLType.clear();
    m_mapPID2Listener.clear();
    m_lstRspListener.clear();
    m_mapPTLStream.clear();
    m_recvBufferTemp = NetBuffer(PTLStreamMaxLen);
    m_sendBufferTemp = NetBuffer(PTLStreamMaxLen);
    m_index = 0;
}

void ProtocolManager::SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

double ProtocolManager::Now() const { return m_clock ? m_clock() : SecondsSinceStart(); }

// New() creates an empty message of the same type, so the caller's prototype need not outlive the
// call and its field values are not taken over.
void ProtocolManager::Register(std::uint32_t pid, const google::protobuf::Message& prototype) {
    m_mapPTLType[pid].reset(prototype.New());
}

Engine::EventHandle ProtocolManager::AddListener(std::uint32_t pid, ProtocolListener listener) {
    if (!listener) return 0;
    return m_mapPID2Listener[pid].Add(std::move(listener));
}

void ProtocolManager::RemoveListener(std::uint32_t pid, Engine::EventHandle handle) {
    // find instead of operator[], so that removing from an unknown pid does not create an empty
    // event for it.
    const auto it = m_mapPID2Listener.find(pid);
    if (it != m_mapPID2Listener.end()) it->second.Remove(handle);
}

int ProtocolManager::Send(std::uint32_t pid, const google::protobuf::Message* req, std::uint32_t connId) {
    return Send(pid, req, connId, nullptr, nullptr, nullptr);
}

// Registers the response type, records the waiting request, then builds head and body in
// m_sendBufferTemp and sends them. The request is recorded before anything is sent, so a result of
// -1 does not remove it: it stays pending until Update ends it with Timeout.
int ProtocolManager::Send(std::uint32_t pid, const google::protobuf::Message* req, std::uint32_t connId,
                          const google::protobuf::Message* rspType, ProtocolListener listener,
                          ErrorListener errorListener) {
    if (rspType) Register(pid + 1, *rspType);

    std::uint32_t index = 0;
    if (listener || errorListener) {
        // Incremented before use, so the first request gets 1; 0 in a head means that no reply is
        // awaited.
        index = ++m_index;
        m_lstRspListener.push_back({pid + 1, index, std::move(listener), std::move(errorListener), Now()});
    }

    if (req) {
        PBSerializer::NSerialize(*req, m_sendBody);
    } else {
        // A null req goes out as a head with dataSize 0. m_sendBody is reused between calls and
        // would otherwise still hold the previous body.
        m_sendBody.clear();
    }
    ProtocolHead head;
    head.pid = pid;
    head.index = index;
    head.dataSize = static_cast<std::int32_t>(m_sendBody.size());
    head.checksum = TarnEncoding::CheckSum(m_sendBody);

    m_sendBufferTemp.Clear();
    head.Serialize(m_sendBufferTemp);
    if (m_sendBufferTemp.AddBytes(m_sendBody) < 0) return -1;  // over 102400 bytes: logged by the buffer
    return ConnectManager::Instance().Send(connId, m_sendBufferTemp.GetBytes(), m_sendBufferTemp.Length());
}

void ProtocolManager::OnRecv(std::uint32_t connId, const std::uint8_t* buffer, int len) {
    if (buffer == nullptr || len <= 0) return;
    auto it = m_mapPTLStream.find(connId);
    if (it == m_mapPTLStream.end()) it = m_mapPTLStream.emplace(connId, NetBuffer(PTLStreamMaxLen)).first;
    NetBuffer& stream = it->second;

    // Unconsumed bytes always start at index 0 (compaction after each message), so a head is
    // read from there; more bytes than the stream holds are taken in turns between parses.
    int offset = 0;
    while (offset < len) {
        // Takes no more than the free space. With 100000 of 102400 bytes in use, a receive of 5000
        // adds 2400 first and the other 2600 once parsing has freed room.
        const int take = std::min(len - offset, stream.Capacity() - stream.Length());
        if (take > 0) {
            stream.AddBytes(std::span<const std::uint8_t>(buffer + offset, static_cast<std::size_t>(take)));
            offset += take;
        }
        bool handled = false;
        Take result = Take::Incomplete;
        while (stream.Length() > 0 && (result = TryHandleOneProtocol(stream, connId)) == Take::Message) {
            handled = true;
            // Moves the unread rest to index 0, where the next TryHandleOneProtocol call looks for
            // a head.
            stream.Arrangement();
        }
        // A discarded stream takes the rest of this receive with it: it is the same broken data.
        if (result == Take::Dropped) return;
        if (take == 0 && !handled) {
            // A full stream that holds no whole message cannot come from valid heads.
            Debuger::LogError(TAG, "OnRecv() stream full without a whole message, connId:{0}", connId);
            stream.Clear();
            return;
        }
    }
}

// Tries to handle the one message that starts at index 0. Incomplete leaves the bytes for a later
// receive, Message leaves the position just behind the message so that the caller can compact, and
// Dropped means the stream has been emptied.
ProtocolManager::Take ProtocolManager::TryHandleOneProtocol(NetBuffer& stream, std::uint32_t connId) {
    // An earlier Incomplete attempt may have read the head and moved the position 14 bytes on, so
    // each attempt starts again at 0.
    stream.Position(0);
    ProtocolHead head;
    if (!ProtocolHead::TryDeserialize(stream, head)) return Take::Incomplete;  // not even a whole head

    // The size comes from the peer: judge it before waiting for or copying that many bytes.
    const int maxBody = std::min(m_recvBufferTemp.Capacity(), stream.Capacity() - ProtocolHead::Length);
    // With capacities of 102400 the largest body is 102400 - 14 = 102386 bytes. A larger one could
    // never be completed in the stream, and a negative size would become huge in the cast to
    // size_t below.
    if (head.dataSize < 0 || head.dataSize > maxBody) {
        Debuger::LogError(TAG, "OnRecv() 缓冲空间不够！ connId:{0}, dataSize:{1}, RecvBuffCapacity:{2}", connId,
                          head.dataSize, m_recvBufferTemp.Capacity());
        stream.Clear();
        return Take::Dropped;
    }
    if (stream.Length() < head.dataSize + ProtocolHead::Length) return Take::Incomplete;

    m_recvBufferTemp.Clear();
    m_recvBufferTemp.AddBytes(stream.Data().subspan(ProtocolHead::Length, static_cast<std::size_t>(head.dataSize)));
    stream.Position(ProtocolHead::Length + head.dataSize);

    const std::span<const std::uint8_t> body = m_recvBufferTemp.Data();
    if (TarnEncoding::CheckSum(body) != head.checksum) {
        Debuger::LogError(TAG, "OnRecv() CheckSum失败！ connId:{0}, dataSize:{1}, RecvBuffSize:{2}", connId,
                          head.dataSize, stream.Length());
        stream.Clear();
        return Take::Dropped;
    }

    std::any record;
    // Checked here because DeserializeProtocol returns an empty any both for a pid without a type
    // and for a body that does not decode, and the two are handled differently.
    if (m_mapPTLType.contains(head.pid)) {
        record = DeserializeProtocol(head.pid, body.data(), static_cast<int>(body.size()));
        if (!record.has_value()) {
            // The framing is intact: only this message is lost.
            Debuger::LogError(TAG, "OnRecv() pid:{0} body does not decode, connId:{1}, dataSize:{2}", head.pid, connId,
                              head.dataSize);
            return Take::Message;
        }
    } else {
        // Copied, because body only views m_recvBufferTemp, which the next message overwrites.
        record = Bytes(body.begin(), body.end());
    }
    DispatchProtocol(head.pid, head.index, record);
    return Take::Message;
}

std::any ProtocolManager::DeserializeProtocol(std::uint32_t pid, const std::uint8_t* buffer, int len) const {
    const auto it = m_mapPTLType.find(pid);
    if (it == m_mapPTLType.end() || len < 0) return {};
    std::unique_ptr<google::protobuf::Message> message =
        PBSerializer::NDeserializeNew(buffer, static_cast<std::size_t>(len), *it->second);
    if (!message) return {};
    // RecordAs finds the record only under this exact type, since any_cast does not convert
    // between pointer types. A unique_ptr could not be stored, as std::any requires copyable
    // values.
    return std::shared_ptr<const google::protobuf::Message>(std::move(message));
}

void ProtocolManager::DispatchProtocol(std::uint32_t pid, std::uint32_t index, const std::any& record) {
    if (index != 0) {
        const auto it = std::find_if(m_lstRspListener.begin(), m_lstRspListener.end(),
                                     [index](const PTLListenerHelper& h) { return h.index == index; });
        if (it != m_lstRspListener.end()) {
            // Moved out and erased before the call: the listener may send a new request, which can
            // reallocate the vector and invalidate the iterator. It also means that a second
            // response with the same index finds no entry and is only logged.
            const PTLListenerHelper helper = std::move(*it);
            m_lstRspListener.erase(it);
            Guarded("DispatchProtocol()", [&] { helper.Dispatch(record); });
        } else {
            Debuger::LogWarning(TAG, "DispatchProtocol() pid:{0}, index:{1} 重复收到！", pid, index);
        }
    }
    // Runs whether or not a request was waiting, so the response to a request reaches the pid's
    // standing listeners too.
    const auto listeners = m_mapPID2Listener.find(pid);
    if (listeners != m_mapPID2Listener.end() && listeners->second) {
        Guarded("DispatchProtocol()", [&] { listeners->second(pid, record); });
    } else {
        Debuger::LogWarning(TAG, "DispatchProtocol() pid:{0} 没有监听者！", pid);
    }
}

// Pending requests do not record their connection, so those sent over connId stay until they are
// answered or time out.
void ProtocolManager::RemoveStream(std::uint32_t connId) { m_mapPTLStream.erase(connId); }

int ProtocolManager::BufferedBytes(std::uint32_t connId) const {
    const auto it = m_mapPTLStream.find(connId);
    return it == m_mapPTLStream.end() ? 0 : it->second.Length();
}

void ProtocolManager::Update() { Update(Now()); }

void ProtocolManager::Update(double now) {
    // Take the expired entries out first: an error listener may send a new request.
    std::vector<PTLListenerHelper> expired;
    for (auto it = m_lstRspListener.begin(); it != m_lstRspListener.end();) {
        // The limit itself counts as expired: a request stamped 3.0 ends at the first Update with
        // now at 13.0 or later.
        if (now - it->timestamp >= PTLTimeoutValue) {
            expired.push_back(std::move(*it));
            it = m_lstRspListener.erase(it);
        } else {
            ++it;
        }
    }
    for (const PTLListenerHelper& helper : expired) {
        Guarded("Update()", [&] { helper.DispatchError(NetErrorCode::Timeout); });
    }
}

}  // namespace Tarn::Network
