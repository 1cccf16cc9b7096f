// PVESprites: the generated pictures of the single-player screens.
//   "ui/Textures/Kill/<entry>"     streak titles and multi-kill pictures (KillAnnouncement's
//                                  tables; "_cn" entries in Chinese, "_en" in English)
//   "ui/Textures/PVE/tcs_fj_pm0N"  ranking medals 1 to 3 (the kit's gold, silver, bronze)
//   "ui/Textures/PVE/<piece>"      HUD pieces: minimap, dot, dot_me, ring, ring_bg, pause,
//                                  icon_best, icon_length, icon_kill, icon_time, feed_bg,
//                                  feed_kill, burst_glow, burst_wing, burst_spark
// Register() is idempotent; the pictures are made on first request and cached.
#pragma once

#include <memory>
#include <string_view>

namespace Engine {
class Sprite;
}

namespace Vermio::UI::PVE {

class PVESprites {
public:
    static constexpr const char* KILL_PREFIX = "ui/Textures/Kill/";
    static constexpr const char* PVE_PREFIX = "ui/Textures/PVE/";
    static void Register();
    static std::shared_ptr<Engine::Sprite> Make(std::string_view path);  // null for unknown paths
};

}  // namespace Vermio::UI::PVE
