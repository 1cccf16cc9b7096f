// The multiplayer room page ("PVP/UIPVPRoomPage"): the room's players (rows "PVP/CtlRoomPlayerItem"),
// joining and leaving a room (through the room finder), ready and cancel, the host window, and
// a display test that fills the list with made-up players.
#pragma once

#include <any>
#include <random>
#include <string>

#include "Engine/Button.h"
#include "Engine/Image.h"
#include "Engine/Text.h"
#include "modules/PVP/PVPRoom.h"
#include "ui/UIPage.h"
#include "ui/component/UIList.h"

namespace Vermio::UI::PVP {

// One player of the room: "[id] name(UID:userId) " and the ready mark.
class CtlRoomPlayerItem : public Tarn::UI::Component::UIListItem {
public:
    void UpdateItem(int index, const std::any& data) override;
    void Update() override;  // the ready mark follows the row's data

    static std::string RowText(const Tarn::Network::FSPLite::FSPPlayerData& player);
    const Tarn::Network::FSPLite::FSPPlayerData* data() const { return m_hasData ? &m_data : nullptr; }
    std::string text() const { return m_txtPlayerInfo ? m_txtPlayerInfo->text() : std::string(); }
    bool readyShown() const;

private:
    void Bind();
    bool m_bound = false;
    Engine::Text* m_txtPlayerInfo = nullptr;
    Engine::Image* m_ctlReady = nullptr;
    Tarn::Network::FSPLite::FSPPlayerData m_data;
    bool m_hasData = false;
};

class UIPVPRoomPage : public Tarn::UI::Framework::UIPage {
public:
    static constexpr const char* PATH = "PVP/UIPVPRoomPage";
    static constexpr const char* GAME_PAGE = "PVP/UIPVPGamePage";
    static constexpr const char* FIND_WINDOW = "PVP/UIRoomFindWnd";
    static void Register();  // the layout types of every multiplayer screen

    Module::PVP::PVPRoom* GetRoom() const;
    void OnBtnJoinRoom();
    void OnBtnRoomReady();
    void OnBtnShowHost();
    void OnBtnGoBack();
    void OnBtnTest();
    // A room finder's close result: an address text joins that room; anything else nothing.
    void JoinFromFinder(const std::any& result);

    void Update() override;

protected:
    void OnBind() override;
    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void OnRoomUpdate(const Tarn::Network::FSPLite::FSPRoomData& data);
    void OnStartServer(const std::any& arg);
    void OnCloseServer(const std::any& arg);
    void OnGameStart();
    void ShowPlayers(const std::vector<Tarn::Network::FSPLite::FSPPlayerData>& players);
    static void SetCaption(Engine::Text* label, const char* key);

    Engine::Button* m_btnJoinRoom = nullptr;
    Engine::Button* m_btnRoomReady = nullptr;
    Engine::Text* m_txtStatus = nullptr;
    Engine::Text *m_txtJoinRoom = nullptr, *m_txtRoomReady = nullptr;
    Tarn::UI::Component::UIList* m_ctlRoomPlayerList = nullptr;
    Module::PVP::PVPRoom* m_room = nullptr;
    // The display test's own generator: the arena's shared one must see the same draws on
    // every computer, so nothing outside the arena step may take from it.
    std::mt19937 m_testRandom{std::random_device{}()};
};

}  // namespace Vermio::UI::PVP
