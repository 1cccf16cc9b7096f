// IConnection: a numbered stream connection that the framed message layer sends through and
// receives from (ConnectManager, ProtocolManager). No connection type exists in the game; a
// transport that wants framed messages implements this and registers with ConnectManager.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace Tarn::Network {

enum class NetErrorCode : std::int32_t {
    UnkownError = -1,
    NoError = 0,
    Timeout = 1,
    Disconnected = 2,
};

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual void Connect(std::string_view ip, int port) = 0;
    virtual void Close() = 0;
    virtual void Dispose() = 0;
    virtual int Send(const std::uint8_t* buffer, int len) = 0;         // bytes sent, or -1
    virtual int Recv(std::span<std::uint8_t> buffer, int offset) = 0;  // bytes received into buffer[offset..]
};

using ConnectErrorListener = std::function<void(std::uint32_t connId, NetErrorCode errcode)>;

}  // namespace Tarn::Network
