// Small helpers shared by the home page and its windows: localized texts, null-safe setters
// and the names of the screens and modules they open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Component;
class GameObject;
class Text;
}  // namespace Engine

namespace Vermio::UI::Home {

// Screens (resource paths under "ui/").
inline constexpr const char* HomePagePath = "Home/UIHomePage";
inline constexpr const char* ChooseSkinPath = "Home/ChooseSkin/UIChooseSkinWnd";
inline constexpr const char* ADGoldPath = "Home/UIADGoldWnd";
inline constexpr const char* ProfilePath = "Home/UIProfileWnd";
inline constexpr const char* ModifyNamePath = "Home/UIModifyNameWnd";
inline constexpr const char* SetPath = "Home/UISetWnd";
inline constexpr const char* QuestPath = "Home/quest/UIQuestWnd";
inline constexpr const char* QuestCellPath = "Home/quest/QuestCell";
inline constexpr const char* MoreGamePath = "Home/UIMoreGameWnd";
inline constexpr const char* SharePath = "Home/UIShareWnd";

std::string Loc(std::string_view key);                                        // "" when missing
std::string Loc(std::string_view key, const std::vector<std::string>& args);  // with {0}, {1} ...
void SetText(Engine::Text* text, const std::string& value);                   // nothing without a text
void Show(Engine::GameObject* element, bool visible);                         // the element itself; nothing without one
void Show(Engine::Component* element, bool visible);

// The low-coins path of every purchase: the free-gold window while videos remain today, else
// the "freeGoldOutLimitNote" box.
void OfferFreeGold(bool videosLeft);

}  // namespace Vermio::UI::Home
