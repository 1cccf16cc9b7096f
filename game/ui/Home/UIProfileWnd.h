// UIProfileWnd: the player's profile ("Home/UIProfileWnd"): id and nickname (with the button
// to the nickname editor) and the records of the two modes on two tabs, endless and
// time-limited, each with its rank texts. The chosen tab's caption is white, the other blue.
#pragma once

#include <memory>
#include <string>

#include "Engine/Button.h"
#include "Engine/Math.h"
#include "Engine/Text.h"
#include "progression/UserData.h"
#include "ui/UIWindow.h"

namespace Vermio::Module {
class ProfileModule;
}

namespace Vermio::UI::Home {

class UIProfileWnd : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr Engine::Color ChosenCaption = Engine::Color{1, 1, 1, 1};  // (255, 255, 255)
    static constexpr Engine::Color OtherCaption =
        Engine::Color{74 / 255.0f, 172 / 255.0f, 247 / 255.0f, 1};  // (74, 172, 247)

    Engine::Text* nickName = nullptr;
    Engine::Text* userId = nullptr;
    Engine::Button* unLimitBtn = nullptr;  // endless tab
    Engine::Button* limitBtn = nullptr;    // time-limited tab
    Engine::Text* maxLength = nullptr;
    Engine::Text* lengthRank = nullptr;
    Engine::Text* maxKill = nullptr;
    Engine::Text* killRank = nullptr;
    Module::ProfileModule* m_module = nullptr;
    std::shared_ptr<UserData> ud;
    std::string limitLengthRank, limitKillRank, unlimitLengthRank, unlimitKillRank;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void OnBtnEditName();
    void showUnLimitInfo();
    void showLimitInfo();
    void updateNickName();

    bool showingLimit() const { return m_showingLimit; }

protected:
    void OnBind() override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    void ShowTab(bool limit);
    bool m_showingLimit = false;
};

}  // namespace Vermio::UI::Home
