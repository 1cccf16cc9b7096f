// HomeScreens: registers the layout component types of the home page and its windows
// (UIHomePage, UIProfileWnd, UIModifyNameWnd, UISetWnd, MoreGame, UIQuestWnd, QuestCell,
// LevelUp, UIADGoldWnd, ChooseSkin, ShareWnd) and the language components; calling it again is
// harmless. The application calls it once at start-up, after the UI kit.
#pragma once

namespace Vermio::UI::Home {

void InstallHomeScreens();

}  // namespace Vermio::UI::Home
