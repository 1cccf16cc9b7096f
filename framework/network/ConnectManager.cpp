/*
 * Keeps connections under caller-chosen ids and passes traffic to them by id. The map owns each
 * connection from CreateConnection until DisposeConnection or Init, so the raw pointers handed out
 * are valid only that long. Nothing here takes a lock.
 */
#include "network/ConnectManager.h"

#include "runtime/Debuger.h"

namespace Tarn::Network {

void ConnectManager::Init() { m_mapConnection.clear(); }

IConnection* ConnectManager::CreateConnection(std::uint32_t connId, const Factory& factory, std::string_view ip,
                                              int port) {
    if (m_mapConnection.contains(connId)) {
        Debuger::LogError(TAG, "CreateConnection() connId:{0} is already in use", connId);
        return nullptr;
    }
    // An empty std::function would throw when called, so it is treated like a factory that makes
    // nothing.
    std::unique_ptr<IConnection> connection = factory ? factory() : nullptr;
    if (!connection) {
        Debuger::LogError(TAG, "CreateConnection() connId:{0} could not be made", connId);
        return nullptr;
    }
    IConnection* made = connection.get();
    m_mapConnection.emplace(connId, std::move(connection));
    // Connecting comes after storing, so code run by Connect can already find the id. Connect
    // returns no result: a non-null return means the connection was made, not that it is
    // connected.
    made->Connect(ip, port);
    return made;
}

void ConnectManager::DisposeConnection(std::uint32_t connId) {
    const auto it = m_mapConnection.find(connId);
    if (it == m_mapConnection.end()) return;
    // Taking the connection out first frees the id, and a nested DisposeConnection for it during
    // Dispose() does nothing.
    std::unique_ptr<IConnection> connection = std::move(it->second);
    m_mapConnection.erase(it);
    connection->Dispose();
}

IConnection* ConnectManager::GetConnection(std::uint32_t connId) const {
    const auto it = m_mapConnection.find(connId);
    return it == m_mapConnection.end() ? nullptr : it->second.get();
}

int ConnectManager::Send(std::uint32_t connId, const std::uint8_t* buffer, int len) {
    IConnection* connection = GetConnection(connId);
    if (!connection) {
        Debuger::LogError(TAG, "Send() connId:{0} 不存在！", connId);
        return -1;
    }
    return connection->Send(buffer, len);
}

int ConnectManager::Recv(std::uint32_t connId, std::span<std::uint8_t> buffer, int offset) {
    IConnection* connection = GetConnection(connId);
    if (!connection) {
        Debuger::LogError(TAG, "Recv() connId:{0} 不存在！", connId);
        return -1;
    }
    return connection->Recv(buffer, offset);
}

}  // namespace Tarn::Network
