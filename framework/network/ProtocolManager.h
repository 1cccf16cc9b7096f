// ProtocolManager: typed messages framed over numbered connections (ConnectManager). Each
// message is a 14-byte ProtocolHead (pid, index, dataSize, checksum) and a body, the record
// encoded by PBSerializer. Received bytes are gathered per connection and parsed as whole
// messages only, so a message may arrive split across receives or several in one. Checked
// bodies are decoded by the pid's registered record type (raw bytes when none) and dispatched:
// first to the request waiting on the head's index (its response pid = request pid + 1), then
// to the pid's standing listeners. Unanswered requests end with Timeout after 10 s.
//
// A message that cannot be framed (negative or oversized dataSize, checksum mismatch) drops
// what is buffered for that connection with a log line; a body that does not decode drops that
// message only. Listener failures are caught and logged. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <google/protobuf/message.h>

#include "Engine/Event.h"
#include "module/Module.h"
#include "network/IConnection.h"
#include "network/NetBuffer.h"
#include "network/PBSerializer.h"

namespace Tarn::Network {

// The record a listener receives: a std::shared_ptr<const google::protobuf::Message> for a pid
// with a registered type, the body's Bytes otherwise. RecordAs reads the typed form.
using ProtocolListener = std::function<void(std::uint32_t pid, const std::any& record)>;
using ErrorListener = std::function<void(std::uint32_t pid, NetErrorCode code)>;

template <typename T>
const T* RecordAs(const std::any& record) {
    if (const auto* message = std::any_cast<std::shared_ptr<const google::protobuf::Message>>(&record)) {
        return dynamic_cast<const T*>(message->get());
    }
    return nullptr;
}

struct PTLListenerHelper {
    std::uint32_t pid = 0;
    std::uint32_t index = 0;
    ProtocolListener listener;
    ErrorListener errorListener;
    double timestamp = 0;  // seconds since start when the request was sent

    void Dispatch(const std::any& record) const;
    void DispatchError(NetErrorCode code) const;
};

class ProtocolManager : public Tarn::Singleton<ProtocolManager> {
public:
    static constexpr const char* TAG = "ProtocolManager";
    static constexpr int PTLStreamMaxLen = 102400;   // receive stream of each connection
    static constexpr double PTLTimeoutValue = 10.0;  // seconds until a pending request fails

    void Init();  // empty maps, list and buffers; request indexes restart at 1

    // Clock for request time stamps and time-outs, in seconds (default: real time since start).
    void SetClock(std::function<double()> clock);

    // --- record types and standing listeners
    void Register(std::uint32_t pid, const google::protobuf::Message& prototype);  // replaces
    template <typename T>
    void Register(std::uint32_t pid) {
        Register(pid, T::default_instance());
    }
    Engine::EventHandle AddListener(std::uint32_t pid, ProtocolListener listener);  // each add is its own
    void RemoveListener(std::uint32_t pid, Engine::EventHandle handle);

    // --- sending; the result is the connection's (bytes sent) or -1
    int Send(std::uint32_t pid, const google::protobuf::Message* req, std::uint32_t connId);
    // A request: with a listener or an error listener it gets the next index and waits for
    // the response (pid + 1, same index), whose type rspType registers when given.
    int Send(std::uint32_t pid, const google::protobuf::Message* req, std::uint32_t connId,
             const google::protobuf::Message* rspType, ProtocolListener listener, ErrorListener errorListener);
    template <typename TRsp>
    int Send(std::uint32_t pid, const google::protobuf::Message* req, std::uint32_t connId, ProtocolListener listener,
             ErrorListener errorListener) {
        return Send(pid, req, connId, &TRsp::default_instance(), std::move(listener), std::move(errorListener));
    }

    // --- receiving: bytes as a connection delivered them
    void OnRecv(std::uint32_t connId, const std::uint8_t* buffer, int len);
    void RemoveStream(std::uint32_t connId);  // forgets a closed connection's buffered bytes

    // --- per frame: pending requests older than 10 s end with Timeout
    void Update();
    void Update(double now);

    Bytes SerializeProtocol(const google::protobuf::Message* ptlObj) const { return PBSerializer::NSerialize(ptlObj); }
    // The pid's type decoded from the bytes; empty when it has no type or they do not decode.
    std::any DeserializeProtocol(std::uint32_t pid, const std::uint8_t* buffer, int len) const;

    // --- inspection (tests, diagnostics)
    std::size_t PendingCount() const { return m_lstRspListener.size(); }
    int BufferedBytes(std::uint32_t connId) const;  // bytes waiting in the connection's stream

private:
    friend class Tarn::Singleton<ProtocolManager>;
    ProtocolManager();

    enum class Take { Message, Incomplete, Dropped };  // Dropped: the stream was discarded
    Take TryHandleOneProtocol(NetBuffer& stream, std::uint32_t connId);
    void DispatchProtocol(std::uint32_t pid, std::uint32_t index, const std::any& record);
    double Now() const;

    std::map<std::uint32_t, std::unique_ptr<google::protobuf::Message>> m_mapPTLType;  // empty records of each type
    std::map<std::uint32_t, Engine::Event<std::uint32_t, const std::any&>> m_mapPID2Listener;
    std::vector<PTLListenerHelper> m_lstRspListener;  // oldest first
    std::map<std::uint32_t, NetBuffer> m_mapPTLStream;
    NetBuffer m_recvBufferTemp;
    NetBuffer m_sendBufferTemp;
    Bytes m_sendBody;
    std::uint32_t m_index = 0;
    std::function<double()> m_clock;
};

}  // namespace Tarn::Network
