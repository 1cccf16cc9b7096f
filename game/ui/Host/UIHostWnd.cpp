/*
 * Starts and stops the room server through the host module and shows where to join. A successful
 * start fills in the address and QR code, prints the address and begins announcing; stopping
 * undoes this in reverse, with the announcer first. The announcer and its update listener are kept
 * outside the window object, so they go on after it closes, and reopening reads the room's details
 * from the module again.
 */
#include "ui/Host/UIHostWnd.h"

#include <cstdio>

#include "Engine/Log.h"
#include "Engine/Resources.h"
#include "Engine/Sprite.h"
#include "Engine/Time.h"
#include "progression/UserManager.h"
#include "runtime/MonoHelper.h"
#include "services/QRCodeUtils.h"

namespace Vermio::UI::Host {

using Module::PVP::HostModule;
using Module::PVP::RoomAnnouncer;

namespace {

// Zero means that no update listener is registered. StartAnnouncing and StopAnnouncing share this
// handle across all openings of the window.
Engine::EventHandle g_announceTick = 0;

void StartAnnouncing(const std::string& address) {
    const auto& user = UserManager::Instance().MainUserData();
    UIHostWnd::Announcer().Start(address, user ? user->name : std::string());
    // Pressing start again restarts the announcer with the current address and name but must not
    // add a second listener, which would tick it twice per frame.
    if (g_announceTick == 0) {
        g_announceTick = Tarn::MonoHelper::AddUpdateListener(
            [] { UIHostWnd::Announcer().Tick(static_cast<double>(Engine::Time::realtimeSinceStartup())); });
    }
}

void StopAnnouncing() {
    UIHostWnd::Announcer().Stop();
    Tarn::MonoHelper::RemoveUpdateListener(g_announceTick);
    // Back to zero, so that the next start registers a listener again.
    g_announceTick = 0;
}

}  // namespace

RoomAnnouncer& UIHostWnd::Announcer() {
    // Created on first use and kept until the program ends, so the listener can call it with no
    // window open.
    static RoomAnnouncer announcer;
    return announcer;
}

void UIHostWnd::OnBind() {
    UIWindow::OnBind();
    m_txtRoomIPPort = FindField<Engine::Text>("txtRoomIPPort");
    m_imgRoomQR = FindField<Engine::Image>("imgRoomQR");
}

void UIHostWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    if (m_txtRoomIPPort) m_txtRoomIPPort->SetText("");
    m_module = HostModule::Find();
    ClearRoomInfo();
    // Shows the room at once if the server was left running when the window was last closed;
    // without a room the fields stay cleared.
    UpdateRoomInfo();
}

void UIHostWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_module = nullptr;
}

void UIHostWnd::ClearRoomInfo() {
    if (m_txtRoomIPPort) m_txtRoomIPPort->SetText("");
    if (m_imgRoomQR) m_imgRoomQR->gameObject()->SetActive(false);
}

// Writes the address and draws the same text as the QR code. A port of zero or less counts as no
// room and changes nothing, so callers that need old details gone call ClearRoomInfo first.
void UIHostWnd::UpdateRoomInfo() {
    if (!m_module || m_module->GetRoomPort() <= 0) return;
    // The address players join: the server's own, else the one it is reachable at (a host
    // without a LAN address would otherwise show ":port", which nobody can join).
    std::string text = m_module->RoomAddressText();
    if (text.empty()) text = m_module->GetRoomIP() + ":" + std::to_string(m_module->GetRoomPort());
    if (m_txtRoomIPPort) m_txtRoomIPPort->SetText(text);
    if (!m_imgRoomQR) return;
    const auto bitmap = Tarn::Codec::QRCodeUtils::EncodeToImage(text, QR_SIZE, QR_SIZE);
    // If encoding fails, the address text stands alone and the image keeps its present state.
    if (!bitmap) return;
    auto texture = std::make_shared<Engine::Texture>(*bitmap);
    m_imgRoomQR->SetSprite(Engine::Sprite::Create(texture));
    m_imgRoomQR->gameObject()->SetActive(true);
}

// True only when the image is bound, switched on and has a sprite; an active image without a
// sprite does not count.
bool UIHostWnd::QrShown() const {
    return m_imgRoomQR && m_imgRoomQR->gameObject()->activeSelf() && m_imgRoomQR->sprite();
}

void UIHostWnd::OnBtnStartServer() {
    if (m_txtRoomIPPort) m_txtRoomIPPort->SetText("");
    if (!m_module) return;
    if (!m_module->StartServer()) {
        Engine::Log::Warning("UIHostWnd: the room server could not start");
        return;
    }
    UpdateRoomInfo();
    const std::string address = m_module->RoomAddressText();
    std::printf("ROOM %s\n", address.c_str());
    // Flushed at once because output to a pipe or file is usually buffered, and a program reading
    // the ROOM line would otherwise wait for it.
    std::fflush(stdout);
    StartAnnouncing(address);
}

void UIHostWnd::OnBtnStopServer() {
    // Announcing ends before the server closes, so the room is not advertised once it is gone. It
    // also ends when the window has no module.
    StopAnnouncing();
    if (m_module) m_module->CloseServer();
    if (m_txtRoomIPPort) m_txtRoomIPPort->SetText("");
    ClearRoomInfo();
}

void UIHostWnd::Update() { UIWindow::Update(); }

void UIHostWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnStartServer") return OnBtnStartServer();
    if (handler == "OnBtnStopServer") return OnBtnStopServer();
    UIWindow::OnHandler(handler, argument, value);
}

}  // namespace Vermio::UI::Host
