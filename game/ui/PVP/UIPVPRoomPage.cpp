/*
 * Shows the state of the PVP module's room and turns button presses into calls on it. OnOpen takes
 * the room pointer and subscribes to room and host events; those events refill the player list,
 * join or leave the room, or open the game page. Captions, button states and the status line are
 * not driven by events: Update reads them from the room each frame. Each row of the list keeps its
 * own copy of one player's data.
 */
#include "ui/PVP/UIPVPRoomPage.h"

#include <memory>
#include <vector>

#include "Engine/Layout.h"
#include "Engine/Log.h"
#include "module/ModuleManager.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPModule.h"
#include "progression/LocalizationManager.h"
#include "ui/Host/UIHostWnd.h"
#include "ui/PVP/UIPVPGamePage.h"
#include "ui/PVP/UIRoomFindWnd.h"
#include "ui/UIManager.h"

namespace Vermio::UI::PVP {

using Module::PVP::HostModule;
using Module::PVP::PVPModule;
using Module::PVP::PVPRoom;
using Tarn::Network::FSPLite::FSPPlayerData;
using Tarn::UI::Framework::UIManager;

namespace {

// A key without a translation is shown as the key itself, so the gap is visible instead of blank.
std::string Localized(const char* key) {
    const std::string* value = LocalizationManager::GetInstance().GetValue(key);
    return value ? *value : std::string(key);
}

}  // namespace

// ---- CtlRoomPlayerItem ------------------------------------------------------------------

std::string CtlRoomPlayerItem::RowText(const FSPPlayerData& player) {
    // Id 3, name "snake" and user id 100200 give "[3] snake(UID:100200) ", with a space at the
    // end.
    return "[" + std::to_string(player.id()) + "] " + player.name() + "(UID:" + std::to_string(player.userid()) + ") ";
}

// Looks the widgets up once, on the row's first UpdateItem. A widget that was not found stays null
// and is skipped from then on.
void CtlRoomPlayerItem::Bind() {
    if (m_bound) return;
    m_bound = true;
    m_txtPlayerInfo = Engine::FindBound<Engine::Text>(gameObject(), "m_txtPlayerInfo");
    m_ctlReady = Engine::FindBound<Engine::Image>(gameObject(), "m_ctlReady");
}

void CtlRoomPlayerItem::UpdateItem(int index, const std::any& data) {
    (void)index;
    Bind();
    // The cast succeeds only for exactly an FSPPlayerData. Anything else empties the row's data,
    // so data() returns null, while the text and mark on screen stay as they were.
    const auto* player = std::any_cast<FSPPlayerData>(&data);
    if (!player) {
        m_hasData = false;
        m_data.Clear();
        return;
    }
    // A copy, so that Update can go on reading it in later frames without depending on the list's
    // storage.
    m_data = *player;
    m_hasData = true;
    if (m_txtPlayerInfo) m_txtPlayerInfo->SetText(RowText(m_data));
    if (m_ctlReady) m_ctlReady->gameObject()->SetActive(m_data.isready());
}

void CtlRoomPlayerItem::Update() {
    // Switches the mark only when it differs from the data; a row without data is left alone.
    if (m_hasData && m_ctlReady && m_ctlReady->gameObject()->activeSelf() != m_data.isready())
        m_ctlReady->gameObject()->SetActive(m_data.isready());
}

bool CtlRoomPlayerItem::readyShown() const { return m_ctlReady && m_ctlReady->gameObject()->activeSelf(); }

// ---- UIPVPRoomPage ----------------------------------------------------------------------

void UIPVPRoomPage::Register() {
    Engine::Layout::RegisterComponent<UIPVPRoomPage>("UIPVPRoomPage");
    Engine::Layout::RegisterComponent<CtlRoomPlayerItem>("CtlRoomPlayerItem");
    Engine::Layout::RegisterComponent<UIRoomFindWnd>("UIRoomFindWnd");
    Engine::Layout::RegisterComponent<UIPVPGamePage>("UIPVPGamePage");
    Engine::Layout::RegisterComponent<Host::UIHostWnd>("UIHostWnd");
}

// Asks the module afresh on each call, whereas m_room is the pointer taken when the page opened.
// Null while the module does not exist.
PVPRoom* UIPVPRoomPage::GetRoom() const {
    PVPModule* module = PVPModule::Find();
    return module ? module->GetRoom() : nullptr;
}

void UIPVPRoomPage::OnBind() {
    UIPage::OnBind();
    m_btnJoinRoom = FindField<Engine::Button>("btnJoinRoom");
    m_btnRoomReady = FindField<Engine::Button>("btnRoomReady");
    m_txtStatus = FindField<Engine::Text>("txtStatus");
    m_txtJoinRoom = FindField<Engine::Text>("txtJoinRoom");
    m_txtRoomReady = FindField<Engine::Text>("txtRoomReady");
    m_ctlRoomPlayerList = FindField<Tarn::UI::Component::UIList>("ctlRoomPlayerList");
}

void UIPVPRoomPage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    m_room = GetRoom();
    if (m_room) {
        Listen(m_room->OnUpdateRoomInfo,
               [this](const Tarn::Network::FSPLite::FSPRoomData& data) { OnRoomUpdate(data); });
        // After the module's own handler, which starts the game: the game page finds it running.
        Listen(m_room->onNotifyGameStart, [this](const Module::PVP::PVPStartParam&) { OnGameStart(); });
        // The update event only brings later changes, so the players already in the room are shown
        // here.
        ShowPlayers(m_room->players());
    } else {
        ShowPlayers({});
    }
    if (HostModule* host = HostModule::Find()) {
        Listen(host->Event("onStartServer"), [this](const std::any& a) { OnStartServer(a); });
        Listen(host->Event("onCloseServer"), [this](const std::any& a) { OnCloseServer(a); });
    }
    // Run once by hand so that captions and buttons are right as soon as the page opens.
    Update();
}

void UIPVPRoomPage::OnClose(const std::any& arg) {
    UIPage::OnClose(arg);
    // Handlers that test m_room, such as a finder's close result, do nothing once the page has
    // closed.
    m_room = nullptr;
}

void UIPVPRoomPage::ShowPlayers(const std::vector<FSPPlayerData>& players) {
    // The list gets its own shared copy, because callers such as OnRoomUpdate pass a temporary
    // vector.
    if (m_ctlRoomPlayerList) m_ctlRoomPlayerList->SetData(std::make_shared<std::vector<FSPPlayerData>>(players));
}

void UIPVPRoomPage::OnRoomUpdate(const Tarn::Network::FSPLite::FSPRoomData& data) {
    ShowPlayers(std::vector<FSPPlayerData>(data.players().begin(), data.players().end()));
}

void UIPVPRoomPage::OnStartServer(const std::any& arg) {
    const auto* text = std::any_cast<std::string>(&arg);
    if (!text || !m_room) return;
    std::string ip;
    int port = 0;
    // ParseAddress reports failure through its text: an empty one means that ip and port were
    // filled in.
    const std::string error = PVPRoom::ParseAddress(*text, ip, port);
    if (!error.empty()) {
        Engine::Log::Warning("UIPVPRoomPage: the hosted room " + *text + " cannot be joined: " + error);
        return;
    }
    m_room->JoinRoom(ip, port);  // the host joins its own room
}

void UIPVPRoomPage::OnCloseServer(const std::any& arg) {
    (void)arg;
    if (m_room) m_room->ExitRoom();
}

void UIPVPRoomPage::OnGameStart() {
    PVPModule* module = PVPModule::Find();
    // Without a running game there is nothing for the game page to show, so the room page stays.
    if (module && module->GetGame()) UIManager::Instance().OpenPage(GAME_PAGE);
}

void UIPVPRoomPage::OnBtnJoinRoom() {
    // One button both joins and leaves; Update sets its caption from the same IsInRoom test.
    if (m_room && m_room->IsInRoom()) {
        m_room->ExitRoom();
        return;
    }
    Tarn::UI::Framework::UIWindow* wnd = UIManager::Instance().OpenWindow(FIND_WINDOW);
    // Opening the finder does not wait for an answer; joining happens later, when the window
    // closes and passes its result.
    if (wnd) wnd->onClose.Add([this](const std::any& result) { JoinFromFinder(result); });
}

void UIPVPRoomPage::JoinFromFinder(const std::any& result) {
    const auto* text = std::any_cast<std::string>(&result);
    // Cancelling closes the finder with an empty any, so the cast gives null and no room is
    // joined.
    if (!text || text->empty() || !m_room) return;
    std::string ip;
    int port = 0;
    const std::string error = PVPRoom::ParseAddress(*text, ip, port);
    if (!error.empty()) {
        Engine::Log::Warning("OnBtnJoinRoom() RoomIPPort 格式错误！ " + error);
        return;
    }
    m_room->JoinRoom(ip, port);
}

void UIPVPRoomPage::OnBtnRoomReady() {
    if (!m_room) return;
    // The room's own state decides the direction, so the page keeps no ready flag that could drift
    // from it.
    if (m_room->IsReady()) {
        m_room->CancelReady();
    } else {
        m_room->RoomReady();
    }
}

void UIPVPRoomPage::OnBtnShowHost() {
    if (Tarn::Module::Framework::ModuleManager::HasInstance())
        Tarn::Module::Framework::ModuleManager::Instance().ShowModule(HostModule::NAME);
}

void UIPVPRoomPage::OnBtnGoBack() {
    // Leaves the room before the module closes it, while m_room can still be used.
    if (m_room && m_room->IsInRoom()) m_room->ExitRoom();
    if (PVPModule* module = PVPModule::Find()) {
        // Calling GoBackPage as well would go back two pages, so that call is kept for when there
        // is no module.
        module->CloseRoom();  // also goes back one page
    } else {
        UIManager::Instance().GoBackPage();
    }
}

void UIPVPRoomPage::OnBtnTest() {
    std::uniform_int_distribution<std::uint32_t> userId(100000, 999999);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::vector<FSPPlayerData> players;
    for (std::uint32_t id = 1; id <= 20; ++id) {
        FSPPlayerData p;
        p.set_id(id);
        p.set_name("名字");
        p.set_userid(userId(m_testRandom));
        p.set_sid(id);
        // The draw lies between 0 and 1, so about half of the twenty rows show as ready.
        p.set_isready(fraction(m_testRandom) > 0.5);
        players.push_back(std::move(p));
    }
    // Only the display changes: the room is untouched, and its next update replaces these rows.
    ShowPlayers(players);
}

void UIPVPRoomPage::SetCaption(Engine::Text* label, const char* key) {
    if (!label) return;
    const std::string text = Localized(key);
    // Called every frame, so the label is written only when its text really changes.
    if (label->text() != text) label->SetText(text);
}

void UIPVPRoomPage::Update() {
    UIPage::Update();
    PVPRoom* room = m_room;
    // Without a room the captions, buttons and status keep their last state.
    if (!room) return;
    const bool inRoom = room->IsInRoom();
    const bool ready = room->IsReady();
    SetCaption(m_txtJoinRoom, inRoom ? "pvpExitRoom" : "pvpJoinRoom");
    SetCaption(m_txtRoomReady, ready ? "pvpCancelReady" : "pvpReady");
    // A ready player must cancel before leaving. In a room and ready, the exit button is disabled
    // while the ready button, now reading cancel, stays enabled.
    if (m_btnJoinRoom) m_btnJoinRoom->SetInteractable(!ready);
    if (m_btnRoomReady) m_btnRoomReady->SetInteractable(inRoom);
    if (m_txtStatus) {
        const std::string status =
            inRoom ? Localized("pvpInRoom") + " " + room->RoomEndPoint().ToString() : Localized("pvpNotInRoom");
        if (m_txtStatus->text() != status) m_txtStatus->SetText(status);
    }
}

void UIPVPRoomPage::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "OnBtnJoinRoom") return OnBtnJoinRoom();
    if (handler == "OnBtnRoomReady") return OnBtnRoomReady();
    if (handler == "OnBtnShowHost") return OnBtnShowHost();
    if (handler == "OnBtnGoBack") return OnBtnGoBack();
    if (handler == "OnBtnTest") return OnBtnTest();
    UIPage::OnHandler(handler, argument, value);
}

}  // namespace Vermio::UI::PVP
