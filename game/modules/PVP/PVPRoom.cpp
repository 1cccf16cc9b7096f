/*
 * Keeps a client's picture of one multiplayer room in step with the server that hosts it. Requests
 * go out as remote calls to m_roomAddress, which JoinRoom sets. The answers arrive through the
 * handlers bound in the constructor, which first check that the sender is that same endpoint. A
 * join request does not by itself put the player in the room: only a room state that lists this
 * user's id sets m_isInRoom. Create must run before JoinRoom, since it reads the user id and name
 * that the requests carry.
 */
#include "modules/PVP/PVPRoom.h"

#include <charconv>

#include "arena/GameManager.h"
#include "network/PBSerializer.h"
#include "progression/LocalizationManager.h"
#include "progression/PrefsManager.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"

namespace Vermio::Module::PVP {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Debuger;

// The strings are the names the room uses in its calls, so renaming a method here must leave its
// string alone. The lambdas capture this, which ties the bindings to the object's lifetime.
PVPRoom::PVPRoom(const std::string& bindAddress) : RPCService(IPEndPoint::Parse(bindAddress, 0)) {
    Bind("_RPC_OnJoinRoom", [this](const IPEndPoint& t) { _RPC_OnJoinRoom(t); });
    Bind("_RPC_UpdateRoomInfo", [this](const Bytes& b, const IPEndPoint& t) { _RPC_UpdateRoomInfo(b, t); });
    Bind("_RPC_NotifyGameStart", [this](const Bytes& b, const IPEndPoint& t) { _RPC_NotifyGameStart(b, t); });
    Bind("_RPC_NotifyGameResult", [this](std::int32_t r, const IPEndPoint& t) { _RPC_NotifyGameResult(r, t); });
    Bind("_RPC_OnExitRoom", [this](const IPEndPoint& t) { _RPC_OnExitRoom(t); });
    Bind("_RPC_OnPing", [](std::int32_t, const IPEndPoint&) {});
}

// The update listener captures this, so it has to be removed before the object goes. Release does
// nothing if Create was not called or Release has already run.
PVPRoom::~PVPRoom() { Release(); }

void PVPRoom::Create() {
    // A second listener would overwrite m_hUpdate, and the first could then no longer be removed.
    if (m_created) return;
    m_created = true;
    // Without a logged-in user the id stays at its previous value, 0 at first. The name is copied
    // here, so a later rename reaches the room only after Release and Create.
    if (UserManager::HasInstance() && UserManager::Instance().MainUserData()) {
        m_mainUserId = UserManager::Instance().MainUserData()->id;
        m_mainUserName = UserManager::Instance().MainUserData()->name;
    }
    m_hUpdate = Tarn::MonoHelper::AddUpdateListener([this] { RPCTick(); });
}

void PVPRoom::Release() {
    if (!m_created) return;
    // ExitRoom also raises onExit, so its listeners must still be alive when the object is
    // released or destroyed.
    if (m_isInRoom) ExitRoom();
    RPCTick();  // the exit goes out before the socket closes
    Tarn::MonoHelper::RemoveUpdateListener(m_hUpdate);
    m_hUpdate = 0;
    m_created = false;
}

// Leaves m_roomAddress as it is, so calls from the same room still pass FromJoinedRoom afterwards.
void PVPRoom::Reset() {
    m_isInRoom = false;
    m_isReady = false;
    m_listPlayerInfo.clear();
}

Bytes PVPRoom::CustomPlayerData() const {
    Game::Data::PlayerData data;
    data.userId = m_mainUserId;
    data.name = m_mainUserName;
    // The skin is read at each call, so a join carries the skin chosen at that moment.
    data.snakeData.id = PrefsManager::getSkinId();
    return EncodePlayerData(data);
}

// Checks run from the coarsest to the finest, and the first failure decides the message. ip and
// port are written only when every check has passed, so a caller's values survive a bad address.
PVPRoom::AddressError PVPRoom::CheckAddress(const std::string& text, std::string& ip, int& port) {
    const std::size_t colon = text.find(':');
    if (text.empty())
        return {
            "pvpAddressEmpty", "no address: type the host's address as IP:port, for example 192.168.1.20:50123", {}};
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        return {"pvpAddressColon", "the address must be IP:port with exactly one colon", {}};
    const std::string host = text.substr(0, colon);
    const std::string portText = text.substr(colon + 1);
    if (host.empty()) return {"pvpAddressNoIp", "the address has no IP before the colon", {}};
    const IPAddress address = IPAddress::Parse(host);
    if (address.Family() != AddressFamily::IPv4 || address.IsAny())
        return {"pvpAddressNotIp", "\"{0}\" is not an IPv4 address", host};
    int value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // from_chars stops at the first character that is not a digit, so "80x" parses as 80 and is
    // caught by the end test. A number too large for int is caught by ec, and 70000 by the range.
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() || value < 1 || value > 65535)
        return {"pvpAddressPort", "the port must be a number from 1 to 65535", {}};
    ip = host;
    port = value;
    return {};
}

std::string PVPRoom::ParseAddress(const std::string& text, std::string& ip, int& port) {
    const AddressError error = CheckAddress(text, ip, port);
    // Format puts the quoted part in place of {0}: for a refused host abc the text reads "abc" is
    // not an IPv4 address.
    return error.key ? LocalizationManager::Format(error.english, {error.quoted}) : std::string();
}

std::string PVPRoom::ParseAddressLocalized(const std::string& text, std::string& ip, int& port) {
    const AddressError error = CheckAddress(text, ip, port);
    if (!error.key) return {};
    const std::string* localized = LocalizationManager::GetInstance().GetValue(error.key);
    // A key absent from the language table falls back to the English text, so a failure still
    // yields a message.
    return LocalizationManager::Format(localized ? *localized : std::string(error.english), {error.quoted});
}

bool PVPRoom::JoinRoom(const std::string& ip, int port) {
    const IPEndPoint room = IPEndPoint::Parse(ip, port);
    if (room.Family() != AddressFamily::IPv4 || room.address.IsAny() || port < 1 || port > 65535) {
        Debuger::LogWarning(LOG_TAG, "JoinRoom() not a room address: " + ip + ":" + std::to_string(port));
        return false;
    }
    // Set before the request goes out, because the room's answers are matched against this
    // address. Returning true means that the request was issued, not that the room accepted it.
    m_roomAddress = room;
    Debuger::Log(LOG_TAG, "JoinRoom() " + room.ToString());
    RPC(m_roomAddress, "_RPC_JoinRoom", m_mainUserId, m_mainUserName, CustomPlayerData());
    return true;
}

void PVPRoom::RoomReady() {
    if (!m_isInRoom) return;
    RPC(m_roomAddress, "_RPC_RoomReady", m_mainUserId);
}

void PVPRoom::CancelReady() {
    if (!m_isInRoom) return;
    RPC(m_roomAddress, "_RPC_CancelReady", m_mainUserId);
}

// Does not wait for the room: the local state is cleared and onExit raised at once, even when no
// room was ever joined. The room's own _RPC_OnExitRoom later clears the state again without
// raising the event.
void PVPRoom::ExitRoom() {
    if (!m_roomAddress.IsNone()) RPC(m_roomAddress, "_RPC_ExitRoom", m_mainUserId);
    Reset();
    if (onExit) onExit();
}

bool PVPRoom::FromJoinedRoom(const IPEndPoint& target, const char* call) const {
    // The IsNone test keeps a client that has joined nothing from matching an equally empty
    // sender.
    if (!m_roomAddress.IsNone() && target == m_roomAddress) return true;
    Debuger::LogWarning(LOG_TAG, std::string(call) + " from an endpoint that is not the joined room: dropped");
    return false;
}

void PVPRoom::_RPC_OnJoinRoom(const IPEndPoint& target) {
    if (!FromJoinedRoom(target, "_RPC_OnJoinRoom()")) return;
    if (onJoin) onJoin();
}

void PVPRoom::_RPC_UpdateRoomInfo(const Bytes& buff, const IPEndPoint& target) {
    if (!FromJoinedRoom(target, "_RPC_UpdateRoomInfo()")) return;
    const auto data = PBSerializer::NDeserialize<FSPRoomData>(buff.data(), buff.size());
    // A record that does not decode leaves the previous flags and player list in place.
    if (!data) return;
    // Both flags are worked out afresh from the list, so a state that no longer contains this user
    // also takes the player out of the room.
    m_isInRoom = false;
    m_isReady = false;
    m_listPlayerInfo.assign(data->players().begin(), data->players().end());
    for (const auto& p : m_listPlayerInfo) {
        if (p.userid() != m_mainUserId) continue;
        m_isInRoom = true;
        m_isReady = p.isready();
    }
    if (OnUpdateRoomInfo) OnUpdateRoomInfo(*data);
}

void PVPRoom::_RPC_NotifyGameStart(const Bytes& buff, const IPEndPoint& target) {
    if (!FromJoinedRoom(target, "_RPC_NotifyGameStart()")) return;
    const auto start = PBSerializer::NDeserialize<FSPGameStartParam>(buff.data(), buff.size());
    if (!start) {
        Debuger::LogWarning(LOG_TAG, "_RPC_NotifyGameStart() the start record does not decode");
        return;
    }
    // Without a GameManager the skin table is null, and FromRoomStart is still called.
    const Game::Data::GetSkinConfig* skins =
        Game::GameManager::HasInstance() ? &Game::GameManager::Instance().skinCfg : nullptr;
    PVPStartParam param = FromRoomStart(*start, skins);
    param.fspParam.set_host(m_roomAddress.address.ToString());
    // Ready lasts for one start only. It is cleared before the event, so listeners already see the
    // player as not ready, while m_isInRoom stays set.
    m_isReady = false;
    if (onNotifyGameStart) onNotifyGameStart(param);
}

void PVPRoom::_RPC_NotifyGameResult(std::int32_t reason, const IPEndPoint& target) {
    if (!FromJoinedRoom(target, "_RPC_NotifyGameResult()")) return;
    Debuger::Log(LOG_TAG, "_RPC_NotifyGameResult() reason = {0}", reason);
    // The reason goes to the log only; listeners get no argument.
    if (onNotifyGameResult) onNotifyGameResult();
}

void PVPRoom::_RPC_OnExitRoom(const IPEndPoint& target) {
    if (!FromJoinedRoom(target, "_RPC_OnExitRoom()")) return;
    Reset();
}

}  // namespace Vermio::Module::PVP
