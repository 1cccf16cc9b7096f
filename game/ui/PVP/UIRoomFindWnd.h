// The room finder ("PVP/UIRoomFindWnd"): a room's address typed as IP:port, read from a
// photographed QR code (the platform's image picker), or picked from the rooms that announce
// themselves on the network. OK closes with the address text when it is valid; what is wrong
// with it is shown in the window instead.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Button.h"
#include "Engine/InputField.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Text.h"
#include "modules/PVP/RoomAnnouncer.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::PVP {

class UIRoomFindWnd : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr int MAX_SHOWN_ROOMS = 3;
    static constexpr int IMAGE_SIZE = 512;

    void OnBtnOK();
    void OnBtnCancel();
    void OnBtnScan();
    void OnBtnFoundRoom(int index);
    void OnImageLoaded(const std::optional<std::vector<std::uint8_t>>& image, bool succeeded);

    // The listener the window polls (tests hear on a loopback port of their own).
    Module::PVP::RoomListener& Listener() { return m_listener; }
    const std::string& ImageInfo() const { return m_ImageInfo; }
    std::string Address() const;
    void SetAddress(const std::string& text);

    void Update() override;

protected:
    void OnBind() override;
    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void ShowRooms();

    Engine::InputField* m_inputIPPort = nullptr;
    Engine::Text* m_txtScanResult = nullptr;
    std::vector<Engine::Button*> m_roomButtons;
    std::vector<Engine::Text*> m_roomTexts;
    Engine::Text* m_txtNoRooms = nullptr;
    std::optional<Engine::Bitmap> m_TexImage;
    std::string m_ImageInfo;
    Module::PVP::RoomListener m_listener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);  // the picker may answer after a close
};

}  // namespace Vermio::UI::PVP
