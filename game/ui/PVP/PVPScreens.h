// The multiplayer screens' entry: the home page's multiplayer button and `vermio --multiplayer`
// open the room page through here.
#pragma once

namespace Vermio::UI::PVP {

// Registers the screens' layout types and the modules "PVPModule" and "HostModule" with the
// module registry (after UIKit::Install).
void InstallPVPScreens();

// Creates the two modules when they do not exist yet, opens the room view (PVPModule's Show)
// and the room page. False when the page cannot be opened.
bool OpenRoomPage();

// The home page's multiplayer button: the lobby arena goes (a multiplayer game needs the arena
// to itself), and the room page opens one frame later, as the single-player modes start.
void EnterFromHome();

// Before the process's statics go: the room announcements stop, the screens close (they listen
// to the room and the host module), then the two modules go, closing a hosted server.
void EndPVPScreens();

}  // namespace Vermio::UI::PVP
