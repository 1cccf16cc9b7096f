// ArenaSprites: every picture of the arena, drawn in code by the engine's SpriteCanvas the
// first time its path is asked for (Resources caches the result).
//
//   "snake/Textures/<skin>/<base>t"      head of a skin (any base; the skin chooser uses it too)
//   "snake/Textures/<skin>/<base>0<n>"   body picture n (1-based) of a skin
//   "snake/Textures/<skin>/tail"         tail of a skin
//   "snake/Textures/tcs_fj_fuhuo"        the invincibility bubble
//   "snake/Textures/glare"               the speed-up glare
//   "food/Textures/food_<n>"             the 23 food pictures (n = 0..22)
//   "food/Textures/food_sea"             the sea food shown until its own picture has loaded
//   "food/sea/tcs_fj_<n>"                the 18 sea pictures (n = 1..18)
//   "food/Textures/tool_<name>"          magnet, magnifier, mul, speedUp, coin
//   "map/Textures/defaultBg", "map/Textures/seaBg"   background tiles
//
// Skins follow the skin table (assets/config/SkinConfig.txt): its sizes give the pictures'
// world size at view scale 1 (the picture's radius is the hit radius), its look columns the
// pattern and colours. Heads point up (+y), the heading 0 of the arena.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "arena/data/ConfigTables.h"

namespace Engine {
class Sprite;
}

namespace Vermio::Game::View::ArenaSprites {

inline constexpr int FOOD_PICTURES = 23;
inline constexpr int SEA_PICTURES = 18;

// Registers every generator with Resources (again after Resources::ClearRegistrations).
void Register();

// The skin table as the pictures see it, read from the assets on first use.
const Data::GetSkinConfig& SkinTable();
// Replaces the table (tests, tools); the cached pictures stay until Resources::ClearCache.
void SetSkinTable(const Data::GetSkinConfig& table);

// ---- paths ----
std::string HeadPath(int skinId);         // "snake/Textures/<skin>/bodyt"
std::string BodyPath(int skinId, int k);  // "snake/Textures/<skin>/body0<k+1>", k = 0..bodyNum-1
std::string TailPath(int skinId);         // "snake/Textures/<skin>/tail"
std::string FoodPath(int n);              // "food/Textures/food_<n>"
std::string ToolPath(int foodType);       // the tool picture of item types 2..6 ("" otherwise)
inline constexpr std::string_view INVINCIBLE_PATH = "snake/Textures/tcs_fj_fuhuo";
inline constexpr std::string_view GLARE_PATH = "snake/Textures/glare";
inline constexpr std::string_view SEA_DEFAULT_PATH = "food/Textures/food_sea";
inline constexpr std::string_view DEFAULT_BG_PATH = "map/Textures/defaultBg";
inline constexpr std::string_view SEA_BG_PATH = "map/Textures/seaBg";

// ---- pictures (what the generators return; exposed for tests) ----
enum class SkinPart { Head, Body, Tail };
std::shared_ptr<Engine::Sprite> DrawSkin(int skinId, SkinPart part, int bodyPicture = 0);
std::shared_ptr<Engine::Sprite> DrawFood(int n);
std::shared_ptr<Engine::Sprite> DrawSeaFood(int n);  // 1..18; 0: the default sea picture
std::shared_ptr<Engine::Sprite> DrawTool(int foodType);
std::shared_ptr<Engine::Sprite> DrawBackgroundTile(bool sea);
std::shared_ptr<Engine::Sprite> DrawInvincible();
std::shared_ptr<Engine::Sprite> DrawGlare();

// World size (diameter at scale 1) of the pictures that are not skins.
inline constexpr float FOOD_DIAMETER = 36.0f;
inline constexpr float TOOL_DIAMETER = 80.0f;
inline constexpr float SEA_DIAMETER = 44.0f;

}  // namespace Vermio::Game::View::ArenaSprites
