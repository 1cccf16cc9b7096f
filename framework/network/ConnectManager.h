// ConnectManager: the numbered connections of the framed message layer. Makes a connection of
// a given type, keeps it under its id, and forwards sends and receives to it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "module/Module.h"
#include "network/IConnection.h"

namespace Tarn::Network {

class ConnectManager : public Tarn::Singleton<ConnectManager> {
public:
    static constexpr const char* TAG = "ConnectManager";
    using Factory = std::function<std::unique_ptr<IConnection>()>;

    void Init();  // forgets every connection (without disposing them)

    // Makes a connection with factory, stores it under connId and connects it; null (and an
    // error line) when the id is in use or the factory makes nothing.
    IConnection* CreateConnection(std::uint32_t connId, const Factory& factory, std::string_view ip, int port);
    template <typename T>
    IConnection* CreateConnection(std::uint32_t connId, std::string_view ip, int port) {
        return CreateConnection(
            connId, [] { return std::unique_ptr<IConnection>(new T()); }, ip, port);
    }
    void DisposeConnection(std::uint32_t connId);  // removes it and calls its Dispose()
    IConnection* GetConnection(std::uint32_t connId) const;

    // Forward to the connection; -1 and an error line for an unknown id.
    int Send(std::uint32_t connId, const std::uint8_t* buffer, int len);
    int Recv(std::uint32_t connId, std::span<std::uint8_t> buffer, int offset);

    void Update() {}  // per frame: nothing to do
    void AddErrorListener(const ConnectErrorListener&) {}
    void RemoveErrorListener(const ConnectErrorListener&) {}

private:
    friend class Tarn::Singleton<ConnectManager>;
    ConnectManager() = default;

    std::map<std::uint32_t, std::unique_ptr<IConnection>> m_mapConnection;
};

}  // namespace Tarn::Network
