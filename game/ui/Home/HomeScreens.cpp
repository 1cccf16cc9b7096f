#include "ui/Home/HomeScreens.h"

#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "services/LocalizationText.h"
#include "ui/Home/ChooseSkin.h"
#include "ui/Home/LevelUp.h"
#include "ui/Home/MoreGame.h"
#include "ui/Home/ShareWnd.h"
#include "ui/Home/UIADGoldWnd.h"
#include "ui/Home/UIHomePage.h"
#include "ui/Home/UIModifyNameWnd.h"
#include "ui/Home/UIProfileWnd.h"
#include "ui/Home/UIQuestWnd.h"
#include "ui/Home/UISetWnd.h"

namespace Vermio::UI::Home {

void InstallHomeScreens() {
    using Engine::Layout::RegisterComponent;
    RegisterComponent<UIHomePage>("UIHomePage");
    RegisterComponent<UIProfileWnd>("UIProfileWnd");
    RegisterComponent<UIModifyNameWnd>("UIModifyNameWnd");
    RegisterComponent<UISetWnd>("UISetWnd");
    RegisterComponent<MoreGame>("MoreGame");
    RegisterComponent<UIQuestWnd>("UIQuestWnd");
    RegisterComponent<UIADGoldWnd>("UIADGoldWnd");
    RegisterComponent<ChooseSkin>("ChooseSkin");
    RegisterComponent<ShareWnd>("ShareWnd");
    RegisterComponent("QuestCell", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
        auto* cell = go->AddComponent<QuestCell>();
        cell->isDailyTask = p.GetBool("isDailyTask", false);
        return cell;
    });
    RegisterComponent("LevelUp", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
        auto* row = go->AddComponent<LevelUp>();
        row->toolType = p.GetInt("toolType", LevelUp::MAGNET);
        return row;
    });
    if (!Engine::Layout::HasComponentType("LocalizationText"))
        RegisterComponent("LocalizationText", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
            auto* c = go->AddComponent<LocalizationText>();
            c->key = p.GetString("key", " ");
            return c;
        });
}

}  // namespace Vermio::UI::Home
