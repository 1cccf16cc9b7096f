// vermio --replay FILE: plays a recorded multiplayer game (a file written by --record) back
// with the game's real views. The arena is built and stepped as arena-run does it, one frame
// per fixed step, so the replay ends on the recorded hash and prints the game's final line
// ("PVP final frame N hash H"). The camera follows one player at a time; Tab goes to the next.
// Usable with --headless, --script and --frames.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppMode.h"
#include "CommandScript.h"
#include "Engine/Component.h"
#include "Engine/GameObject.h"
#include "Engine/Input.h"
#include "Engine/Log.h"
#include "Engine/Text.h"
#include "arena/ArenaHash.h"
#include "arena/GameManager.h"
#include "arena/player/SnakePlayer.h"
#include "progression/LocalizationManager.h"
#include "runtime/MonoHelper.h"
#include "ui/Common/UIKit.h"
#include "view/GameCamera.h"

namespace Vermio::App {

namespace {

using Game::GameManager;
using Game::View::GameCamera;

// Path given to --replay; empty means that this mode was not chosen.
std::string g_file;

// Looks the key up in the current texts and fills in the arguments. A key without a text is shown
// as the key itself, so a missing translation stays visible and never dereferences null.
std::string Localized(const char* key, const std::vector<std::string>& args = {}) {
    const std::string* text = LocalizationManager::GetInstance().GetValue(key);
    return LocalizationManager::Format(text ? *text : std::string(key), args);
}

// Steps the recorded arena and applies its keys; follows one player with the camera.
class ReplayDriver : public Engine::Component {
public:
    // StartReplay fills these public fields right after adding the component; Start, which runs
    // later, already relies on them.
    ArenaRun::ParseResult script;
    ArenaRun::RecordHeader header;
    std::vector<std::uint32_t> players;  // in the record's order
    Engine::Text* status = nullptr;

    // Recorded frames count from 1, so commands stamped 0 belong before the first step and are
    // applied here.
    void Start() override {
        m_fixed = Tarn::MonoHelper::AddFixedUpdateListener([this] { Step(); });
        ApplyKeys(0);
        Follow(0);
    }

    void Update() override {
        // The empty check also keeps the modulo from dividing by zero. With three players, index 2
        // goes to (2 + 1) % 3 = 0, back to the first.
        if (Engine::Input::GetKeyDown(Engine::KeyCode::Tab) && !players.empty())
            Follow((m_following + 1) % players.size());
        ShowStatus();
    }

    // The listener captures this, so it must be removed before the component goes; a later fixed
    // step would otherwise call into a destroyed object.
    void OnDestroy() override { Tarn::MonoHelper::RemoveFixedUpdateListener(m_fixed); }

private:
    // Runs once per fixed update. With header.frames = 3, calls one to three play frames 1 to 3,
    // the third also finishes, and later calls return at once, so the final hash is logged a
    // single time.
    void Step() {
        if (m_frame >= header.frames) return;
        ++m_frame;
        GameManager::Instance().EnterFrame(static_cast<int>(m_frame));
        // Keys go in after the arena has entered their frame. Swapping the two calls would hand
        // them over a frame earlier, and the replay could drift away from the recorded hash.
        ApplyKeys(m_frame);
        if (m_frame == header.frames) Finish();
    }

    // Applies the commands due up to this frame and moves m_next past them, so none is applied
    // twice. The commands must be in ascending frame order, since a later one in front holds back
    // those behind it. With commands at frames 0, 4 and 4, the call for 0 takes one, those for 1
    // to 3 take none, and the call for 4 takes both.
    void ApplyKeys(long long frame) {
        GameManager& gm = GameManager::Instance();
        while (m_next < script.commands.size() && script.commands[m_next].frame <= frame) {
            const ArenaRun::Command& c = script.commands[m_next++];
            gm.InputVKey(c.vkey, c.arg, c.playerId);
        }
    }

    void Finish() {
        // Sixteen hex digits and the terminating zero. The padding keeps the width fixed, which
        // the text comparison below needs: a hash of 0xab is written as fourteen zeros and then
        // ab.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, Game::HashArena(GameManager::Instance()));
        Engine::Log::Info("PVP final frame " + std::to_string(m_frame) + " hash " + hex);
        // A record without an expected hash is not compared. A difference is logged as an error,
        // but the replay still counts as ended and the program goes on running.
        if (!header.expect.empty() && header.expect != hex)
            Engine::Log::Error("Vermio::Replay the replay ends on hash " + std::string(hex) +
                               ", the recorded game on " + header.expect);
        m_ended = true;
    }

    // The index must be below players.size(); ShowStatus later reads the same m_following to name
    // the player. An empty list leaves the camera's focus as it was.
    void Follow(std::size_t index) {
        if (players.empty()) return;
        m_following = index;
        GameCamera::FocusPlayerId = players[index];
        Engine::Log::Info("Vermio::Replay following player " + std::to_string(players[index]));
    }

    void ShowStatus() {
        if (!status || players.empty()) return;
        const std::uint32_t id = players[m_following];
        std::string who = "[" + std::to_string(id) + "]";
        // A player without data is shown by the id alone, such as "[7]".
        if (const auto data = GameManager::Instance().GetPlayerData(id)) who += " " + data->name;
        std::string line = Localized("pvpReplayWatching", {who});
        if (m_ended) line += "   " + Localized("pvpReplayEnded");
        // Runs every frame, so the text is set only when it differs from what is shown.
        if (line != status->text()) status->SetText(std::move(line));
    }

    long long m_frame = 0;
    std::size_t m_next = 0;
    std::size_t m_following = 0;
    bool m_ended = false;
    Engine::EventHandle m_fixed = 0;
};

bool StartReplay() {
    std::ifstream in(g_file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vermio: --replay: cannot read %s\n", g_file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto* driver = Engine::GameObject::Create("ReplayMode")->AddComponent<ReplayDriver>();
    // The same text is parsed twice: once for the run's header (mode, seed, frames, expected
    // hash), once for the players and commands.
    driver->header = ArenaRun::ParseRecordHeader(text.str());
    driver->script = ArenaRun::ParseCommandScript(text.str());
    // Three reasons to refuse a file: script errors, no header, or a single-player mode. The
    // script's own error is reported first, as it is the most specific.
    if (!driver->script.error.empty() || !driver->header.found ||
        Game::Data::IsSinglePlayer(static_cast<Game::Data::GameMode>(driver->header.mode))) {
        const std::string why = !driver->script.error.empty()
                                    ? driver->script.error
                                    : "not a recorded multiplayer game (no arena-run line with "
                                      "--mode 2 or 3, --seed and --frames)";
        std::fprintf(stderr, "vermio: --replay %s: %s\n", g_file.c_str(), why.c_str());
        return false;
    }

    PrepareArenaPlay(Engine::Color::FromHex(UI::Common::Palette::Night));
    GameManager& gm = GameManager::Instance();
    if (!gm.LoadConfigTables()) return false;
    // As recorded: every snake stepped in every frame, the players' own records.
    gm.SetStepAllSnakes(true);
    // Players are registered before CreateGame, so they are known when the arena is built.
    ArenaRun::RegisterPlayers(gm, driver->script, false);
    Game::Data::GameParam param;
    param.mode = static_cast<Game::Data::GameMode>(driver->header.mode);
    // Mode and seed must be the recorded ones: the commands hold only the players' input, and the
    // rest of the arena has to come out the same again for the hashes to match.
    param.randSeed = driver->header.seed;
    param.mapData.id = 0;
    gm.CreateGame(param, false);
    // CreateGame's outcome is read from the manager's state.
    if (!gm.IsRunning()) return false;
    // The file's order decides whom the camera follows first and the order in which Tab goes
    // round.
    for (const ArenaRun::PlayerLine& p : driver->script.players) driver->players.push_back(p.id);
    driver->status = MakeStatusLine("ReplayStatus", 900);
    Engine::Log::Info("Vermio::Replay " + g_file + ": mode " + std::to_string(driver->header.mode) + ", seed " +
                      std::to_string(driver->header.seed) + ", " + std::to_string(driver->header.frames) + " frames, " +
                      std::to_string(driver->players.size()) + " players; Tab: next player");
    return true;
}

}  // namespace

Mode ReplayMode() {
    return {
        .name = "replay",
        .flags = {{"--replay", "FILE", "play a recorded multiplayer game (--record) back; Tab: follow the next player",
                   [](std::string_view v) {
                       g_file = std::string(v);
                       return !v.empty();
                   }}},
        .chosen = [] { return !g_file.empty(); },
        .start = StartReplay,
        .fallback = false,
    };
}

}  // namespace Vermio::App
