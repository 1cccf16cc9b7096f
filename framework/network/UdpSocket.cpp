/*
 * Wraps one datagram socket whose descriptor is opened in the constructor and released by Close,
 * with -1 standing for no socket. Failures are reported through return values and log lines, not
 * exceptions, so a failed constructor leaves an object whose calls do nothing useful but can still
 * be made. The SocketOps functions hold the system calls that work on a bare descriptor.
 */
#include "network/UdpSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/Debuger.h"

namespace Tarn::Network {

namespace SocketOps {

int Open(AddressFamily family) {
    const int domain = family == AddressFamily::IPv6 ? AF_INET6 : AF_INET;
    return ::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

// Asks the system instead of remembering the requested port, so the port chosen for a bind to port
// 0 is found as well.
int LocalPort(int fd) {
    if (fd < 0) return 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&addr)).port;
}

bool SetBroadcast(int fd, bool enable) {
    const int value = enable ? 1 : 0;
    return fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

void ShutdownAndClose(int fd, std::string_view logTag) {
    if (fd < 0) return;
    // An unconnected datagram socket answers ENOTCONN but still wakes a blocked receive.
    if (::shutdown(fd, SHUT_RDWR) != 0 && errno != ENOTCONN)
        Debuger::LogWarning(logTag, std::string("Close() ") + std::strerror(errno));
    ::close(fd);
}

}  // namespace SocketOps

// A family other than IPv6 is treated as IPv4, so m_AddrFamily matches the domain that Open uses.
UdpSocket::UdpSocket(AddressFamily family, bool enableBlockOnRecv)
    : m_AddrFamily(family == AddressFamily::IPv6 ? AddressFamily::IPv6 : AddressFamily::IPv4),
      m_EnableBlockOnRecv(enableBlockOnRecv) {
    m_SystemSocket = SocketOps::Open(m_AddrFamily);
    if (m_SystemSocket < 0) Debuger::LogError(LOG_TAG, std::string("UdpSocket() ") + std::strerror(errno));
}

UdpSocket::~UdpSocket() { Close(); }

int UdpSocket::Bind(int port) {
    Debuger::Log(LOG_TAG, "Bind() port = " + std::to_string(port));
    if (m_SystemSocket < 0) return 0;
    sockaddr_storage addr;
    const unsigned len = IPUtils::GetIPEndPointAny(m_AddrFamily, port).ToSockAddr(addr);
    if (len == 0 || ::bind(m_SystemSocket, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        Debuger::LogError(LOG_TAG, "Bind() port = " + std::to_string(port) + ": " + std::strerror(errno));
        return 0;
    }
    m_IsActive = true;
    return SelfPort();
}

int UdpSocket::SelfPort() const { return SocketOps::LocalPort(m_SystemSocket); }

void UdpSocket::SetEnableBroadcast(bool enable) {
    // The flag follows only a successful system call, so EnableBroadcast keeps the last setting
    // that took effect.
    if (SocketOps::SetBroadcast(m_SystemSocket, enable)) m_IsBroadcast = enable;
}

// A datagram longer than maxsize is cut to fit and its rest is lost. An empty datagram also
// returns 0, but unlike the other cases of 0 it sets remoteEP.
int UdpSocket::ReceiveFrom(std::uint8_t* buffer, int maxsize, IPEndPoint& remoteEP) {
    if (m_SystemSocket < 0 || buffer == nullptr || maxsize <= 0) return 0;
    sockaddr_storage from{};
    // Must hold the size of the address storage on entry; recvfrom replaces it with the length of
    // the sender's address.
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(m_SystemSocket, buffer, static_cast<std::size_t>(maxsize),
                                 m_EnableBlockOnRecv ? 0 : MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        Debuger::LogWarning(LOG_TAG, std::string("ReceiveFrom() ") + std::strerror(errno));
        return -1;
    }
    const IPEndPoint sender = IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&from));
    // A sender is expected only when remoteEP has both a specific address and a port. As remoteEP
    // is overwritten on success, a caller that reuses it accepts only that first sender from then
    // on; pass a fresh one to hear others.
    const bool expecting = !remoteEP.IsNone() && !remoteEP.address.IsAny() && remoteEP.port != 0;
    if (expecting && sender != remoteEP) {
        Debuger::LogWarning(LOG_TAG, "ReceiveFrom() 收到一个自来陌生IP:Port(" + sender.ToString() + ")的数据包！");
        // The stranger's datagram has already been taken from the socket and written into buffer,
        // so it is gone and the buffer's old content with it.
        return 0;
    }
    remoteEP = sender;
    return static_cast<int>(n);
}

int UdpSocket::SendTo(const std::uint8_t* buffer, int size, const IPEndPoint& remoteEP) {
    if (m_SystemSocket < 0 || buffer == nullptr || size < 0) return -1;
    sockaddr_storage to;
    const unsigned len = remoteEP.ToSockAddr(to);
    if (len == 0) return -1;
    const ssize_t n =
        ::sendto(m_SystemSocket, buffer, static_cast<std::size_t>(size), 0, reinterpret_cast<sockaddr*>(&to), len);
    if (n < 0) Debuger::LogWarning(LOG_TAG, "SendTo() " + remoteEP.ToString() + ": " + std::strerror(errno));
    return static_cast<int>(n);
}

void UdpSocket::Close() {
    SocketOps::ShutdownAndClose(m_SystemSocket, LOG_TAG);
    // Makes a repeated Close harmless, such as the destructor's after an explicit one:
    // ShutdownAndClose ignores negative descriptors, and a number the system has since reused is
    // not closed.
    m_SystemSocket = -1;
    m_IsActive = false;
}

}  // namespace Tarn::Network
