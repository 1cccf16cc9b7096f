/*
 * Runs one arena at a time and keeps the player records that outlive its snakes. CreateGame()
 * builds the context, map, grid, factory and views, and ReleaseGame() takes the game down again. A
 * record must be registered and a game must be running before CreatePlayer() can turn that record
 * into a snake. The snake is then held by the player list, the id index, the grid and the pool
 * together, so releasing it has to clear all four. Virtual keys go to the player's living snake if
 * there is one, and otherwise to the manager.
 */
#include "arena/GameManager.h"

#include <algorithm>

#include "Engine/Resources.h"
#include "Engine/Time.h"
#include "arena/data/Constants.h"
#include "arena/entity/EntityFactory.h"
#include "arena/entity/NormalFood.h"
#include "arena/entity/SnakeNode.h"
#include "arena/player/PCSnakeAI.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"

namespace Vermio::Game {

using Entity::Food::NormalFood;
using Entity::Snake::SnakeNode;
using Player::SnakePlayer;
using Player::Component::PCSnakeAI;

// Reserving here spares these lists from reallocating until a game outgrows the sizes. m_rekeyed
// is resized instead, because its length has to cover the snake slots; SpawnSnake() extends it
// when the pool grows.
GameManager::GameManager() {
    m_updateSet.reserve(1024);
    m_others.reserve(1024);
    m_removed.reserve(64);
    m_rankList.reserve(1024);
    m_listPlayer.reserve(1024);
    m_eatenFood.reserve(512);
    m_mapPlayerData.reserve(2048);
    m_rekeyed.resize(1024, 0u);
    m_candidates.reserve(256);
    m_humanSlots.reserve(64);
    m_rekeyedSnakes.reserve(64);
    m_spareRecords.reserve(2048);
}

GameManager::~GameManager() = default;

// Answers EndlessPVE before the first game. After ReleaseGame() the context remains, so the mode
// of the ended game is still reported.
Data::GameMode GameManager::GameMode() const { return m_context ? m_context->param.mode : Data::GameMode::EndlessPVE; }

bool GameManager::isPVE() const { return m_context && m_context->IsSinglePlayer(); }

// Not the plain opposite of isPVE(): without a context both are false.
bool GameManager::StepDrivesFrames() const { return m_context && !m_context->IsSinglePlayer(); }

// The context is dereferenced only when isPVE() holds, which implies that there is one. Before the
// first game the views' own generator answers.
Tarn::TarnRandom& GameManager::ViewRandom() const {
    if (isPVE()) return *m_context->random;
    return m_viewRandom;
}

// Wall time differs between machines, so multiplayer games take the arena's time instead.
double GameManager::KillClockSeconds() { return isPVE() ? m_services->WallClockSeconds() : ArenaTime(); }

// Each table is loaded only while it is empty, so later games reuse what the first one read. Text
// that was set beforehand wins over the asset, which is then not read.
bool GameManager::LoadConfigTables() {
    bool ok = true;
    const auto load = [&](std::string_view path, std::string& text) {
        if (!text.empty()) return;
        if (auto loaded = Engine::Resources::LoadText(path)) text = std::move(*loaded);
        else ok = false;
    };
    if (skinCfg.m_mapSkin.empty()) {
        load(Data::SKIN_TABLE_PATH, skinCfg.m_skinConfig);
        skinCfg.Start();
    }
    if (aiCfg.m_mapAI.empty()) {
        load(Data::AI_TABLE_PATH, aiCfg.m_AIConfig);
        aiCfg.Start();
    }
    if (nameCfg.m_nameList.empty()) {
        load(Data::NAME_TABLE_PATH, nameCfg.m_nameConfig);
        // A seeded generator of its own at state 0: the same start index in every process
        // and every manager, whatever games ran before.
        Tarn::TarnRandom tableRandom(Tarn::TarnRandom::Source::Seeded, 0);
        nameCfg.Start(tableRandom);
    }
    // A file that was read but gave no usable row also counts as a failure, hence the emptiness
    // tests beside ok.
    return ok && !skinCfg.m_mapSkin.empty() && !aiCfg.m_mapAI.empty() && !nameCfg.m_nameList.empty();
}

// ---- game lifecycle -------------------------------------------------------------------------------

void GameManager::CreateGame(const Data::GameParam& param, bool isLobby) {
    killAllNum = 0;
    if (m_isRunning) {
        Tarn::Debuger::LogError(LOG_TAG, "Create() Game Is Runing Already!");
        return;
    }
    m_mulNum = m_speedUpNum = m_coinNum = m_magnetNum = m_magnifierNum = 0;
    // A new game: the records of the last one go (those registered since belong to this one).
    ++m_gameNumber;
    // Has to follow the increment, because it compares each record's game with the new number.
    DropRecordsOfEarlierGames();
    if (!isLobby && !Constants::loadingInit) m_services->PlayBGM();
    LoadConfigTables();

    // The generator's source follows the arena kind: seeded in multiplayer games, the engine's
    // in single-player ones.
    m_context = std::make_unique<Data::GameContext>(param, this);
    m_context->currentFrameIndex = 0;
    isForLobby = isLobby;
    // Views draw their own numbers in multiplayer arenas; the arena's sequence stays theirs alone.
    m_viewRandom = Tarn::TarnRandom(Tarn::TarnRandom::Source::Seeded, param.randSeed ^ 0x5EED5EED);

    m_map = std::make_unique<Map::GameMap>();
    m_map->Load(param.mapData, isLobby);
    // The override needs both sides positive; with either at zero or below, the map's own size is
    // used.
    const Vec2 size = m_mapSizeOverride.x > 0 && m_mapSizeOverride.y > 0 ? m_mapSizeOverride : m_map->Size();
    m_context->mapSize = size;
    m_context->mapSizeHalf = size * 0.5f;
    m_context->foodMax = m_foodMaxOverride > 0 ? m_foodMaxOverride : Constants::FOOD_MAX;
    m_grid.Reset(size);
    // Read back after Reset(), since the grid reports the size it works with.
    m_context->nodeGridSize = m_grid.Size();
    mapScript = m_map->GetMapScript();
    mapScript->initData(isForLobby, m_context.get());

    m_factory.Init(m_context.get());
    m_views->OnCreateGame(*m_context, *mapScript, isLobby);
    m_factory.Prefill<SnakeNode>(m_reserveNodes);
    m_factory.Prefill<Entity::Snake::SnakeHead>(64);
    m_factory.Prefill<Entity::Snake::SnakeTail>(64);
    m_factory.Prefill<NormalFood>(m_reserveFood);
    m_mapSnakeNode.Reserve(m_reserveNodes / 2);
    m_mapFood.Reserve(m_reserveFood);
    // Only tops the spares up: records left from earlier games count towards the reserve. Names of
    // up to 48 characters can then be set without allocating.
    while (m_spareRecords.size() < m_reserveRecords) {
        auto record = std::make_shared<Data::PlayerData>();
        record->name.reserve(48);
        m_spareRecords.push_back(std::move(record));
    }
    m_isRunning = true;
    // Ids are not restarted here; they go on counting from game to game. The bases remember where
    // this game began, so that the digest can use offsets.
    m_foodIdBase = m_foodID;
    m_snakeNodeIdBase = m_snakeNodeID;
    m_stepCount = 0;
    m_frameIndex = 0;
    m_playerRankTime = 0.0f;
    m_eatenFood.clear();

    if (m_useEngineLoop) {
        // Only a lobby steps itself from the engine's fixed update. Other games get a render
        // listener alone, so their frames must come from calls to EnterFrame(). Any old fixed
        // listener is removed first, or the arena could be stepped twice per update.
        Tarn::MonoHelper::RemoveFixedUpdateListener(m_fixedListener);
        m_fixedListener = 0;
        if (isLobby) m_fixedListener = Tarn::MonoHelper::AddFixedUpdateListener([this] { FixedStep(); });
        if (m_frameListener == 0)
            m_frameListener = Tarn::MonoHelper::AddUpdateListener(
                [this] { RenderFrame(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime()); });
    }
}

// A second call does nothing beyond clearing isSeaType. The context and the player records are
// kept: the context until the next CreateGame() replaces it, the records until that call drops
// those of earlier games.
void GameManager::ReleaseGame() {
    isSeaType = false;
    if (!m_isRunning) return;
    m_services->StopBGM();
    m_isRunning = false;
    Tarn::Debuger::Log(LOG_TAG, "progress ReleaseGame stopBGM");
    // The camera goes with the views below (OnReleaseGame releases it first).
    for (SnakePlayer* s : m_listPlayer) {
        s->Release();
        m_snakes.Release(s);
    }
    m_listPlayer.clear();
    m_grid.Clear();
    m_snakes.ClearSlots();
    m_playerById.Clear();
    Tarn::Debuger::Log(LOG_TAG, "progress ReleaseGame m_listPlayer");
    // The registries and the food list hold plain pointers to entities, so they are emptied before
    // the factory releases those entities.
    m_mapFood.Clear();
    m_foodFirst = m_foodLast = nullptr;
    m_eatenFood.clear();
    m_mapSnakeNode.Clear();
    m_views->OnReleaseGame();
    Tarn::Debuger::Log(LOG_TAG, "progress ReleaseGame ViewFactory");
    m_factory.Release();
    Tarn::Debuger::Log(LOG_TAG, "progress ReleaseGame EntityFactory");
    m_snakes.Recycle();
    if (m_map) {
        m_map->Unload();
        m_map.reset();
        // The script came from the map that was just destroyed. Null is what RestartGame(),
        // resetMapLastFrameIndex() and getScreenPlayerId() test for.
        mapScript = nullptr;
        Tarn::Debuger::Log(LOG_TAG, "progress ReleaseGame m_map");
    }
    onPlayerDie.Clear();
    if (m_useEngineLoop) {
        Tarn::MonoHelper::RemoveFixedUpdateListener(m_fixedListener);
        Tarn::MonoHelper::RemoveUpdateListener(m_frameListener);
    }
    m_fixedListener = 0;
    m_frameListener = 0;
}

// Refills the food on the same map. The snakes, the records, the step count and the id bases are
// left as they are.
void GameManager::RestartGame() {
    isSeaType = false;
    m_mulNum = m_speedUpNum = m_coinNum = m_magnetNum = m_magnifierNum = 0;
    removeAllFood();
    if (mapScript != nullptr) mapScript->createFoodInit();
}

// Numbers its own frames for the lobby: CreateGame() sets the index to 0, so the first frame
// entered is 1.
void GameManager::FixedStep() {
    m_frameIndex += 1;
    EnterFrame(m_frameIndex);
}

void GameManager::resetMapLastFrameIndex() {
    if (mapScript != nullptr) mapScript->m_lastActionFrame = 0;
}

// ---- players ---------------------------------------------------------------------------------------

void GameManager::RegPlayerData(std::shared_ptr<Data::PlayerData> data) {
    if (!data) return;
    const std::uint32_t id = data->id;
    // During game 5 a record belongs to game 5. Registered after that game's release it belongs to
    // 6, so it survives when CreateGame() moves the number to 6.
    const std::uint64_t game = m_isRunning ? m_gameNumber : m_gameNumber + 1;
    // The records are kept sorted by id, which this search and both lookups below depend on.
    // Inserting at the position found keeps that order.
    auto it = std::lower_bound(m_mapPlayerData.begin(), m_mapPlayerData.end(), id,
                               [](const RecordEntry& entry, std::uint32_t key) { return entry.id < key; });
    if (it != m_mapPlayerData.end() && it->id == id) {
        // Moved out first, so that its use count shows whether anyone else holds it. If the same
        // record is registered again, both pointers own it, the count is at least 2, and it does
        // not land among the spares while in use.
        std::shared_ptr<Data::PlayerData> old = std::move(it->record);
        it->record = std::move(data);
        it->game = game;
        // A replaced record that no one holds any more serves the next computer snake.
        if (old && old.use_count() == 1 && old.get() != it->record.get()) m_spareRecords.push_back(std::move(old));
        return;
    }
    m_mapPlayerData.insert(it, RecordEntry{id, std::move(data), game});
}

void GameManager::DropRecordsOfEarlierGames() {
    std::erase_if(m_mapPlayerData, [&](RecordEntry& entry) {
        if (entry.game >= m_gameNumber) return false;
        // A count of 1 means that only the registry holds the record, so it can be reused. One
        // held elsewhere just leaves the registry and lives on with its holder.
        if (entry.record && entry.record.use_count() == 1) m_spareRecords.push_back(std::move(entry.record));
        return true;
    });
}

std::shared_ptr<Data::PlayerData> GameManager::GetPlayerDataShared(std::uint32_t id) const {
    auto it = std::lower_bound(m_mapPlayerData.begin(), m_mapPlayerData.end(), id,
                               [](const RecordEntry& entry, std::uint32_t key) { return entry.id < key; });
    if (it != m_mapPlayerData.end() && it->id == id) return it->record;
    return nullptr;
}

// The plain pointer keeps nothing alive: it may dangle once the record is replaced or dropped. Use
// GetPlayerDataShared() to hold on to a record.
Data::PlayerData* GameManager::GetPlayerData(std::uint32_t id) const {
    auto it = std::lower_bound(m_mapPlayerData.begin(), m_mapPlayerData.end(), id,
                               [](const RecordEntry& entry, std::uint32_t key) { return entry.id < key; });
    if (it != m_mapPlayerData.end() && it->id == id) return it->record.get();
    return nullptr;
}

std::shared_ptr<Data::PlayerData> GameManager::NewPlayerData() {
    while (!m_spareRecords.empty()) {
        std::shared_ptr<Data::PlayerData> record = std::move(m_spareRecords.back());
        m_spareRecords.pop_back();
        // A null or still shared record is discarded and the next one tried, because resetting a
        // shared record would wipe data that its other holder still uses.
        if (!record || record.use_count() != 1) continue;
        // Reused in place: the name keeps its storage.
        std::string name = std::move(record->name);
        *record = Data::PlayerData{};
        name.clear();
        record->name = std::move(name);
        return record;
    }
    return std::make_shared<Data::PlayerData>();
}

// Places the snake near the user's snake if there is one, otherwise anywhere in the inner part of
// the map. Without a record or a running game it returns null; for a player who already has a
// snake it returns that snake, so an id never gets two.
SnakePlayer* GameManager::CreatePlayer(std::uint32_t playerId) {
    std::shared_ptr<Data::PlayerData> data = GetPlayerDataShared(playerId);
    if (!data) {
        Tarn::Debuger::LogError(LOG_TAG, "CreatePlayer() no player data for id {0}", playerId);
        return nullptr;
    }
    if (!m_isRunning) {
        Tarn::Debuger::LogError(LOG_TAG, "CreatePlayer() no game runs");
        return nullptr;
    }
    if (SnakePlayer* alive = GetPlayer(playerId)) {
        Tarn::Debuger::LogError(LOG_TAG, "CreatePlayer() player {0} has a snake already", playerId);
        return alive;
    }
    data->killNumThisLife = 0;
    const Vec2 size = m_context->mapSize;
    // Keeps a tenth of the map free on each side: a width of 2000 gives x from about 200 to 1800.
    const Vec2 hi = size * 0.9f;
    const Vec2 lo = size - hi;
    // A zero position means that the user has no snake, so the spawn is not tied to a point.
    // Player 1 is placed that way every time.
    const Vec2 c = playerId == 1 ? Vec2{} : getUserPlayerPosition();
    Tarn::TarnRandom& random = *m_context->random;
    float x = 0;
    float y = 0;
    if (Vec2::IsZero(c)) {
        // Both branches draw x before y, two numbers in all. In a seeded game a different order or
        // count would shift every later draw.
        x = random.Range(lo.x, hi.x);
        y = random.Range(lo.y, hi.y);
    } else {
        const bool big = isUserPlayerBig();
        const float dx = big ? 550.0f : 600.0f;
        const float dy = big ? 450.0f : 500.0f;
        x = random.Range(c.x - dx, c.x + dx);
        y = random.Range(c.y - dy, c.y + dy);
        // On a 2000-wide map with a small user snake at x = 300, the draw spans -300 to 900 and is
        // then clamped to about 200 to 900.
        x = std::min(std::max(x, lo.x), hi.x);
        y = std::min(std::max(y, lo.y), hi.y);
    }
    return SpawnSnake(std::move(data), {x, y});
}

// Draws no random numbers, so the arena's sequence is unaffected. The position is used as given,
// without the clamping that CreatePlayer() does.
SnakePlayer* GameManager::CreatePlayerAt(std::uint32_t playerId, Vec2 pos) {
    std::shared_ptr<Data::PlayerData> data = GetPlayerDataShared(playerId);
    if (!data || !m_isRunning) {
        Tarn::Debuger::LogError(LOG_TAG, "CreatePlayerAt() no player data for id {0} or no game", playerId);
        return nullptr;
    }
    if (SnakePlayer* alive = GetPlayer(playerId)) return alive;
    data->killNumThisLife = 0;
    return SpawnSnake(std::move(data), pos);
}

SnakePlayer* GameManager::SpawnSnake(std::shared_ptr<Data::PlayerData> data, Vec2 pos) {
    // Read now, because the record is moved into Create() below.
    const std::uint32_t playerId = data->id;
    SnakePlayer* snake = m_snakes.Take();
    if (m_rekeyed.size() < static_cast<std::size_t>(m_snakes.SlotCapacity()))
        m_rekeyed.resize(static_cast<std::size_t>(m_snakes.SlotCapacity()), 0u);
    snake->Create(*m_context, std::move(data), pos);
    m_listPlayer.push_back(snake);
    m_playerById.Set(playerId, snake);
    return snake;
}

SnakePlayer* GameManager::GetPlayer(std::uint32_t playerId) const { return m_playerById.Find(playerId); }

// Gives -1 when the player has no snake. ReleasePlayerAt() ignores that value, so the two calls
// can be chained without a test between them.
int GameManager::GetPlayerIndex(std::uint32_t playerId) const {
    for (std::size_t i = 0; i < m_listPlayer.size(); ++i)
        if (m_listPlayer[i]->Id() == playerId) return static_cast<int>(i);
    return -1;
}

void GameManager::ReleasePlayerAt(int index) {
    if (index < 0 || index >= static_cast<int>(m_listPlayer.size())) return;
    SnakePlayer* snake = m_listPlayer[static_cast<std::size_t>(index)];
    // The id is taken before Release(), as the index entry still has to be found afterwards.
    const std::uint32_t id = snake->Id();
    snake->Release();
    m_grid.RemoveSlot(snake->slot);
    m_snakes.Release(snake);
    // Erasing shifts the later snakes down and keeps their order, which the arena digest depends
    // on. Indices taken earlier no longer fit.
    m_listPlayer.erase(m_listPlayer.begin() + index);
    if (m_playerById.Find(id) == snake) m_playerById.Remove(id);
}

void GameManager::SaveReleasePlayer(std::uint32_t playerId) {
    SnakePlayer* snake = GetPlayer(playerId);
    if (snake == nullptr) return;
    // Blast() runs while the snake is still listed and indexed. The GAME_EXIT key, by contrast,
    // releases a snake without it.
    snake->Blast();
    ReleasePlayerAt(GetPlayerIndex(playerId));
}

PCSnakeAI* GameManager::TakeAI() { return m_snakes.TakeAI(); }

void GameManager::ReturnAI(PCSnakeAI* ai) { m_snakes.ReturnAI(ai); }

// The output matches ids place by place, so an id without a snake leaves a null entry that callers
// must expect.
void GameManager::GetSnakePlayers(const std::vector<std::uint32_t>& ids, std::vector<SnakePlayer*>& out) const {
    out.clear();
    for (std::uint32_t id : ids) out.push_back(GetPlayer(id));
}

void GameManager::getNotIncludeePlayerId(const std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>& out) {
    // A fresh number per call makes all older marks stale, so nothing has to be reset. With snakes
    // 1, 2 and 3 and ids {2}, snake 2 is marked and the result is 1, 3 in list order.
    const std::uint64_t mark = ++m_markCounter;
    for (std::uint32_t id : ids)
        if (SnakePlayer* s = GetPlayer(id)) s->stepMark = mark;
    out.clear();
    for (SnakePlayer* s : m_listPlayer)
        if (s->stepMark != mark) out.push_back(s->Id());
}

// Lists the owners of key nodes in the regions of a screen. A snake with several nodes there is
// reported once, because its mark is set when it is first met.
void GameManager::getScreenPlayerId(Int2 regionIndex, std::vector<std::uint32_t>& out) {
    out.clear();
    if (mapScript == nullptr) return;
    Map::ScreenRegions regions;
    mapScript->getScreenRegions(regionIndex, regions);
    const std::uint64_t mark = ++m_markCounter;
    for (Map::Region* region : regions) {
        region->ForEachSnakeNode([&](const Map::Region::NodeRef& ref) {
            SnakePlayer* owner = ref.owner;
            if (owner == nullptr) {
                // Bound without its node: find it by id.
                const SnakeNode* node = m_mapSnakeNode.Find(ref.id);
                if (node == nullptr) {
                    Tarn::Debuger::LogError(LOG_TAG, "getScreenPlayerId() no key node {0}", ref.id);
                    return;
                }
                owner = node->Owner();
            }
            if (owner == nullptr || owner->stepMark == mark) return;
            owner->stepMark = mark;
            out.push_back(owner->Id());
        });
    }
}

// ---- virtual keys ---------------------------------------------------------------------------------------

void GameManager::InputVKey(int vkey, float arg, std::uint32_t playerId) {
    // A leaver's snake goes with it (routed to the snake, the key would leave it moving).
    if (playerId != 0 && vkey != Data::GameVKey::GAME_EXIT) {
        if (SnakePlayer* snake = GetPlayer(playerId)) {
            snake->DoVKey_Move(vkey, arg);
            return;
        }
    }
    // Reached for id 0, for GAME_EXIT and for a player without a snake. The last case is how a
    // CreatePlayer key gives a registered player a snake.
    HandleOtherVKey(vkey, arg, playerId);
}

void GameManager::HandleOtherVKey(int vkey, float arg, std::uint32_t playerId) {
    (void)arg;
    if (vkey == Data::GameVKey::CreatePlayer) {
        CreatePlayer(playerId);
    } else if (vkey == Data::GameVKey::GAME_EXIT) {
        ReleasePlayerAt(GetPlayerIndex(playerId));
    }
}

// ---- the user's snake ----------------------------------------------------------------------------------

Vec2 GameManager::getUserPlayerPosition() const {
    SnakePlayer* user = getUserPlayer();
    // Zero stands for no snake, and CreatePlayer() reads it that way.
    return user != nullptr ? user->Position() : Vec2{};
}

Int2 GameManager::getUserPlayerIndexRegion() const {
    SnakePlayer* user = getUserPlayer();
    return user != nullptr ? user->Head()->regionIndexPosition() : Int2{};
}

Vec2 GameManager::getPositionFrontOfUserPlayer() const {
    SnakePlayer* user = getUserPlayer();
    if (user == nullptr) return {};
    return user->Position() + user->Head()->Direction() * 10.0f;
}

bool GameManager::isUserPlayerBig() const {
    SnakePlayer* user = getUserPlayer();
    return user != nullptr && user->getExp() > 3000;
}

// Falls as the user's experience grows; the product is cut to a whole number before it is
// subtracted. With a parameter of 0.5, for example, 3000 experience would give 8500.
int GameManager::getBeAttackRate() const {
    SnakePlayer* user = getUserPlayer();
    if (user == nullptr) return 10000;
    return 10000 - static_cast<int>(static_cast<float>(user->getExp()) * Constants::SNAKE_BE_ATTACK_PARAM);
}

int GameManager::getFoolSnakesNum() const {
    // With ten types the threshold is 7, so ids 7 and up count. With three types or fewer it is 0
    // or below, and every computer snake with a non-negative id counts.
    const int threshold = aiCfg.getTypeNum() - 3;
    int count = 0;
    for (SnakePlayer* s : m_listPlayer)
        if (s->ai() != nullptr && s->ai()->aiId() >= threshold) ++count;
    return count;
}

// Draws from the arena's own generator, so each call moves its sequence on, and a context must
// exist.
int GameManager::getRandomAngle() { return angles[m_context->random->Range(0, 4)]; }

// ---- power-up notifications -------------------------------------------------------------------------

void GameManager::isPlayerMagnifier(float time) {
    // The camera changes even when no listener is set for the callback.
    m_views->SetCameraSize(Constants::MAGNIFIER_CAMERA_SIZE);
    if (onMagnifier) onMagnifier(time);
}

void GameManager::PlayerMagnifierEnd() { m_views->ResetCameraSize(); }

void GameManager::isPlayerMulFood(float time) {
    if (onMul) onMul(time);
}

void GameManager::isPlayerSpeedFood(float time) {
    if (onSpeedUp) onSpeedUp(time);
}

void GameManager::isPlayerMagnet(float time) {
    if (onMagnet) onMagnet(time);
}

// Inserts each snake before the first one with less experience, which gives a descending order.
// The comparison is strict, so ties keep list order: experience 5, 9, 5 ranks as the second, first
// and third snake.
void GameManager::SortTheSnakes() {
    m_rankList.clear();
    for (SnakePlayer* s : m_listPlayer) {
        auto at = std::find_if(m_rankList.begin(), m_rankList.end(),
                               [&](const SnakePlayer* r) { return r->getExp() < s->getExp(); });
        m_rankList.insert(at, s);
    }
    if (onPlayerRank) onPlayerRank(m_rankList);
}

// ---- key-node registry ------------------------------------------------------------------------------

void GameManager::addSnakeNode(SnakeNode* node) { m_mapSnakeNode.Set(node->GlobalId(), node); }

// The entry goes only if it still points to this node, so a node that has taken over the same id
// stays registered.
void GameManager::removeSnakeNode(SnakeNode* node) {
    if (m_mapSnakeNode.Find(node->GlobalId()) == node) m_mapSnakeNode.Remove(node->GlobalId());
}

}  // namespace Vermio::Game
