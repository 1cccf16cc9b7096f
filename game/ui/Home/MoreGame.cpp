/*
 * Fills up to two promotion slots when the window is bound and answers clicks on them. The
 * position of a game in the list is also its slot number in the layout and its click argument, so
 * these three must stay in step.
 */
#include "ui/Home/MoreGame.h"

#include "Engine/Platform/Ads.h"
#include "Engine/Platform/Apps.h"
#include "Engine/Settings.h"
#include "progression/StatisticsManager.h"
#include "services/KiwoNativeShare.h"
#include "ui/Home/HomeUi.h"

namespace Vermio::UI::Home {

namespace {
std::string Field(const Engine::Settings::Record& r, const char* key) {
    // A key missing from the record gives an empty string, which later means no event to count.
    const auto it = r.find(key);
    return it == r.end() ? std::string() : it->second;
}
}  // namespace

void MoreGame::OnBind() {
    UIWindow::OnBind();
    games.clear();
    for (const Engine::Settings::Record& r : Engine::Settings::GetRecords("promotedGames")) {
        if (games.size() == 2) break;
        Promoted g{Field(r, "name"), Field(r, "package"), Field(r, "storeUrl"), Field(r, "event")};
        // The size before the push is the slot of this game: the first gets "gameCaption[0]", the
        // second "gameCaption[1]".
        const std::string i = std::to_string(games.size());
        g.caption = FindField<Engine::Text>("gameCaption[" + i + "]");
        g.title = FindField<Engine::Text>("gameName[" + i + "]");
        // Asked once and kept, so the caption and the click agree on whether to start or download.
        g.installed = KiwoNativeShare::IsInstallAppAndroid(g.package);
        SetText(g.caption, Loc(g.installed ? "PlayNow" : "Download"));
        SetText(g.title, g.name);
        games.push_back(std::move(g));
    }
}

void MoreGame::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    // Any argument other than "1" selects the first game.
    if (handler == "OnGameClick") return OnGameClick(argument == "1" ? 1 : 0);
    UIWindow::OnHandler(handler, argument, value);
}

void MoreGame::OnGameClick(int index) {
    // The settings may list fewer than two games, leaving a slot with nothing behind it.
    if (index < 0 || index >= static_cast<int>(games.size())) return;
    const Promoted& g = games[static_cast<std::size_t>(index)];
    if (g.installed) {
        KiwoNativeShare::OpenAndroidWithPackageName(g.package);
        return;
    }
    Engine::Platform::Apps().OpenUrl(g.storeUrl);
    if (!g.event.empty()) StatisticsManager::CountEvent(g.event);
}

void MoreGame::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    Engine::Platform::IAdsService& ads = Engine::Platform::Ads();
    if (ads.IsReady("video")) ads.Show("video");
}

}  // namespace Vermio::UI::Home
