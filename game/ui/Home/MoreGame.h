// MoreGame: the cross-promotion window ("Home/UIMoreGameWnd") for the maker's two other games
// (settings "promotedGames": name, package, storeUrl, event). Each shows "PlayNow" when the game
// is installed (a click starts it) and "Download" otherwise (a click opens its store page and
// counts its statistics event). Closing shows a video ad when one is ready.
#pragma once

#include <string>
#include <vector>

#include "Engine/Text.h"
#include "ui/UIWindow.h"

namespace Vermio::UI::Home {

class MoreGame : public Tarn::UI::Framework::UIWindow {
public:
    struct Promoted {
        std::string name, package, storeUrl, event;
        bool installed = false;
        Engine::Text* caption = nullptr;  // "PlayNow" / "Download"
        Engine::Text* title = nullptr;
    };
    std::vector<Promoted> games;  // from the settings, at most two are shown

    void OnGameClick(int index);
    void OnClose(const std::any& arg) override;

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;
};

}  // namespace Vermio::UI::Home
