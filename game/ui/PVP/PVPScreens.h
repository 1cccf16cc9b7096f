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

}  // namespace Vermio::UI::PVP
