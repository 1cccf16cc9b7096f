// MapScript: the arena's ground. It divides the map into a fixed grid of regions, fills the
// map with food when a game starts, adds random food and power-up items as they are eaten,
// creates computer snakes in single-player games, and switches to the sea look once the
// user's snake is large. GameMap is what the game manager holds of the loaded map.
//
// Timing: the food and snake passes advance by frame index inside the arena step. The parts
// tied to rendered frames - the start on the first rendered frame, the initial fill (one item
// per rendered frame), the snake routine (2 s of real time between snakes) and the fade and
// spawning timers (rendered-frame time) - run from RenderFrame in single-player games; in
// multiplayer arenas the arena step drives them with its own 20 ms clock.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "arena/data/ArenaMath.h"
#include "arena/data/Constants.h"
#include "arena/data/GameDefine.h"
#include "arena/map/Region.h"

namespace Vermio::Game::Data {
class GameContext;
}

namespace Vermio::Game::Map {

enum class loadBgState : int { NoStart = 0, Start = 1, Done = 2 };

// A bounded list of regions (a screen block holds at most 11 x 9).
template <std::size_t N>
struct RegionList {
    std::array<Region*, N> items{};
    int count = 0;
    void push(Region* r) { items[static_cast<std::size_t>(count++)] = r; }
    Region* const* begin() const { return items.data(); }
    Region* const* end() const { return items.data() + count; }
    int size() const { return count; }
    Region* operator[](int i) const { return items[static_cast<std::size_t>(i)]; }
};
using ScreenRegions = RegionList<99>;
using AroundRegions = RegionList<9>;

class MapScript {
public:
    static constexpr int XNUM = 26;
    static constexpr int YNUM = 18;
    static constexpr int XNUM_HALF_SCREEN = 5;
    static constexpr int YNUM_HALF_SCREEN = 4;
    static constexpr float CREATE_TOOL_TIME = 5.0f;

    // Called by CreateGame right after the map is loaded: the region grid and the timers.
    void initData(bool isLobby, Data::GameContext* context);

    // How many cells of the normal map's size a cell of `size` covers (at least one): a larger
    // map's cells hold proportionally more, and the reserves follow.
    static std::size_t NormalCellsIn(Int2 size) {
        const long long normal = static_cast<long long>(static_cast<int>(Constants::MAP_WIDTH) / XNUM) *
                                 (static_cast<int>(Constants::MAP_HEIGTH) / YNUM);
        return static_cast<std::size_t>(std::max(1LL, static_cast<long long>(size.x) * size.y / normal));
    }
    // Inline: every step of every snake asks it for the head's new point.
    Int2 getRegionIndexPosition(Vec2 point) const {
        return {FloorIndex(point.x / static_cast<float>(m_regionSize.x)),
                FloorIndex(point.y / static_cast<float>(m_regionSize.y))};
    }
    // floor(v) as an int, held inside the int range for any input (NaN counts as very small).
    static int FloorIndex(float v) {
        if (!(v > -1.0e9f)) return -1000000000;
        if (v > 1.0e9f) return 1000000000;
        const int i = static_cast<int>(v);  // toward zero
        return static_cast<float>(i) > v ? i - 1 : i;
    }
    // Inline: the region upkeep asks twice for every key node that crosses a region boundary.
    // (A negative index is a large unsigned one.)
    Region* getRegionByIndexPosition(Int2 index) {
        if (static_cast<unsigned>(index.x) >= XNUM || static_cast<unsigned>(index.y) >= YNUM || m_regions.empty())
            return nullptr;
        return &m_regions[static_cast<std::size_t>(index.x) * YNUM + static_cast<std::size_t>(index.y)];
    }
    Region* getRegion(Vec2 point) { return getRegionByIndexPosition(getRegionIndexPosition(point)); }
    // Columns x-5..x+5, rows y-4..y+4 that exist, column by column, rows rising.
    void getScreenRegions(Int2 index, ScreenRegions& out);
    // (x,y), (x+1,y), (x,y+1), (x-1,y), (x,y-1), (x-1,y+1), (x+1,y+1), (x-1,y-1), (x+1,y-1).
    void getAroundRegions(Int2 index, AroundRegions& out);

    void createFoodInit();            // starts (again) the initial food fill
    void createSnake(int snakeid);    // one computer snake; -1: random skin
    void EnterFrame(int frameIndex);  // the map's part of the arena step

    // Once per rendered frame (single-player), or per arena step (multiplayer): the start on
    // the first frame, the fill and snake routines, and rendered-frame time for the timers.
    void RenderFrame(float deltaTime, float realDeltaTime);

    // ---- state read by views and tests ----------------------------------------------------
    Vec2 m_size;
    int m_lastActionFrame = 0;
    Data::GameContext* m_context = nullptr;
    Int2 m_regionCountSize{XNUM, YNUM};
    Int2 m_regionSize;
    loadBgState loadNewBgState = loadBgState::NoStart;
    std::uint32_t AIPlayerID = 100;
    float fadeTime = 10.0f;
    float fadeTimeTrigger = 0.0f;
    bool isForLobby = false;
    float passSecond = 0.0f;
    float DefaultBgAlpha() const { return m_defaultBgAlpha; }  // tint alpha of "map/defaultBg"
    bool SeaBgVisible() const { return m_seaBgVisible; }       // "map/seaBg" shown
    bool Started() const { return m_started; }
    int FoodFillRoutines() const { return static_cast<int>(m_fillRoutines); }
    bool SnakeRoutineRunning() const { return m_snakeRoutine; }

private:
    void Start();
    void StepFillRoutine();
    void StepSnakeRoutine();
    float TakeFrameTime();

    std::vector<Region> m_regions;  // [column * YNUM + row]
    static constexpr std::size_t BIG_FOOD_LIST = 1024;
    Region::FoodListPool m_bigFoodLists;  // taken by the regions, never given back
    bool m_started = false;
    int m_fillRoutines = 0;
    bool m_snakeRoutine = false;
    float m_snakeWait = 0.0f;
    float m_pendingFrameTime = 0.0f;  // rendered-frame time not yet taken by an arena step
    float m_defaultBgAlpha = 1.0f;
    bool m_seaBgVisible = false;
};

class GameMap {
public:
    // Makes the script for map `mapData.id`; the size by the arena kind.
    void Load(const Data::MapData& mapData, bool isLobby);
    void Unload();
    void EnterFrame(int frameIndex);

    MapScript* GetMapScript() const { return m_script.get(); }
    Vec2 Size() const { return m_size; }
    int MapId() const { return m_mapId; }

private:
    std::unique_ptr<MapScript> m_script;
    Vec2 m_size;
    int m_mapId = 0;
};

}  // namespace Vermio::Game::Map
