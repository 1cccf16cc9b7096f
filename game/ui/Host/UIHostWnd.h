// The host window ("Host/UIHostWnd"): starts and stops this computer's room server and shows
// the room's address as text and as a 256 x 256 QR code for the other players to scan. While
// the server runs, the room is also announced on the local network (RoomAnnouncer).
#pragma once

#include <any>
#include <memory>
#include <string>

#include "Engine/Image.h"
#include "Engine/Text.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/RoomAnnouncer.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Host {

class UIHostWnd : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr int QR_SIZE = 256;

    void ClearRoomInfo();
    void UpdateRoomInfo();
    void OnBtnStartServer();
    void OnBtnStopServer();
    std::string AddressText() const { return m_txtRoomIPPort ? m_txtRoomIPPort->text() : std::string(); }
    bool QrShown() const;

    // The room's announcer lives with the server, not with the window: closing the window
    // keeps the room findable.
    static Module::PVP::RoomAnnouncer& Announcer();
    void Update() override;

protected:
    void OnBind() override;
    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    Engine::Text* m_txtRoomIPPort = nullptr;
    Engine::Image* m_imgRoomQR = nullptr;
    Module::PVP::HostModule* m_module = nullptr;
};

}  // namespace Vermio::UI::Host
