// RPCService: the remote-call endpoint. A KCPSocket (conversation id 1, IPv4, broadcast
// permitted) on which a peer sends an RPCMessage — a handler name and typed arguments — and the
// service calls the handler of that name with those arguments followed by the sender's
// endpoint. There are no replies: an answer is a call in the opposite direction.
//
// Handlers: a class derived from RPCService declares its own in Handlers() (they take
// precedence); others are bound by name from outside with Bind. Calls go one-to-one or
// one-to-many over KCP, as raw UDP datagrams to the broadcast address (IPUtils::BroadcastAddress,
// the "broadcastAddress" setting) over a range of ports, or straight to another service in the
// same process (no sender endpoint then).
//
// Everything received is decoded and dispatched in RPCTick, on the owner's thread. A call that
// does not decode, names no handler or does not fit its handler is logged and dropped; handler
// failures are caught and logged. Tick, call and dispose from one thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "network/IPUtils.h"
#include "network/KCPSocket.h"
#include "network/rpc/RPCArgs.h"
#include "network/rpc/RPCMethodHelper.h"

namespace Tarn::Network::RPCLite {

class RPCService {
public:
    static constexpr std::uint32_t KCP_KEY = 1;

    explicit RPCService(int port = 0);                 // 0: a port chosen by the system
    explicit RPCService(const IPEndPoint& bindPoint);  // a given local address (and port, 0: chosen)
    virtual ~RPCService();
    RPCService(const RPCService&) = delete;
    RPCService& operator=(const RPCService&) = delete;

    virtual void Dispose();  // stops receiving and sending, forgets the bindings
    bool IsRunning() const { return m_IsRunning; }
    const std::string& LogTag() const { return LOG_TAG; }

    // --- the local end
    IPEndPoint SelfEndPoint() { return m_Socket->SelfEndPoint(); }
    int SelfPort() const { return m_Socket->SelfPort(); }
    std::string SelfIP() const { return m_Socket->SelfIP(); }
    KCPSocket& Socket() { return *m_Socket; }

    // --- driving: receives and handles every queued call (owner's thread)
    void RPCTick();
    void RPCTick(std::uint32_t nowMS);  // with a given KCP clock time

    // --- calls
    // One to one and one to many: false when a call could not be encoded or handed to KCP.
    bool RPC(const IPEndPoint& target, std::string_view name, const RPCArgs& args = {});
    bool RPC(const std::vector<IPEndPoint>& listTargets, std::string_view name, const RPCArgs& args = {});
    void RPC(int beginPort, int endPort, std::string_view name,
             const RPCArgs& args = {});                                             // broadcast, ports [begin, end)
    void RPC(RPCService& target, std::string_view name, const RPCArgs& args = {});  // in process
    // The same with the arguments listed: RPC(target, "_RPC_Ping", std::int32_t{5}).
    template <typename Target, typename... A>
    requires(sizeof...(A) > 0 && !(sizeof...(A) == 1 && (std::is_same_v<std::remove_cvref_t<A>, RPCArgs> &&
                                                         ...))) auto RPC(Target&& target, std::string_view name,
                                                                         A&&... args) {
        return RPC(std::forward<Target>(target), name, RPCArgs{std::any(std::forward<A>(args))...});
    }
    template <typename... A>
    requires(sizeof...(A) > 0 && !(sizeof...(A) == 1 && (std::is_same_v<std::remove_cvref_t<A>, RPCArgs> &&
                                                         ...))) void RPC(int beginPort, int endPort,
                                                                         std::string_view name, A&&... args) {
        RPC(beginPort, endPort, name, RPCArgs{std::any(std::forward<A>(args))...});
    }

    bool SendMessage(const IPEndPoint& target, const RPCMessage& msg);
    bool SendMessage(const std::vector<IPEndPoint>& listTargets, const RPCMessage& msg);
    void SendBroadcast(int beginPort, int endPort, const RPCMessage& msg);

    // --- handlers bound from outside; a second Bind of a name replaces the first
    void Bind(std::string name, RPCMethodHelper::Method rpc);
    // f takes one to ten typed arguments, then const IPEndPoint& (see RPCMethodHelper.h).
    template <typename F>
    void Bind(std::string name, F&& f) {
        using Split = typename Detail::CallableTraits<F>::Split;
        BindHelper(typename Split::template Apply<HelperFor>::Helper(name, std::forward<F>(f)));
    }
    void Unbind(std::string_view name);
    bool IsBound(std::string_view name) const { return m_MapRPCBind.find(name) != m_MapRPCBind.end(); }

    // --- receiving
    void OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint);
    void HandleRPCMessage(const RPCMessage& msg, const IPEndPoint& target);
    void OnBindingRPCInvoke(const RPCMessage& msg, const IPEndPoint& target);

protected:
    // The class's own handlers; a derived class returns a table built from its base's.
    virtual const RPCHandlerTable& Handlers() const;

    std::string LOG_TAG = "RPCService";

private:
    template <typename... T>
    struct HelperFor {
        using Helper = std::conditional_t<sizeof...(T) == 0, RPCMethodHelper, RPCMethodHelperT<T...>>;
    };
    template <typename H>
    void BindHelper(H&& helper) {
        std::string name = helper.name;
        m_MapRPCBind[std::move(name)] = std::make_shared<std::remove_cvref_t<H>>(std::forward<H>(helper));
    }

    std::unique_ptr<KCPSocket> m_Socket;
    bool m_IsRunning = false;
    std::map<std::string, std::shared_ptr<RPCMethodHelper>, std::less<>>
        m_MapRPCBind;   // shared: a handler may rebind itself
    Bytes m_sendBytes;  // reused encoding of outgoing calls
};

}  // namespace Tarn::Network::RPCLite
