// ArenaPrefabs: the arena's view resources, built in code and registered with Resources.
//
//   "snake/head/head<skin>"   VSnakeHeadInk + showName: head picture, particle trail, name label
//   "snake/<skin>/body<k>"    VSnakeNodeGlare: body picture k and its speed-up glare
//   "snake/tail/tail<skin>"   VSnakeNodeAni: the tail picture
//   "snake/0/node"            VSnakeNode: the fallback body
//   "snake/invincible"        VInvincible
//   "food/food_<n>", "food/tool/<name>"   VFood;  "food/food_sea"   VFoodSea
//   "map/map_0"               VMap (the view root);  "map/defaultBg", "map/seaBg"   VBackground
//   "GameInput"               the controls (GameInput)
//
// Skins are registered for every row of the skin table and for the ids 0..37 the computer
// snakes draw from, with the table's bodyNum body pictures each.
#pragma once

namespace Vermio::Game::View::ArenaPrefabs {

inline constexpr int SKIN_IDS = 38;  // computer snakes draw skins 0..37

void Register();

}  // namespace Vermio::Game::View::ArenaPrefabs
