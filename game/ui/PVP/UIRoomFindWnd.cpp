/*
 * Gathers a room address from typing, from rooms the listener has found or from a QR code in a
 * picture, all into the one input field. OK checks that field and closes the window with its text
 * as the result; cancel closes with an empty result. Messages go into m_ImageInfo, which Update
 * copies to the label. The listener is started in OnOpen and stopped in OnClose.
 */
#include "ui/PVP/UIRoomFindWnd.h"

#include <exception>

#include "Engine/Log.h"
#include "Engine/Platform/ImagePicker.h"
#include "Engine/Time.h"
#include "modules/PVP/PVPRoom.h"
#include "services/QRCodeUtils.h"

namespace Vermio::UI::PVP {

using Module::PVP::PVPRoom;

void UIRoomFindWnd::OnBind() {
    UIWindow::OnBind();
    m_inputIPPort = FindField<Engine::InputField>("inputIPPort");
    m_txtScanResult = FindField<Engine::Text>("txtScanResult");
    m_txtNoRooms = FindField<Engine::Text>("txtNoRooms");
    for (int i = 0; i < MAX_SHOWN_ROOMS; ++i) {
        // Pushed even when the field is missing, so that index i always means room i and ShowRooms
        // can index up to MAX_SHOWN_ROOMS.
        m_roomButtons.push_back(FindField<Engine::Button>("btnRoom" + std::to_string(i)));
        m_roomTexts.push_back(FindField<Engine::Text>("txtRoom" + std::to_string(i)));
    }
}

void UIRoomFindWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    m_ImageInfo.clear();
    m_TexImage.reset();
    if (!m_listener.IsListening()) m_listener.Start();
    // Drawn at once, since Update redraws the rooms only when Poll reports true.
    ShowRooms();
}

void UIRoomFindWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    m_listener.Stop();
}

std::string UIRoomFindWnd::Address() const { return m_inputIPPort ? m_inputIPPort->text() : std::string(); }

void UIRoomFindWnd::SetAddress(const std::string& text) {
    if (m_inputIPPort) m_inputIPPort->SetText(text);
}

void UIRoomFindWnd::OnBtnOK() {
    const std::string text = Address();
    std::string ip;
    int port = 0;
    // The room page would only log a bad address; saying it here lets the player mend it.
    const std::string error = PVPRoom::ParseAddressLocalized(text, ip, port);
    // On a bad address the window stays open and Update shows the error.
    if (!error.empty()) {
        m_ImageInfo = error;
        return;
    }
    // Passes on the text as entered, not ip and port; the room page parses it again.
    Close(std::any(text));
}

void UIRoomFindWnd::OnBtnCancel() { Close(std::any()); }

void UIRoomFindWnd::OnBtnScan() {
    m_TexImage.reset();
    std::weak_ptr<bool> alive = m_alive;
    Engine::Platform::ImagePicker().Pick([this, alive](const Engine::Platform::PickedImage& image) {
        // The picture may arrive after the window has closed or gone. The weak pointer is tested
        // first because isOpen reads the window itself.
        if (alive.expired() || !isOpen) return;
        const bool ok = image.has_value();
        OnImageLoaded(image, ok);
    });
}

void UIRoomFindWnd::OnImageLoaded(const std::optional<std::vector<std::uint8_t>>& image, bool succeeded) {
    // A failed pick leaves the address field as it was.
    if (!succeeded || !image) {
        m_ImageInfo = "打开 摄像机 失败！";
        Engine::Log::Error("OnImageLoaded()" + m_ImageInfo);
        return;
    }
    try {
        std::string error;
        const auto bitmap = Engine::DecodeBitmap(*image, &error);
        // Thrown so that a picture that cannot be decoded ends in the same handler as other
        // exceptions and shows its reason in the label.
        if (!bitmap) throw std::runtime_error(error.empty() ? "not a picture" : error);
        m_TexImage = Engine::Resized(*bitmap, IMAGE_SIZE, IMAGE_SIZE);
        const std::string text = Tarn::Codec::QRCodeUtils::DecodeFromImage(*m_TexImage);
        m_ImageInfo = text.empty() ? "二维码解析失败！" : "二维码解析成功！";
        Engine::Log::Info("OnImageLoaded() " + m_ImageInfo + " " + text);
        // With no readable code the text is empty, and the address field is emptied with it.
        SetAddress(text);
    } catch (const std::exception& e) {
        m_ImageInfo = std::string("Error:") + e.what();
        Engine::Log::Error("OnImageLoaded() " + m_ImageInfo);
    }
}

void UIRoomFindWnd::OnBtnFoundRoom(int index) {
    const auto& rooms = m_listener.Rooms();
    // Rejects the -1 of a missing argument, and a button whose room has since left the list.
    if (index < 0 || index >= static_cast<int>(rooms.size())) return;
    SetAddress(rooms[static_cast<std::size_t>(index)].address);
    // Removes a message left by an earlier scan or a rejected address.
    m_ImageInfo.clear();
}

void UIRoomFindWnd::ShowRooms() {
    const auto& rooms = m_listener.Rooms();
    for (int i = 0; i < MAX_SHOWN_ROOMS; ++i) {
        // With two rooms found, buttons 0 and 1 show and the rest are hidden; rooms beyond
        // MAX_SHOWN_ROOMS get no button.
        const bool shown = i < static_cast<int>(rooms.size());
        if (m_roomButtons[static_cast<std::size_t>(i)])
            m_roomButtons[static_cast<std::size_t>(i)]->gameObject()->SetActive(shown);
        if (shown && m_roomTexts[static_cast<std::size_t>(i)]) {
            const auto& room = rooms[static_cast<std::size_t>(i)];
            m_roomTexts[static_cast<std::size_t>(i)]->SetText(room.name.empty() ? room.address
                                                                                : room.name + "  " + room.address);
        }
    }
    if (m_txtNoRooms) m_txtNoRooms->gameObject()->SetActive(rooms.empty());
}

void UIRoomFindWnd::Update() {
    UIWindow::Update();
    if (m_listener.Poll(static_cast<double>(Engine::Time::realtimeSinceStartup()))) ShowRooms();
    if (m_txtScanResult && m_txtScanResult->text() != m_ImageInfo) m_txtScanResult->SetText(m_ImageInfo);
}

void UIRoomFindWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnOK") return OnBtnOK();
    if (handler == "OnBtnCancel") return OnBtnCancel();
    if (handler == "OnBtnScan") return OnBtnScan();
    // Only the first character counts, so "3" gives index 3 and the argument must be a single
    // digit. An empty one gives -1, which OnBtnFoundRoom ignores.
    if (handler == "OnBtnFoundRoom") return OnBtnFoundRoom(argument.empty() ? -1 : argument[0] - '0');
    UIWindow::OnHandler(handler, argument, value);
}

}  // namespace Vermio::UI::PVP
