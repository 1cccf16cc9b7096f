// GameManager: the arena's single entry point. It creates and releases games, keeps the
// registries of players, snakes, food and key nodes, routes virtual keys to snakes, steps the
// arena (EnterFrame) and raises the arena's events for the sessions and screens.
//
// Driving a game:
//  - EnterFrame(frameIndex) once per fixed step of 20 ms (the lobby registers FixedStep with
//    the fixed-step listeners itself);
//  - RenderFrame(dt, realDt) once per rendered frame: region upkeep of the key nodes, growth
//    jobs, the map's start, fill and snake routines and its rendered-frame timers. With the
//    engine loop on (the default) the manager registers it as a per-frame listener itself;
//    tools that drive the arena without the engine loop call it directly. In multiplayer
//    arenas (modes 2 and 3) these parts run at the end of every EnterFrame instead, on the
//    arena's own clock, and RenderFrame changes nothing: the arena is then a function of the
//    seed and the per-frame keys alone.
//
// Depends on: the arena data, entities, map and players; the engine's random source and the
// framework's listener lists and logging. Calls upward go through IArenaServices and
// IArenaViews (both do nothing by default).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "arena/NodeGrid.h"
#include "arena/SnakePool.h"
#include "arena/data/ArenaMath.h"
#include "arena/data/ArenaServices.h"
#include "arena/data/ArenaViews.h"
#include "arena/data/ConfigTables.h"
#include "arena/data/GameContext.h"
#include "arena/data/GameDefine.h"
#include "arena/data/IdMap.h"
#include "arena/data/SnakeData.h"
#include "arena/entity/EntityFactory.h"
#include "arena/map/MapScript.h"
#include "module/Module.h"

namespace Vermio::Game::Entity::Food {
class NormalFood;
}
namespace Vermio::Game::Entity::Snake {
class SnakeNode;
}
namespace Vermio::Game::Player {
class SnakePlayer;
namespace Component {
class PCSnakeAI;
}
}  // namespace Vermio::Game::Player

namespace Vermio::Game {

// The arena's events.
using PlayerDieEvent = Engine::Event<std::uint32_t>;                              // playerId
using PlayerRankEvent = Engine::Event<const std::vector<Player::SnakePlayer*>&>;  // by exp, largest first
using PlayerKillEvent = Engine::Event<std::uint32_t, std::uint32_t>;              // playerId, beKillId
using PlayerMagnetEvent = Engine::Event<float>;                                   // duration
using PlayerMagnifierEvent = Engine::Event<float>;
using PlayerMulEvent = Engine::Event<float>;
using PlayerSpeedUpEvent = Engine::Event<float>;

class GameManager : public Tarn::Module::Framework::ServiceModule<GameManager> {
public:
    static constexpr const char* LOG_TAG = "GameManager";
    static constexpr int angles[5] = {20, 40, 50, 70, 90};
    // declared: the first computer-snake id; the map numbers them (MapScript::AIPlayerID).
    static constexpr std::uint32_t AIPlayerID = 100;
    static constexpr int EAT_ANIMATION_STEPS = 15;  // 0.3 s: eaten items in multiplayer arenas

    // The screens reach the one game of the app through Instance(); tools, tests and servers may
    // make further managers, each with its own games, pools and generators.
    GameManager();
    ~GameManager() override;
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // ---- game lifecycle ------------------------------------------------------------------
    void Init() {}
    void CreateGame(const Data::GameParam& param, bool isLobby = false);
    void ReleaseGame();
    void RestartGame();  // single-player restart: food refilled, snakes kept
    void FixedStep();    // lobby: own frame counter + EnterFrame
    void EnterFrame(int frameIndex);
    void RenderFrame(float deltaTime, float realDeltaTime);
    void RenderFrame(float deltaTime) { RenderFrame(deltaTime, deltaTime); }
    void resetMapLastFrameIndex();
    bool IsRunning() const { return m_isRunning; }
    Data::GameContext* Context() const { return m_context.get(); }
    Data::GameMode GameMode() const;
    bool isPVE() const;
    Map::MapScript* getMap() const { return mapScript; }
    Map::GameMap* GetGameMap() const { return m_map.get(); }
    bool IsLobby() const { return isForLobby; }
    // True in multiplayer arenas: the rendered-frame parts run inside the arena step.
    bool StepDrivesFrames() const;
    int StepCount() const { return m_stepCount; }  // arena steps since CreateGame (its clock)
    double ArenaTime() const { return static_cast<double>(m_stepCount) * 0.02; }

    // ---- players ------------------------------------------------------------------------
    void RegPlayerData(std::shared_ptr<Data::PlayerData> data);
    Data::PlayerData* GetPlayerData(std::uint32_t id) const;
    std::shared_ptr<Data::PlayerData> GetPlayerDataShared(std::uint32_t id) const;
    Data::PlayerData* getUserPlayerData() const { return GetPlayerData(1); }
    int PlayerDataCount() const { return static_cast<int>(m_mapPlayerData.size()); }
    // Calls fn(record) for every registered record, by rising id.
    template <typename Fn>
    void ForEachPlayerData(Fn&& fn) const {
        for (const auto& entry : m_mapPlayerData) fn(static_cast<const Data::PlayerData&>(*entry.record));
    }
    // A fresh record (from the pool of records no one holds any more).
    std::shared_ptr<Data::PlayerData> NewPlayerData();
    Player::SnakePlayer* CreatePlayer(std::uint32_t playerId);
    // The same at a chosen place instead of the random one (tools, tests, scripted scenes).
    Player::SnakePlayer* CreatePlayerAt(std::uint32_t playerId, Vec2 pos);
    Player::SnakePlayer* GetPlayer(std::uint32_t playerId) const;
    int GetPlayerIndex(std::uint32_t playerId) const;
    Player::SnakePlayer* getUserPlayer() const { return GetPlayer(1); }
    void ReleasePlayerAt(int index);
    void ReleasePlayer(std::uint32_t playerId) { ReleasePlayerAt(GetPlayerIndex(playerId)); }
    void SaveReleasePlayer(std::uint32_t playerId);
    const std::vector<Player::SnakePlayer*>& GetPlayerList() const { return m_listPlayer; }
    void GetSnakePlayers(const std::vector<std::uint32_t>& ids, std::vector<Player::SnakePlayer*>& out) const;
    void getNotIncludeePlayerId(const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& out);
    void getScreenPlayerId(Int2 regionIndex, std::vector<std::uint32_t>& out);

    // ---- virtual keys -------------------------------------------------------------------
    void InputVKey(int vkey, float arg, std::uint32_t playerId);
    void HandleOtherVKey(int vkey, float arg, std::uint32_t playerId);

    // ---- the user's snake (id 1) --------------------------------------------------------
    Vec2 getUserPlayerPosition() const;
    Int2 getUserPlayerIndexRegion() const;
    Vec2 getPositionFrontOfUserPlayer() const;
    bool isUserPlayerBig() const;
    int getBeAttackRate() const;
    int getFoolSnakesNum() const;

    // ---- helpers ------------------------------------------------------------------------
    int getRandomAngle();
    const std::string& getRandomName() { return nameCfg.getName(); }
    std::uint64_t getNextFoodID() { return ++m_foodID; }
    std::uint64_t getNextSnakeNodeID() { return ++m_snakeNodeID; }
    int killAllNum = 0;
    bool isFirstKill() const { return killAllNum == 1; }
    double KillClockSeconds();  // wall clock (single-player) or arena time (multiplayer)

    // ---- power-up notifications ---------------------------------------------------------
    void isPlayerMagnifier(float time);
    void PlayerMagnifierEnd();
    void isPlayerMulFood(float time);
    void isPlayerSpeedFood(float time);
    void isPlayerMagnet(float time);
    void SortTheSnakes();

    // ---- food registry ------------------------------------------------------------------
    Entity::Food::NormalFood* AddFood(Vec2 pos, int color, int foodtype);
    Entity::Food::NormalFood* AddNormalFood(Vec2 pos, int color) { return AddFood(pos, color, 0); }
    Entity::Food::NormalFood* AddSnakeBodyFood(Vec2 pos, int color) { return AddFood(pos, color, 1); }
    void AddFoodRandom();
    void AddMagnet();
    void AddMagnifier();
    void AddMul();
    void AddSPEEDUP();
    void AddCoin();
    Vec2 getRandomPos();
    int getRandomColor();
    void RemoveFoodAt2(std::uint64_t id);  // out of its region; stays registered
    void RemoveFoodAt(std::uint64_t id);   // out of the registry; the entity is released
    void removeAllFood();
    Entity::Food::NormalFood* getFoodByFoodId(std::uint64_t id) const { return m_mapFood.Find(id); }
    Entity::Food::NormalFood* getRandomFood();
    int FoodCount() const { return static_cast<int>(m_mapFood.size()); }
    // The registry in its enumeration order (insertion order): first item, then ->registryNext.
    Entity::Food::NormalFood* FirstFood() const { return m_foodFirst; }
    // Views call this when an eating animation ends (single-player: the item is removed).
    void OnEatAnimationEnd(std::uint64_t foodId);
    int magnetNum() const { return m_magnetNum; }
    int magnifierNum() const { return m_magnifierNum; }
    int mulNum() const { return m_mulNum; }
    int speedUpNum() const { return m_speedUpNum; }
    int coinNum() const { return m_coinNum; }
    bool isSeaType = false;
    std::uint64_t LastFoodId() const { return m_foodID; }
    std::uint64_t LastSnakeNodeId() const { return m_snakeNodeID; }
    // The id counters when the current game was created.
    std::uint64_t FoodIdBase() const { return m_foodIdBase; }
    std::uint64_t SnakeNodeIdBase() const { return m_snakeNodeIdBase; }

    // ---- key-node registry --------------------------------------------------------------
    void addSnakeNode(Entity::Snake::SnakeNode* node);
    void removeSnakeNode(Entity::Snake::SnakeNode* node);
    Entity::Snake::SnakeNode* getSnakeNode(std::uint64_t id) const { return m_mapSnakeNode.Find(id); }
    int SnakeNodeCount() const { return static_cast<int>(m_mapSnakeNode.size()); }
    // A snake's key nodes changed (its keyStep did): for the rest of the step's second pass the
    // touch scans take its nodes as they are now, not from the node index.
    void OnKeyNodesChanged(const Player::SnakePlayer& snake);

    // ---- configuration tables -----------------------------------------------------------
    Data::GetSkinConfig skinCfg;
    Data::GetAIConfig aiCfg;
    Data::GetNameConfig nameCfg;
    // Loads the three tables from the assets when they are not loaded yet (CreateGame does).
    bool LoadConfigTables();

    // ---- seams --------------------------------------------------------------------------
    void SetServices(IArenaServices* services) { m_services = services ? services : &m_noServices; }
    IArenaServices& Services() const { return *m_services; }
    void SetViews(IArenaViews* views) { m_views = views ? views : &m_noViews; }
    IArenaViews& Views() const { return *m_views; }
    // Whether CreateGame registers the lobby's FixedStep and RenderFrame with the engine's
    // listener lists (off for tools and tests that drive the arena themselves).
    void SetUseEngineLoop(bool on) { m_useEngineLoop = on; }
    // Tools and benchmarks: every live snake is in the update set.
    void SetStepAllSnakes(bool on) { m_stepAllSnakes = on; }
    // Tests: the touch scan walks every node of its regions instead of the nodes that can matter
    // (the two give the same arena).
    void SetLiteralTouchScan(bool on) { m_literalTouch = on; }
    // Entities made ready when a game is created (pooled before the first step), so that a
    // growing arena does not allocate: body nodes and food items. Also the spare records of
    // computer snakes.
    void SetEntityReserve(std::size_t nodes, std::size_t food, std::size_t records) {
        m_reserveNodes = nodes;
        m_reserveFood = food;
        m_reserveRecords = records;
    }
    // Tools and benchmarks: the map size of the next games (zero: the size of the arena kind).
    void SetMapSizeOverride(Vec2 size) { m_mapSizeOverride = size; }
    // Tools and benchmarks: the random food the map of the next games keeps (0: FOOD_MAX).
    void SetFoodMaxOverride(int count) { m_foodMaxOverride = count; }
    // The region upkeep of every key node (what the node views do once per rendered frame).
    void UpdateNodeRegions();
    // The random generator of views: the arena's in single-player games, an own one (seeded
    // from the game's seed) in multiplayer arenas, so views never move the arena's sequence.
    Tarn::TarnRandom& ViewRandom() const;
    // The pools of this manager's entities.
    Entity::Factory::EntityFactory& Factory() { return m_factory; }

    // ---- events -------------------------------------------------------------------------
    PlayerDieEvent onPlayerDie;
    PlayerRankEvent onPlayerRank;
    PlayerKillEvent onPlayerKill;
    PlayerMagnetEvent onMagnet;
    PlayerMagnifierEvent onMagnifier;
    PlayerMulEvent onMul;
    PlayerSpeedUpEvent onSpeedUp;

    // Public state of the step (tests, hash).
    float m_playerRankTime = 0.0f;
    int m_frameIndex = 0;
    bool isForLobby = false;
    Map::MapScript* mapScript = nullptr;
    const std::vector<std::uint32_t>& LastUpdateSet() const { return m_updateSet; }

private:
    void FramePhase(float deltaTime, float realDeltaTime);  // the rendered-frame parts
    Player::SnakePlayer* SpawnSnake(std::shared_ptr<Data::PlayerData> data, Vec2 pos);
    void RunDelayedCalls();
    void BuildUpdateSet();
    void StepSnake(std::uint32_t id);
    bool EatAround(Player::SnakePlayer& s, const Map::AroundRegions& around);
    void TouchAround(Player::SnakePlayer& s, int r, const Map::AroundRegions& around);
    void UnlinkFood(Entity::Food::NormalFood* food);
    void AddRandomItem(int foodtype);

    bool m_isRunning = false;
    std::unique_ptr<Data::GameContext> m_context;
    std::unique_ptr<Map::GameMap> m_map;
    std::uint64_t m_foodID = 0;
    std::uint64_t m_snakeNodeID = 0;
    std::uint64_t m_foodIdBase = 0;
    std::uint64_t m_snakeNodeIdBase = 0;
    int m_mulNum = 0, m_speedUpNum = 0, m_coinNum = 0, m_magnetNum = 0, m_magnifierNum = 0;
    int m_stepCount = 0;

    IdMap<Entity::Food::NormalFood> m_mapFood{512};
    Entity::Food::NormalFood* m_foodFirst = nullptr;
    Entity::Food::NormalFood* m_foodLast = nullptr;
    std::vector<Entity::Food::NormalFood*> m_eatenFood;  // multiplayer: waiting for their removal step
    IdMap<Entity::Snake::SnakeNode> m_mapSnakeNode{4096};
    std::vector<Player::SnakePlayer*> m_listPlayer;
    IdMap<Player::SnakePlayer> m_playerById{256};
    // Player records sorted by id. A record belongs to one game: the running one, or the next
    // one when registered between games (the game before stays readable until then).
    struct RecordEntry {
        std::uint32_t id = 0;
        std::shared_ptr<Data::PlayerData> record;
        std::uint64_t game = 0;
    };
    std::vector<RecordEntry> m_mapPlayerData;
    std::uint64_t m_gameNumber = 0;  // games created by this manager
    void DropRecordsOfEarlierGames();
    std::vector<std::shared_ptr<Data::PlayerData>> m_spareRecords;

    // Snakes, controllers and the slots of the live snakes (the step never allocates).
    SnakePool m_snakes;

    // Per-step scratch.
    std::vector<std::uint32_t> m_updateSet;
    std::vector<std::uint32_t> m_others;
    std::vector<std::uint32_t> m_removed;
    int m_need = 0;
    int m_start = 0;
    std::vector<Player::SnakePlayer*> m_rankList;
    // The touch scan's per-step tables, by snake slot (SnakePool).
    std::vector<int> m_humanSlots;
    // A snake whose key nodes changed during the pass, with the box around its key nodes as a
    // scan last found them (good while its trail and its key-node spacing stay as they were).
    struct Rekeyed {
        int slot = -1;
        const Player::SnakePlayer* snake = nullptr;  // the box's
        std::uint64_t changes = 0;
        int step = 0;
        bool empty = true;
        Vec2 min, max;
    };
    std::vector<Rekeyed> m_rekeyedSnakes;  // snakes whose key nodes changed during the pass
    std::vector<std::uint32_t> m_rekeyed;  // per slot: m_rekeyMark while it is in m_rekeyedSnakes
    std::uint32_t m_rekeyMark = 0;
    bool m_inSecondPass = false;  // the node index below stands for the running pass
    // Key nodes by their place after the movement pass, for the touch scan: it visits the
    // nodes of its regions that can matter, in the regions' order.
    NodeGrid m_grid;
    struct Candidate {
        // The visiting order in one number: the region's place in the around list above the
        // binding (bindings are counted far below 2^59).
        static constexpr int AROUND_SHIFT = 59;
        std::uint64_t key = 0;
        Player::SnakePlayer* owner = nullptr;
        int chain = 0;  // place in the owner's trail
        Vec2 pos;
        static std::uint64_t Key(int around, std::uint64_t seq) {
            return (static_cast<std::uint64_t>(around) << AROUND_SHIFT) | seq;
        }
        std::uint64_t Seq() const { return key & ((std::uint64_t{1} << AROUND_SHIFT) - 1); }
    };
    std::vector<Candidate> m_candidates;
    bool m_literalTouch = false;
    enum class Visit { Next, End };
    // One node N met by S's scan (N given by its snake and trail place; the node object is
    // looked at only when an action needs it).
    // `head`: the place of s's head (no visit moves it).
    Visit VisitNode(Player::SnakePlayer& s, Vec2 head, Player::SnakePlayer& owner, int chain, Vec2 pos, int r);
    void TouchAroundLiteral(Player::SnakePlayer& s, int r, const Map::AroundRegions& around);
    void BeginSecondPass();

private:
    std::uint64_t m_markCounter = 0;

    IArenaServices m_noServices;
    IArenaServices* m_services = &m_noServices;
    IArenaViews m_noViews;
    IArenaViews* m_views = &m_noViews;
    mutable Tarn::TarnRandom m_viewRandom;
    Entity::Factory::EntityFactory m_factory;
    bool m_useEngineLoop = true;
    bool m_stepAllSnakes = false;
    std::size_t m_reserveNodes = 16384;
    std::size_t m_reserveFood = 2048;
    std::size_t m_reserveRecords = 512;
    Vec2 m_mapSizeOverride;
    int m_foodMaxOverride = 0;
    std::uint64_t m_fixedListener = 0;
    std::uint64_t m_frameListener = 0;

    friend class Player::SnakePlayer;
    friend class Player::Component::PCSnakeAI;
    Player::Component::PCSnakeAI* TakeAI();
    void ReturnAI(Player::Component::PCSnakeAI* ai);
};

}  // namespace Vermio::Game
