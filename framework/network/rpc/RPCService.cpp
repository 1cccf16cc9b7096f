/*
 * Sends named calls over a KCP socket and runs the handlers for those that arrive. Outgoing calls
 * become one RPCMessage, encoded into the shared m_sendBytes and handed to the socket per target
 * or per broadcast port. RPCTick drives the socket, whose listener leads through OnReceive to
 * HandleRPCMessage; that tries the class's own handler table first and then the handlers bound at
 * run time. A failing call is logged on the receiving side and no reply goes to the sender. After
 * Dispose, ticks and sends do nothing.
 */
#include "network/rpc/RPCService.h"

#include <algorithm>
#include <exception>

#include "network/LogText.h"
#include "runtime/Debuger.h"

namespace Tarn::Network::RPCLite {

namespace Detail {

// Names the stored type for the mismatch text in Convert, such as "argument 0 is Long, expects
// Int".
std::string ValueTypeName(const std::any& value) {
    if (!value.has_value()) return "none";
    const std::type_info& t = value.type();
    if (t == typeid(std::int32_t)) return "Int";
    if (t == typeid(std::uint32_t)) return "UInt";
    if (t == typeid(std::int64_t)) return "Long";
    if (t == typeid(std::uint64_t)) return "ULong";
    if (t == typeid(std::int16_t)) return "Short";
    if (t == typeid(std::uint16_t)) return "UShort";
    if (t == typeid(double)) return "Double";
    if (t == typeid(float)) return "Float";
    if (t == typeid(std::uint8_t)) return "Byte";
    if (t == typeid(bool)) return "Bool";
    if (t == typeid(std::string)) return "String";
    if (t == typeid(Bytes)) return "ByteArray";
    return "value";
}

}  // namespace Detail

namespace {

// A call made directly on another service in this process carries no endpoint and shows as "null".
std::string TargetText(const IPEndPoint& target) { return target.IsNone() ? "null" : target.ToString(); }

// Refused calls are the peers' to cause: a few lines per second, whatever arrives.
LogLimiter& RefusalLog() {
    // One limiter for all services in the process, so refusals on one use up the same allowance as
    // those on another.
    static LogLimiter limiter;
    return limiter;
}

}  // namespace

RPCService::RPCService(int port) : RPCService(IPEndPoint(IPUtils::IPEP_Any.address, port)) {}

RPCService::RPCService(const IPEndPoint& bindPoint) {
    // The "any" address takes the port-only constructor and names IPv4 explicitly; a specific
    // address is passed on whole.
    m_Socket = bindPoint.address.IsAny() ? std::make_unique<KCPSocket>(bindPoint.port, KCP_KEY, AddressFamily::IPv4)
                                         : std::make_unique<KCPSocket>(bindPoint, KCP_KEY);
    m_Socket->AddReceiveListener([this](const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
        OnReceive(buffer, size, remotePoint);
    });
    m_Socket->SetEnableBroadcast(true);
    m_IsRunning = true;
    LOG_TAG = "RPCService[" + std::to_string(m_Socket->SelfPort()) + "]";
    Debuger::Log(LOG_TAG, "RPCSocket() port:{0}", m_Socket->SelfPort());
}

RPCService::~RPCService() {
    // Skipped when Dispose already ran. The qualified name says plainly that the base version
    // runs, as the derived part is gone by now.
    if (m_IsRunning) RPCService::Dispose();
}

void RPCService::Dispose() {
    Debuger::Log(LOG_TAG, "Dispose()");
    // Cleared first, so a tick or send from here on returns before it touches the socket.
    m_IsRunning = false;
    m_Socket->Dispose();
    m_MapRPCBind.clear();
}

const RPCHandlerTable& RPCService::Handlers() const {
    // The base class has no handlers of its own; derived tables start from a copy of this one.
    static const RPCHandlerTable none;
    return none;
}

void RPCService::RPCTick() {
    if (m_IsRunning) m_Socket->Update();
}

void RPCService::RPCTick(std::uint32_t nowMS) {
    if (m_IsRunning) m_Socket->Update(nowMS);
}

// --- calls

bool RPCService::RPC(const IPEndPoint& target, std::string_view name, const RPCArgs& args) {
    Debuger::Log(LOG_TAG, "RPC() 1对1调用, name:{0}, target:{1}", LogText(name), TargetText(target));
    return SendMessage(target, MakeMessage(name, args));
}

bool RPCService::RPC(const std::vector<IPEndPoint>& listTargets, std::string_view name, const RPCArgs& args) {
    // Built once, so every target gets the same bytes.
    const RPCMessage msg = MakeMessage(name, args);
    Debuger::Log(LOG_TAG, "RPC() 1对多调用, Begin, msg:{0}", ToString(msg));
    const bool sent = SendMessage(listTargets, msg);
    Debuger::Log(LOG_TAG, "RPC() 1对多调用, End!");
    return sent;
}

void RPCService::RPC(int beginPort, int endPort, std::string_view name, const RPCArgs& args) {
    const RPCMessage msg = MakeMessage(name, args);
    Debuger::Log(LOG_TAG, "RPC() 广播调用, PortRange:{0}-{1}, Begin, msg:{2}", beginPort, endPort, ToString(msg));
    SendBroadcast(beginPort, endPort, msg);
}

// Runs the target's handler before returning, without any socket. The arguments still pass through
// their wire form, so an empty string arrives as no value here too.
void RPCService::RPC(RPCService& target, std::string_view name, const RPCArgs& args) {
    target.HandleRPCMessage(MakeMessage(name, args), IPEndPoint{});
}

bool RPCService::SendMessage(const IPEndPoint& target, const RPCMessage& msg) {
    return SendMessage(std::vector<IPEndPoint>{target}, msg);
}

bool RPCService::SendMessage(const std::vector<IPEndPoint>& listTargets, const RPCMessage& msg) {
    if (!m_IsRunning) return false;
    // Separate from RefusalLog, so a flood of bad incoming calls does not silence reports of
    // failed sends.
    static LogLimiter failures;
    std::uint32_t held = 0;
    // Encodes once for the whole list; the loop below only reads m_sendBytes.
    if (!PBSerializer::NSerialize(msg, m_sendBytes)) {
        if (failures.Allow(held))
            Debuger::LogError(LOG_TAG, "SendMessage() cannot encode {0}{1}", ToString(msg), HeldText(held));
        return false;
    }
    bool all = true;
    for (const IPEndPoint& target : listTargets) {
        // Skipping is not a failure: a list of nothing but such targets returns true.
        if (target.IsNone()) continue;  // a player without a known address
        if (m_Socket->SendTo(m_sendBytes.data(), static_cast<int>(m_sendBytes.size()), target)) continue;
        // The loop goes on, so one refusing peer does not keep the call from the others.
        all = false;
        // Too large for one KCP message, or the peer's queue is full: the call is lost, say so.
        if (failures.Allow(held))
            Debuger::LogError(LOG_TAG, "SendMessage() {0} of {1} bytes to {2} refused{3}", ToString(msg),
                              m_sendBytes.size(), TargetText(target), HeldText(held));
    }
    return all;
}

void RPCService::SendBroadcast(int beginPort, int endPort, const RPCMessage& msg) {
    if (!m_IsRunning || !PBSerializer::NSerialize(msg, m_sendBytes)) return;
    if (m_sendBytes.size() < 24) {
        // Receivers drop raw datagrams shorter than a KCP segment head.
        Debuger::LogWarning(LOG_TAG, "SendBroadcast() msg:{0} is {1} bytes, receivers drop less than 24", ToString(msg),
                            m_sendBytes.size());
    }
    const IPAddress broadcast = IPUtils::BroadcastAddress();
    // endPort is exclusive: 4000 to 4003 sends to 4000, 4001 and 4002. A begin of 0 or less starts
    // at 1, and the range stops at 65535.
    for (int port = std::max(beginPort, 1); port < endPort && port <= 65535; ++port) {
        m_Socket->SendTo(m_sendBytes.data(), static_cast<int>(m_sendBytes.size()), IPEndPoint(broadcast, port));
    }
}

// --- bindings

void RPCService::Bind(std::string name, RPCMethodHelper::Method rpc) {
    // This untyped helper passes on only the sender's endpoint, and its handler runs whatever
    // arguments came with the call.
    BindHelper(RPCMethodHelper(name, std::move(rpc)));
}

void RPCService::Unbind(std::string_view name) {
    const auto it = m_MapRPCBind.find(name);
    // Unbinding an unknown name does nothing.
    if (it != m_MapRPCBind.end()) m_MapRPCBind.erase(it);
}

// --- receiving

void RPCService::OnReceive(const std::uint8_t* buffer, int size, const IPEndPoint& remotePoint) {
    // Exceptions end here instead of passing into the socket's update loop. Those thrown by
    // handlers are already caught further down, so this covers decoding and the steps around them.
    try {
        // A size from the network: judged before the decoder allocates anything for it.
        std::uint32_t held = 0;
        if (buffer == nullptr || size <= 0 || size > MAX_RPC_MESSAGE_BYTES) {
            if (RefusalLog().Allow(held))
                Debuger::LogError(LOG_TAG, "OnReceive() dropped {0} bytes from {1}: not a call{2}", size,
                                  TargetText(remotePoint), HeldText(held));
            return;
        }
        RPCMessage msg;
        if (!PBSerializer::NDeserialize(buffer, static_cast<std::size_t>(size), msg)) {
            if (RefusalLog().Allow(held))
                Debuger::LogError(LOG_TAG, "OnReceive() dropped {0} bytes from {1}: not a call{2}", size,
                                  TargetText(remotePoint), HeldText(held));
            return;
        }
        HandleRPCMessage(msg, remotePoint);
    } catch (const std::exception& e) {
        Debuger::LogError(LOG_TAG, std::string("OnReceive()->HandleMessage->Error:") + e.what() + "\n");
    } catch (...) {
        Debuger::LogError(LOG_TAG, "OnReceive()->HandleMessage->Error:unknown\n");
    }
}

void RPCService::HandleRPCMessage(const RPCMessage& msg, const IPEndPoint& target) {
    // The class's own handler wins: a binding with the same name is not reached.
    const RPCHandlerTable::Invoker* handler = Handlers().Find(msg.name());
    if (!handler) {
        OnBindingRPCInvoke(msg, target);
        return;
    }
    Debuger::Log(LOG_TAG, "HandleRPCMessage() DefaultRPC:{0}, Target:{1}", LogText(msg.name()), TargetText(target));
    std::string error;
    try {
        RPCArgs args;
        // The returned flag can be ignored because both steps put their reason in error, and an
        // empty error below means nothing to report. The table's handler demands the exact
        // argument count.
        if (GetArgs(msg, args, error)) (*handler)(*this, args, target, error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    std::uint32_t held = 0;
    if (!error.empty() && RefusalLog().Allow(held)) {
        Debuger::LogError(LOG_TAG, "HandleRPCMessage() DefaultRPC<" + LogText(msg.name()) +
                                       ">响应出错:" + LogText(error, 200) + HeldText(held));
    }
}

// Unlike the handler table, typed bindings accept a different argument count. A helper for an Int
// and a String called with only an Int gets an empty string, and a third argument would be
// ignored; a missing number is an error.
void RPCService::OnBindingRPCInvoke(const RPCMessage& msg, const IPEndPoint& target) {
    const auto it = m_MapRPCBind.find(msg.name());
    std::uint32_t held = 0;
    if (it == m_MapRPCBind.end()) {
        if (RefusalLog().Allow(held))
            Debuger::LogError(LOG_TAG, "OnBindingRPCInvoke() 收到未知的RPC:{0}{1}", LogText(msg.name()),
                              HeldText(held));
        return;
    }
    Debuger::Log(LOG_TAG, "OnBindingRPCInvoke() RPC:{0}, Target:{1}", LogText(msg.name()), TargetText(target));
    // The copy keeps the helper alive while it runs, even if the handler unbinds its own name or
    // disposes the service.
    const std::shared_ptr<RPCMethodHelper> helper = it->second;
    std::string error;
    try {
        RPCArgs args;
        if (GetArgs(msg, args, error)) helper->Invoke(args, target, error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown failure";
    }
    if (!error.empty() && RefusalLog().Allow(held)) {
        Debuger::LogError(LOG_TAG, "OnBindingRPCInvoke() RPC<" + LogText(msg.name()) +
                                       ">响应出错:" + LogText(error, 200) + HeldText(held));
    }
}

}  // namespace Tarn::Network::RPCLite
