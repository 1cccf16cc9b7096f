// The multiplayer screens: the room page's rows, the room finder's address check, its picture
// reading and the rooms it hears announced (on loopback), the game page's death box, and the
// room page's subscriptions ending with the page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Engine/Paths.h"
#include "Engine/Platform/Bitmap.h"
#include "UiTestSupport.h"
#include "arena/GameManager.h"
#include "module/ModuleManager.h"
#include "modules/PVP/HostModule.h"
#include "modules/PVP/PVPGame.h"
#include "modules/PVP/PVPModule.h"
#include "modules/PVP/RoomAnnouncer.h"
#include "progression/LocalizationManager.h"
#include "services/QRCodeUtils.h"
#include "ui/Common/UIKit.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/PVP/PVPScreens.h"
#include "ui/PVP/UIPVPGamePage.h"
#include "ui/PVP/UIPVPRoomPage.h"
#include "ui/PVP/UIRoomFindWnd.h"
#include "ui/UIAPI.h"

namespace UiTest {
namespace {

using Tarn::Network::IPAddress;
using Tarn::Network::IPEndPoint;
using Tarn::Network::FSPLite::FSPPlayerData;
using Vermio::Module::PVP::FoundRoom;
using Vermio::Module::PVP::PVPModule;
using Vermio::Module::PVP::RoomAnnouncer;
using Vermio::Module::PVP::RoomListener;
using Vermio::UI::PVP::CtlRoomPlayerItem;
using Vermio::UI::PVP::UIPVPGamePage;
using Vermio::UI::PVP::UIPVPRoomPage;
using Vermio::UI::PVP::UIRoomFindWnd;

// Both installs register resources, the sprites and then the prefabs of the PVP screens, so that
// the tests can open or instantiate these by path. UiFixture is constructed first and provides the
// UI they run in.
class PvpScreens : public UiFixture {
protected:
    PvpScreens() {
        Vermio::UI::Common::UIKit::Install();
        Vermio::UI::PVP::InstallPVPScreens();
    }
};

// Builds a player message in one expression, so that the table of cases below can hold complete
// players.
FSPPlayerData Player(std::uint32_t id, const std::string& name, std::uint32_t userId, bool ready) {
    FSPPlayerData p;
    p.set_id(id);
    p.set_name(name);
    p.set_userid(userId);
    p.set_isready(ready);
    return p;
}

// ---- rows -----------------------------------------------------------------------------------

struct RowCase {
    const char* name;
    FSPPlayerData player;
    const char* text;
};

class RoomRows : public PvpScreens, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RoomRows, ShowIdNameUserIdAndTheReadyMark) {
    const RowCase& c = GetParam();
    // The row is made straight from its prefab, without a room page or a list around it, because
    // UpdateItem alone fills it. The player travels by value inside the std::any.
    Engine::GameObject* go = Engine::Resources::Instantiate("ui/PVP/CtlRoomPlayerItem");
    ASSERT_NE(go, nullptr);
    auto* row = go->GetComponent<CtlRoomPlayerItem>();
    ASSERT_NE(row, nullptr);
    row->UpdateItem(0, std::any(c.player));
    EXPECT_EQ(row->text(), c.text);
    EXPECT_EQ(row->readyShown(), c.player.isready());
    ASSERT_NE(row->data(), nullptr);
    // Anything but a player: the row forgets its data.
    row->UpdateItem(0, std::any(7));
    // A row is reused for other items, so data it cannot read must clear the old player; otherwise
    // the row would go on standing for somebody who is no longer there.
    EXPECT_EQ(row->data(), nullptr);
}

// The text is "[id] name(UID:userId) " and the space at its end is part of it. An empty name
// leaves the rest unchanged, as in "[1] (UID:0) ".
const RowCase ROWS[] = {
    {"Ready", Player(3, "Ann", 123456, true), "[3] Ann(UID:123456) "},
    {"NotReady", Player(12, "名字", 999999, false), "[12] 名字(UID:999999) "},
    {"EmptyName", Player(1, "", 0, false), "[1] (UID:0) "},
};
INSTANTIATE_TEST_SUITE_P(Cases, RoomRows, ::testing::ValuesIn(ROWS),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the room finder --------------------------------------------------------------------------

class Finder : public PvpScreens {
protected:
    // The listener lasts for one close, so each Open adds a new one. The cast gives null both for
    // a window that did not load and for one of another type, and callers check for it before use.
    UIRoomFindWnd* Open() {
        auto* w = ui().OpenWindow("PVP/UIRoomFindWnd");
        if (w)
            w->onClose.Add([this](const std::any& a) {
                closed = true;
                result = a;
            });
        return dynamic_cast<UIRoomFindWnd*>(w);
    }
    // These record the last close and are not reset by Open. A test that opens the window more
    // than once cannot read from closed whether the latest one was closed.
    bool closed = false;
    std::any result;
};

struct AddressCase {
    const char* name;
    const char* text;
    bool accepted;
};

class FinderAddress : public Finder, public ::testing::WithParamInterface<AddressCase> {};

// An accepted address closes the window and becomes the close argument, as the same string that
// was typed. A refused one keeps the window open with the reason in ImageInfo, so the player can
// correct the text.
TEST_P(FinderAddress, OkClosesOnlyWithAValidAddressAndSaysWhatIsWrong) {
    const AddressCase& c = GetParam();
    ui().OpenPage("Home/UIHomePage");
    UIRoomFindWnd* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetAddress(c.text);
    w->OnBtnOK();
    EXPECT_EQ(closed, c.accepted);
    if (c.accepted) {
        // The pointer form of any_cast gives null for a wrong or missing type, where the value
        // form on the next line would throw. Checking it first turns that into an ordinary test
        // failure.
        ASSERT_NE(std::any_cast<std::string>(&result), nullptr);
        EXPECT_EQ(std::any_cast<std::string>(result), c.text);
    } else {
        EXPECT_FALSE(w->ImageInfo().empty());
        EXPECT_TRUE(w->isOpen);
        scope.RunFrame();  // the status line shows it
        EXPECT_EQ(Engine::FindBound<Engine::Text>(w->gameObject(), "txtScanResult")->text(), w->ImageInfo());
    }
}

// The reasons are screen texts: in the player's language, with what was typed quoted.
TEST_F(Finder, TheReasonIsInTheScreensLanguage) {
    for (const char* lang : {"zh-TW", "ja", "th"}) {
        Engine::Paths::SetLanguage(lang);
        // The localization manager is shared and holds its table, so it is reset after the
        // language changes and the reference is fetched anew in each pass. A reference kept from
        // the pass before should not be used after this call.
        Vermio::LocalizationManager::Reset();
        const Vermio::LocalizationManager& table = Vermio::LocalizationManager::GetInstance();
        ui().OpenPage("Home/UIHomePage");
        UIRoomFindWnd* w = Open();
        ASSERT_NE(w, nullptr);
        w->SetAddress("host:50123");
        w->OnBtnOK();
        EXPECT_EQ(w->ImageInfo(), Vermio::LocalizationManager::Format(table.GetText("pvpAddressNotIp"), {"host"}))
            << lang;
        EXPECT_NE(w->ImageInfo().find("host"), std::string::npos) << lang;
        // Comparing with the table would also pass if the table itself held the English sentence,
        // so its wording is ruled out separately.
        EXPECT_EQ(w->ImageInfo().find("not an IPv4"), std::string::npos) << lang;
        // Closing the window uses up this pass's listener and lets the next pass begin with a
        // fresh opening.
        w->OnBtnCancel();
    }
    // The language is a process-wide setting; left alone, later tests would run in Thai, the last
    // one of the loop.
    Engine::Paths::SetLanguage({});
    Vermio::LocalizationManager::Reset();
}

// The form accepted is one IPv4 address, one colon and a port from 1 to 65535. The two port cases
// sit just outside that range, 0 and 65536, and "5x" shows that digits followed by something else
// are refused instead of being read as 5.
const AddressCase ADDRESSES[] = {
    {"Valid", "127.0.0.1:50123", true},
    {"Empty", "", false},
    {"NoColon", "127.0.0.1", false},
    {"TwoColons", "127.0.0.1:50:123", false},
    {"NoIp", ":50123", false},
    {"NotAnIp", "host:50123", false},
    {"PortZero", "127.0.0.1:0", false},
    {"PortTooLarge", "127.0.0.1:65536", false},
    {"PortNotANumber", "127.0.0.1:5x", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, FinderAddress, ::testing::ValuesIn(ADDRESSES),
                         [](const auto& i) { return std::string(i.param.name); });

// A valid address is typed in first, to show that cancelling drops it. The caller tells a cancel
// from a choice by the empty result alone.
TEST_F(Finder, CancelClosesWithoutAResult) {
    ui().OpenPage("Home/UIHomePage");
    UIRoomFindWnd* w = Open();
    ASSERT_NE(w, nullptr);
    w->SetAddress("127.0.0.1:5000");
    w->OnBtnCancel();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
}

// Gives the encoded bytes of a picture by way of a temporary file, as SavePng writes only to a
// path. The process id in the name keeps test processes running side by side apart; calls within
// one process can share the name because each removes its file before returning.
std::vector<std::uint8_t> Png(const Engine::Bitmap& bitmap) {
    const auto file = std::filesystem::temp_directory_path() / ("pvpui_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(Engine::SavePng(bitmap, file));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

TEST_F(Finder, APhotographedCodeFillsTheAddressAndFailuresAreShown) {
    ui().OpenPage("Home/UIHomePage");
    UIRoomFindWnd* w = Open();
    ASSERT_NE(w, nullptr);

    // The flag says whether a picture was obtained at all. False is reported as a camera failure,
    // without any attempt at decoding.
    w->OnImageLoaded(std::nullopt, false);
    EXPECT_EQ(w->ImageInfo(), "打开 摄像机 失败！");

    // The code is produced by the same utility class that belongs to the reader's side, so the
    // test needs no picture file. Its text must arrive in the address field unchanged.
    const auto code = Tarn::Codec::QRCodeUtils::EncodeToImage("127.0.0.1:40123", 300, 300);
    ASSERT_TRUE(code.has_value());
    w->OnImageLoaded(Png(*code), true);
    EXPECT_EQ(w->ImageInfo(), "二维码解析成功！");
    EXPECT_EQ(w->Address(), "127.0.0.1:40123");

    // A plain grey picture is a valid PNG without a code in it, which is a different failure from
    // the next case, where the bytes are no picture at all and the message starts with "Error:".
    w->OnImageLoaded(Png(Engine::Bitmap::Filled(64, 64, 0x808080FFu)), true);
    EXPECT_EQ(w->ImageInfo(), "二维码解析失败！");

    w->OnImageLoaded(std::vector<std::uint8_t>{1, 2, 3, 4}, true);
    // rfind with start position 0 can match only at the beginning, so this means "starts with".
    // The text after the prefix is left open.
    EXPECT_EQ(w->ImageInfo().rfind("Error:", 0), 0u) << w->ImageInfo();
}

// ---- announcements (loopback only) ---------------------------------------------------------

struct ParseCase {
    // For a refused datagram address and player stay empty and are not compared, since the test
    // returns before it looks at the room.
    const char* name;
    std::string datagram;
    bool accepted;
    const char* address;
    const char* player;
};

class AnnouncementParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AnnouncementParse, TakesOnlyValidRoomAddresses) {
    const ParseCase& c = GetParam();
    FoundRoom room;
    const IPEndPoint sender{IPAddress::IPv4(127, 0, 0, 9), 40000};
    ASSERT_EQ(RoomListener::Parse(c.datagram, sender, room), c.accepted);
    if (!c.accepted) return;
    EXPECT_EQ(room.address, c.address);
    EXPECT_EQ(room.name, c.player);
}

// A datagram is the word VermioRoom, the address and an optional name, separated by spaces. The
// overlong name is written out by hand because Message would shorten it, and the listener must
// refuse one that comes from elsewhere.
const ParseCase PARSE_CASES[] = {
    {"Room", RoomAnnouncer::Message("127.0.0.5:5000", "Ann"), true, "127.0.0.5:5000", "Ann"},
    // A host without a LAN address of its own: the room is where the datagram came from.
    {"NoHostIp", RoomAnnouncer::Message(":5000", "Bo"), true, "127.0.0.9:5000", "Bo"},
    {"NoName", "VermioRoom 127.0.0.5:5000", true, "127.0.0.5:5000", ""},
    {"OtherTraffic", "hello 127.0.0.5:5000", false, "", ""},
    {"BadPort", RoomAnnouncer::Message("127.0.0.5:99999", "Ann"), false, "", ""},
    {"NameTooLong", "VermioRoom 127.0.0.5:5000 " + std::string(40, 'x'), false, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, AnnouncementParse, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& i) { return std::string(i.param.name); });

// Sender and listener have to agree on the limit: Message cuts 50 letters to MAX_NAME, and Parse
// must still take a name of just that length. If the cut were longer than Parse allows, rooms with
// long names would never be listed.
TEST(RoomAnnouncement, NamesAreCutToTheLimitWhenSent) {
    const std::string text = RoomAnnouncer::Message("127.0.0.1:5000", std::string(50, 'n'));
    FoundRoom room;
    EXPECT_TRUE(RoomListener::Parse(text, {IPAddress::IPv4(127, 0, 0, 1), 1}, room));
    EXPECT_EQ(room.name.size(), RoomAnnouncer::MAX_NAME);
}

TEST_F(Finder, ARoomAnnouncedOnLoopbackIsListedAndPicked) {
    ui().OpenPage("Home/UIHomePage");
    UIRoomFindWnd* w = Open();
    ASSERT_NE(w, nullptr);
    // A port of its own: the window's default port may be held by a test running beside this one.
    ASSERT_TRUE(w->Listener().Start(RoomListener::ANY_PORT));
    // The target port can be read only after Start, because with ANY_PORT the system picks it.
    RoomAnnouncer announcer(IPEndPoint{IPAddress::IPv4(127, 0, 0, 1), w->Listener().Port()});
    announcer.Start("127.0.0.1:41234", "Host");
    auto* first = Engine::FindBound<Engine::Button>(w->gameObject(), "btnRoom0");
    ASSERT_NE(first, nullptr);
    scope.RunFrame();
    EXPECT_FALSE(first->gameObject()->activeSelf());  // nothing heard yet
    // The limit only catches a hang: a loaded machine may take a while to deliver the datagram.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; std::chrono::steady_clock::now() < end && !first->gameObject()->activeSelf(); ++i) {
        announcer.Tick(i * 2.0);  // every tick is past the interval: one datagram each
        scope.RunFrame();
    }
    ASSERT_TRUE(first->gameObject()->activeSelf());
    // Several datagrams may have arrived by now, but they all announce the same address, so they
    // refresh one entry instead of adding more.
    EXPECT_EQ(w->Listener().Rooms().size(), 1u);
    EXPECT_EQ(Engine::FindBound<Engine::Text>(w->gameObject(), "txtRoom0")->text(), "Host  127.0.0.1:41234");
    EXPECT_FALSE(Engine::FindBound<Engine::Button>(w->gameObject(), "btnRoom1")->gameObject()->activeSelf());
    // Picking a room only fills in the address; the player still confirms it with OK.
    Click(first);
    EXPECT_EQ(w->Address(), "127.0.0.1:41234");
}

// The caller supplies the time, so ageing is tested without waiting for it. One announcement is
// sent, and the loop polls with time 0 however long delivery takes, so the room counts as heard at
// 0. It is then still listed half a second before FORGET_AFTER and gone half a second after. Poll
// returns false when the list stayed as it was and true when the room was dropped.
TEST(RoomAnnouncement, ASilentRoomIsForgotten) {
    RoomListener listener;
    ASSERT_TRUE(listener.Start(RoomListener::ANY_PORT));
    RoomAnnouncer announcer(IPEndPoint{IPAddress::IPv4(127, 0, 0, 1), listener.Port()});
    announcer.Start("127.0.0.1:41235", "");
    announcer.Tick(0);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end && listener.Rooms().empty();) {
        listener.Poll(0);
        // The short sleep gives the datagram time to arrive without keeping a processor busy.
        if (listener.Rooms().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(listener.Rooms().size(), 1u);
    EXPECT_FALSE(listener.Poll(RoomListener::FORGET_AFTER - 0.5));
    EXPECT_TRUE(listener.Poll(RoomListener::FORGET_AFTER + 0.5));
    EXPECT_TRUE(listener.Rooms().empty());
}

// ---- the game page's death box ---------------------------------------------------------------

TEST_F(PvpScreens, DeathBoxFirstButtonLeavesSecondReborns) {
    ui().OpenPage("PVP/UIPVPGamePage");
    auto* page = Panel<UIPVPGamePage>("PVP/UIPVPGamePage");
    ASSERT_NE(page, nullptr);
    Vermio::Module::PVP::PVPGame game;  // not started: its actions only log their names
    page->Attach(&game);
    struct Case {
        int button;
        const char* expected;
        const char* unexpected;
    };
    for (const Case c : {Case{0, "GameExit()", "CreatePlayer()"}, Case{1, "CreatePlayer()", "GameExit()"}}) {
        // A fresh capture for each case: one shared by both would still hold "GameExit()" when the
        // second case checks that it is absent.
        LogCapture log;
        // This shows the box directly, without a round or a death. Each pass opens it again,
        // because the click of the pass before closed it.
        page->OnMainPlayerDie();
        auto* box = Panel<Vermio::UI::Common::UIMsgBox>(Vermio::UIAPI::MsgBoxPath);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Engine::FindBound<Engine::Text>(box->gameObject(), "ctlTitle")->text(), "死亡！！！");
        EXPECT_EQ(Engine::FindBound<Engine::Text>(box->gameObject(), "txtContent")->text(), "是否重生继续游戏？");
        Click(box->buttons[static_cast<std::size_t>(c.button)]);
        EXPECT_TRUE(log.Contains(c.expected)) << c.button;
        EXPECT_FALSE(log.Contains(c.unexpected)) << c.button;
    }
    // The page belongs to the fixture and outlives the local game, so it is detached before the
    // game is destroyed; otherwise it would keep a pointer to a dead object.
    page->Attach(nullptr);
}

// The snake arrives through the lockstep frames (here a local one): the button is there only
// while the player has none, and a press hides it until the snake comes.
TEST_F(PvpScreens, TheCreateSnakeButtonIsThereWhileThePlayerHasNoSnake) {
    auto& gm = Vermio::Game::GameManager::Instance();
    // The tables are loaded before the round starts, as the snake is built from its configuration.
    ASSERT_TRUE(gm.LoadConfigTables());
    Vermio::Module::PVP::PVPStartParam param;
    param.gameParam.mode = Vermio::Game::Data::GameMode::EndlessPVP;
    // With the local option the frames are produced in this process, so no server or second player
    // is needed.
    param.fspParam.set_uselocal(true);
    param.fspParam.set_sid(1);
    Vermio::Game::Data::PlayerData player;
    player.id = 1;
    // This user id is the one passed to Start below, which makes player 1 the player of this
    // screen. With another number the round would have no player for the button to stand for.
    player.userId = 7;
    param.players.push_back(player);
    Vermio::Module::PVP::PVPGame game;
    ASSERT_TRUE(game.Start(param, 7, {}));
    ui().OpenPage("PVP/UIPVPGamePage");
    auto* page = Panel<UIPVPGamePage>("PVP/UIPVPGamePage");
    ASSERT_NE(page, nullptr);
    page->Attach(&game);
    auto* button = Engine::FindBound<Engine::Button>(page->gameObject(), "btnReady");
    ASSERT_NE(button, nullptr);
    // Reads the button's own flag at each call. The page updates it during a frame, so a frame
    // runs before each check.
    const auto shown = [&] { return button->gameObject()->activeSelf(); };
    // The round's start creates the snake.
    for (int i = 0; i < 300 && !gm.GetPlayer(1); ++i) scope.RunFrame();
    // The snake comes some frames after the start, since its creation travels through the frames.
    // The limit of 300 only ends the wait if it never comes, and this check then stops the test.
    ASSERT_NE(gm.GetPlayer(1), nullptr);
    scope.RunFrame();
    EXPECT_FALSE(shown());
    // Takes the snake away directly, with no collision needed, which leaves the player in the same
    // position as after a death: in the round but without a snake.
    gm.ReleasePlayer(1);
    scope.RunFrame();
    EXPECT_TRUE(shown());
    // The press only sends the request. The button must vanish although the snake is not there
    // yet, or the player could ask for it several times.
    page->OnBtnReady();
    scope.RunFrame();
    EXPECT_FALSE(shown());
    for (int i = 0; i < 300 && !gm.GetPlayer(1); ++i) scope.RunFrame();
    EXPECT_NE(gm.GetPlayer(1), nullptr);
    for (int i = 0; i < 90; ++i) scope.RunFrame();  // past the press's grace
    // The wait has outlasted the hiding caused by the press, so the button is now hidden for the
    // lasting reason, that the snake exists.
    EXPECT_FALSE(shown());
    // The page lets go of the game before the game stops, and both happen before the local game is
    // destroyed.
    page->Attach(nullptr);
    game.Stop();
}

// ---- the room page's subscriptions ---------------------------------------------------------

TEST_F(PvpScreens, RoomPageSubscriptionsEndWhenItCloses) {
    // The bind address is a setting shared by the process and returned by reference. Loopback
    // keeps the test's room off the network, and the last line puts the general address back for
    // later tests. It has to be set before the room page opens, because that creates the room.
    PVPModule::RoomBindAddress() = "127.0.0.1";
    auto& modules = Tarn::Module::Framework::ModuleManager::Instance();
    ASSERT_TRUE(Vermio::UI::PVP::OpenRoomPage());
    auto* room = PVPModule::Find()->GetRoom();
    ASSERT_NE(room, nullptr);
    auto* host = Vermio::Module::PVP::HostModule::Find();
    ASSERT_NE(host, nullptr);
    // One number for each event the page listens to: two of the room and two of the host module.
    // Other listeners may be included, so the test compares counts with each other and not with
    // fixed values.
    const auto counts = [&] {
        return std::vector<std::size_t>{room->OnUpdateRoomInfo.Count(), room->onNotifyGameStart.Count(),
                                        host->Event("onStartServer").Count(), host->Event("onCloseServer").Count()};
    };
    const std::vector<std::size_t> open = counts();
    ui().OpenPage("Home/UIHomePage");  // a page change closes the room page
    const std::vector<std::size_t> closed = counts();
    // Exactly one listener fewer on each event: the page's own is gone and those of others remain.
    // Adding 1 to the smaller side avoids subtracting from an unsigned 0, which would wrap round
    // to a huge number.
    for (std::size_t i = 0; i < open.size(); ++i) EXPECT_EQ(closed[i] + 1, open[i]) << i;
    // Opened again, it subscribes again, once.
    ui().GoBackPage();
    // Going back reopens the same page object from the history. Equal counts mean it subscribed
    // once more; a subscription left from the first opening would show as one too many.
    EXPECT_EQ(counts(), open);
    ui().OpenPage("Home/UIHomePage");  // the page goes before the modules it listens to
    modules.ReleaseAll();
    PVPModule::RoomBindAddress() = "0.0.0.0";
}

// Opened from the home page, the back button leaves the room and returns there; the closing
// page still ends its subscriptions to the room it was shown (a freed room before).
TEST_F(PvpScreens, BackLeavesTheRoomAndReturnsToThePageBefore) {
    PVPModule::RoomBindAddress() = "127.0.0.1";
    // The home page is opened first so that the room page has an entry in the history to go back
    // to.
    ui().OpenPage("Home/UIHomePage");
    ASSERT_TRUE(Vermio::UI::PVP::OpenRoomPage());
    auto* page = Panel<UIPVPRoomPage>(UIPVPRoomPage::PATH);
    ASSERT_NE(page, nullptr);
    // Makes sure there is a room beforehand, so that the null after the button shows it was left
    // and not that it never existed.
    ASSERT_NE(PVPModule::Find()->GetRoom(), nullptr);
    // Leaving the room and going back happen in this one call, and the closing page has to
    // unsubscribe from the room it was given even though the module no longer returns that room.
    page->OnBtnGoBack();
    EXPECT_EQ(PVPModule::Find()->GetRoom(), nullptr);
    ASSERT_NE(ui().currentPage(), nullptr);
    EXPECT_EQ(ui().currentPage()->name, "Home/UIHomePage");
    // The room page is closed by now, so the modules can be released without a page still
    // listening to them.
    Tarn::Module::Framework::ModuleManager::Instance().ReleaseAll();
    PVPModule::RoomBindAddress() = "0.0.0.0";
}

}  // namespace
}  // namespace UiTest
