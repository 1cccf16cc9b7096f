// UdpSocket: a plain UDP socket (no KCP), blocking or not on receive. A framework utility; the
// game's own traffic goes through KCPSocket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "network/IPUtils.h"

namespace Tarn::Network {

class UdpSocket {
public:
    static constexpr std::string_view LOG_TAG = "UdpSocket";

    UdpSocket(AddressFamily family, bool enableBlockOnRecv);
    ~UdpSocket();  // Dispose()
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int Bind(int port = 0);  // to the any-address; the bound port, 0 when there is no socket
    // One datagram into buffer: its size; 0 when nothing is pending (non-blocking) or when
    // remoteEP named an expected sender and another sent it; -1 on an error. remoteEP becomes
    // the sender.
    int ReceiveFrom(std::uint8_t* buffer, int maxsize, IPEndPoint& remoteEP);
    int SendTo(const std::uint8_t* buffer, int size, const IPEndPoint& remoteEP);  // bytes sent, -1 error
    void Close();  // shuts down both directions, closes, inactive
    void Dispose() { Close(); }

    bool IsActive() const { return m_IsActive; }
    bool EnableBroadcast() const { return m_IsBroadcast; }
    void SetEnableBroadcast(bool enable);
    std::string SelfIP() const { return IPUtils::SelfIP(); }
    int SelfPort() const;
    int SystemSocket() const { return m_SystemSocket; }
    AddressFamily Family() const { return m_AddrFamily; }

private:
    bool m_IsActive = false;
    int m_SystemSocket = -1;
    AddressFamily m_AddrFamily;
    bool m_IsBroadcast = false;
    bool m_EnableBlockOnRecv;
};

// Socket helpers shared by UdpSocket and KCPSocket.
namespace SocketOps {
int Open(AddressFamily family);  // a UDP socket with close-on-exec, -1 on failure
int LocalPort(int fd);           // the bound port, 0 when unknown
bool SetBroadcast(int fd, bool enable);
void ShutdownAndClose(int fd, std::string_view logTag);  // a failed shutdown is a warning
}  // namespace SocketOps

}  // namespace Tarn::Network
