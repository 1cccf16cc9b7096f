// HomeScreens: registers the layout component types of the home page and its windows
// (UIHomePage, UIProfileWnd, UIModifyNameWnd, UISetWnd, MoreGame, UIQuestWnd, QuestCell,
// LevelUp, UIADGoldWnd, ChooseSkin, ShareWnd) and the language components; calling it again is
// harmless. The application calls it once at start-up, after the UI kit.
#pragma once

namespace Vermio::UI::Home {

void InstallHomeScreens();

// The game from its home page, without the loading page (vermio --home, the home benchmark):
// the services and modules the start-up makes, the user logged in from the preferences, then
// the home page with its lobby arena. False when the page did not open.
bool OpenHomeWithoutLoading();

}  // namespace Vermio::UI::Home
