/*
 * Gives the home windows one way to look up texts, set them and switch elements, and chooses what
 * a player short of coins sees. The setters accept null, so a layout may leave elements out, and
 * they write only when the value differs.
 */
#include "ui/Home/HomeUi.h"

#include "Engine/GameObject.h"
#include "Engine/Text.h"
#include "services/LocalizationManager.h"
#include "ui/UIAPI.h"
#include "ui/UIManager.h"

namespace Vermio::UI::Home {

std::string Loc(std::string_view key) { return LocalizationManager::GetInstance().GetText(key); }

std::string Loc(std::string_view key, const std::vector<std::string>& args) {
    return LocalizationManager::Format(Loc(key), args);
}

void SetText(Engine::Text* text, const std::string& value) {
    if (text && text->text() != value) text->SetText(value);
}

// The element alone: its children keep their own switches (a cell shown again keeps its hidden
// button hidden).
void Show(Engine::GameObject* element, bool visible) {
    if (element && element->activeSelf() != visible) element->SetActive(visible);
}

void Show(Engine::Component* element, bool visible) {
    if (element) Show(element->gameObject(), visible);
}

// The caller decides whether videos remain; LevelUp, for example, passes true for OfferFreeGold
// and false for FreeGoldUsedUp.
void OfferFreeGold(bool videosLeft) {
    if (videosLeft) Tarn::UI::Framework::UIManager::Instance().OpenWindow(ADGoldPath);
    else UIAPI::ShowMsgBox(Loc("tip"), Loc("freeGoldOutLimitNote"), Loc("sure"));
}

}  // namespace Vermio::UI::Home
