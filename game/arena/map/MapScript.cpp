/*
 * Runs the arena's ground: a grid of regions, the supply of food and items, computer snakes and
 * the fade to the sea look. GameMap owns the script, and initData must come first, because it
 * builds the grid and stores the context the other steps read. RenderFrame starts the game on its
 * first call, then advances the fill and snake routines and, in single-player games, saves up
 * frame time. EnterFrame spends that time on the fade and item timers, while its food and snake
 * passes go by frame index.
 */
#include "arena/map/MapScript.h"

#include <algorithm>
#include <cmath>

#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/data/GameContext.h"

namespace Vermio::Game::Map {

void MapScript::initData(bool isLobby, Data::GameContext* context) {
    isForLobby = isLobby;
    m_context = context;
    m_size = context->mapSize;
    passSecond = 0.0f;
    // Cells are whole units wide, so a remainder lies past the last column: a width of 2610 gives
    // cells of 100, and a point at x 2605 gets column 26, for which getRegion returns null.
    m_regionSize = {static_cast<int>(std::floor(m_size.x / static_cast<float>(XNUM))),
                    static_cast<int>(std::floor(m_size.y / static_cast<float>(YNUM)))};
    // A map narrower than 26 units would give 0 here, and getRegionIndexPosition divides by this
    // size.
    m_regionSize.x = std::max(1, m_regionSize.x);
    m_regionSize.y = std::max(1, m_regionSize.y);
    m_regions.assign(static_cast<std::size_t>(XNUM * YNUM), Region{});
    for (Region& r : m_regions) r.ReserveFoodKinds();
    // Big food lists for the cells where big snakes die: a few per normal cell's worth of ground
    // (a larger map's cells hold proportionally more food), each well past a fresh list's room.
    m_bigFoodLists.assign(8 * NormalCellsIn(m_regionSize), Region::FoodList{});
    // Room is reserved list by list after the assign, because copying an empty vector is not sure
    // to carry its capacity over.
    for (Region::FoodList& list : m_bigFoodLists) {
        list.ids.reserve(BIG_FOOD_LIST);
        list.positions.reserve(BIG_FOOD_LIST);
    }
    // Each cell keeps the address of the one shared pool, so m_bigFoodLists must stay in place as
    // long as the regions are used.
    for (int i = 0; i < XNUM; ++i)
        for (int j = 0; j < YNUM; ++j)
            m_regions[static_cast<std::size_t>(i) * YNUM + static_cast<std::size_t>(j)].Init(
                context, {i, j}, m_regionSize, &m_bigFoodLists);
}

void MapScript::getScreenRegions(Int2 index, ScreenRegions& out) {
    out.count = 0;
    if (m_regions.empty()) return;
    // The block's part that lies on the map, without asking for each cell.
    const int x0 = std::max(index.x - XNUM_HALF_SCREEN, 0);
    const int x1 = std::min(index.x + XNUM_HALF_SCREEN, XNUM - 1);
    const int y0 = std::max(index.y - YNUM_HALF_SCREEN, 0);
    const int y1 = std::min(index.y + YNUM_HALF_SCREEN, YNUM - 1);
    // Around (0, 0) this is columns 0 to 5 and rows 0 to 4, 30 regions; an inner cell gives the
    // full 99 that ScreenRegions holds, and push checks no bound. An index far off the map leaves
    // x0 above x1 and the list empty.
    for (int x = x0; x <= x1; ++x) {
        Region* column = &m_regions[static_cast<std::size_t>(x) * YNUM];
        for (int y = y0; y <= y1; ++y) out.push(column + y);
    }
}

void MapScript::getAroundRegions(Int2 index, AroundRegions& out) {
    // The cell itself comes first, then its four sides, then the corners. Cells off the map are
    // left out, so (0, 0) yields four regions.
    static constexpr Int2 offsets[9] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    out.count = 0;
    for (const Int2& o : offsets)
        if (Region* r = getRegionByIndexPosition({index.x + o.x, index.y + o.y})) out.push(r);
}

// Also restarts the fade and the item timer. A call while a fill is still running adds a second
// routine, and each then puts in one item per frame.
void MapScript::createFoodInit() {
    m_defaultBgAlpha = 1.0f;
    loadNewBgState = loadBgState::NoStart;
    fadeTimeTrigger = 0.0f;
    passSecond = 0.0f;
    // The fill routine runs its first step at once, then one per rendered frame.
    ++m_fillRoutines;
    StepFillRoutine();
}

void MapScript::StepFillRoutine() {
    GameManager& gm = m_context->Manager();
    if (gm.FoodCount() < m_context->foodMax) {
        gm.AddFoodRandom();
        return;
    }
    // Full: the routine waits one more frame and ends (nothing it does depends on that frame).
    --m_fillRoutines;
}

void MapScript::createSnake(int snakeid) {
    GameManager& gm = m_context->Manager();
    Tarn::TarnRandom& random = *m_context->random;
    std::shared_ptr<Data::PlayerData> data = gm.NewPlayerData();
    data->id = AIPlayerID++;
    data->name = gm.getRandomName();
    int skin = snakeid;
    if (snakeid == -1) skin = random.Range(0, 38);
    data->snakeData.id = skin;
    data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
    const int a = random.Range(1, 100);
    int exp = 0;
    // A draw of 39 still gives a small snake, 40 to 74 a middle one, and 75 or more a large one.
    if (a < 40) exp = random.Range(50, 150);
    else if (a < 75) exp = random.Range(200, 600);
    else exp = random.Range(700, 1000);
    data->snakeData.m_experience = exp;
    data->teamId = random.Range(1, 10);
    data->ai = 1;
    // The id is copied out first because data is empty after the move. The player is registered
    // before CreatePlayer, which gets nothing but this id.
    const std::uint32_t id = data->id;
    gm.RegPlayerData(std::move(data));
    gm.CreatePlayer(id);
}

// In single-player games the first arena step after a rendered frame takes all the time saved so
// far, and a second step before the next frame gets 0, so no time is counted twice.
float MapScript::TakeFrameTime() {
    if (!m_context->IsSinglePlayer()) return Constants::STEP_TIME;
    const float t = m_pendingFrameTime;
    m_pendingFrameTime = 0.0f;
    return t;
}

void MapScript::EnterFrame(int frameIndex) {
    GameManager& gm = m_context->Manager();
    const float frameTime = TakeFrameTime();
    // The sea look, once the user's snake is big.
    if (gm.isUserPlayerBig() && loadNewBgState == loadBgState::NoStart) {
        m_seaBgVisible = true;
        loadNewBgState = loadBgState::Start;
    }
    if (loadNewBgState == loadBgState::Start) {
        if (fadeTimeTrigger >= 0.0f && fadeTimeTrigger < fadeTime) {
            fadeTimeTrigger += frameTime;
            // With fadeTime at 10, 2.5 seconds of collected time give an alpha of 0.75. Done
            // follows in the step after the trigger has reached fadeTime.
            m_defaultBgAlpha = 1.0f - fadeTimeTrigger / fadeTime;
        } else {
            loadNewBgState = loadBgState::Done;
            gm.isSeaType = true;
        }
    }
    // Random food, except in the first five steps after the last snake pass.
    const int d = frameIndex - m_lastActionFrame;
    if (d > 5 && !isForLobby && gm.FoodCount() < m_context->foodMax) gm.AddFoodRandom();
    // Power-up items every five seconds.
    passSecond += frameTime;
    if (passSecond > CREATE_TOOL_TIME && !isForLobby) {
        // Time beyond the limit is dropped, not carried over. Each kind gains at most one item per
        // pass, and only while below its own maximum.
        passSecond = 0.0f;
        if (gm.magnetNum() < Constants::MAGNET_MAX) gm.AddMagnet();
        if (gm.magnifierNum() < Constants::MAGNIFIER_MAX) gm.AddMagnifier();
        if (gm.mulNum() < Constants::MUL_MAX) gm.AddMul();
        if (gm.speedUpNum() < Constants::SPEEDUP_MAX) gm.AddSPEEDUP();
        if (gm.coinNum() < Constants::COINS_MAX) gm.AddCoin();
    }
    // One computer snake per 61 steps while the game has fewer than it keeps.
    if (d > 60) {
        // Set even when no snake is made, so the pause in random food follows each pass, in a full
        // arena or a multiplayer one too.
        m_lastActionFrame = frameIndex;
        const int keep = isForLobby ? Constants::LOBBY_ALL_SNAKE_NUM : Constants::ALL_SNAKE_NUM;
        if (static_cast<int>(gm.GetPlayerList().size()) < keep && m_context->IsSinglePlayer()) createSnake(-1);
    }
}

void MapScript::Start() {
    // The backgrounds are the views' ("map/defaultBg", then "map/seaBg" hidden).
    if (isForLobby) return;
    createFoodInit();
    if (!m_context->IsSinglePlayer()) return;
    if (Constants::loadingInit) {
        for (int i = 0; i < 8; ++i) createSnake(-1);
        return;
    }
    m_snakeRoutine = true;
    StepSnakeRoutine();
}

void MapScript::StepSnakeRoutine() {
    GameManager& gm = m_context->Manager();
    if (static_cast<int>(gm.GetPlayerList().size()) >= Constants::ALL_SNAKE_NUM) {
        m_snakeRoutine = false;
        return;
    }
    createSnake(-1);
    m_snakeWait = 2.0f;
}

void MapScript::RenderFrame(float deltaTime, float realDeltaTime) {
    if (!m_started) {
        m_started = true;
        Start();
        if (m_context->IsSinglePlayer()) m_pendingFrameTime += deltaTime;
        return;
    }
    // The count is copied before the loop, since StepFillRoutine lowers m_fillRoutines when a
    // routine ends.
    for (int i = m_fillRoutines; i > 0; --i) StepFillRoutine();
    if (m_snakeRoutine) {
        m_snakeWait -= realDeltaTime;
        if (m_snakeWait <= 0.0f) StepSnakeRoutine();
    }
    if (m_context->IsSinglePlayer()) m_pendingFrameTime += deltaTime;
}

// ---- GameMap ----------------------------------------------------------------------------------

void GameMap::Load(const Data::MapData& mapData, bool isLobby) {
    m_mapId = mapData.id;
    m_size = isLobby ? Vec2{Constants::LOBBY_MAP_WIDTH, Constants::LOBBY_MAP_HEIGTH}
                     : Vec2{Constants::MAP_WIDTH, Constants::MAP_HEIGTH};
    // A new script has no context yet: initData has to run before the first EnterFrame or
    // RenderFrame.
    m_script = std::make_unique<MapScript>();
}

// Destroys the regions with the script, so pointers from GetMapScript or getRegion end here;
// EnterFrame then does nothing.
void GameMap::Unload() { m_script.reset(); }

void GameMap::EnterFrame(int frameIndex) {
    if (m_script) m_script->EnterFrame(frameIndex);
}

}  // namespace Vermio::Game::Map
