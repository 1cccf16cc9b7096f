/*
 * Plays one multiplayer game on top of the lockstep client. The user's controls and the wish for a
 * snake are only sent; they act on the arena when a server frame brings them back through
 * OnEnterFrame and ApplyKey, in the same order on every computer. Start prepares players and arena
 * before it starts the client, whose handshake events lead to CreatePlayer, and every regular end
 * passes through Finish once. Executed keys are kept for a replay script, and arena hashes travel
 * as keys too, so that each computer can compare all reports.
 */
#include "modules/PVP/PVPGame.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Engine/Log.h"
#include "arena/ArenaHash.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "network/KCPProxy.h"
#include "network/lockstep/FSPClient.h"
#include "network/lockstep/FSPDef.h"
#include "runtime/Debuger.h"
#include "runtime/MonoHelper.h"
#include "view/GameCamera.h"
#include "view/GameInput.h"

namespace Vermio::Module::PVP {

using Game::GameManager;
using Game::Data::GameMode;
using Game::Data::GameVKey;
using Game::View::GameCamera;
using Game::View::GameInput;
using Tarn::Debuger;
using namespace Tarn::Network::FSPLite;

namespace {

std::string HexHash(std::uint64_t h) {
    // Sixteen digits and the terminating zero; short values are padded, so 255 gives
    // 00000000000000ff.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016" PRIx64, h);
    return buffer;
}

// The part of a 64-bit hash that fits into the two 31-bit report arguments.
std::uint64_t ReportedPart(std::uint64_t h) { return h & ((std::uint64_t{1} << 62) - 1); }

}  // namespace

PVPGame::PVPGame() = default;

PVPGame::~PVPGame() {
    if (m_started) Stop();
}

bool PVPGame::Start(const PVPStartParam& param, std::uint32_t mainUserId, const Options& options) {
    Debuger::Log(LOG_TAG, "StartGame() param:{0}", param.ToString());
    if (param.players.empty()) {
        Debuger::LogError(LOG_TAG, "Start() the start record names no players");
        return false;
    }
    GameManager& gm = GameManager::Instance();
    // Checked before the first player is registered, so a refused start leaves the running arena's
    // records alone.
    if (gm.IsRunning()) {
        Debuger::LogError(LOG_TAG, "Start() aborted: another arena is running");
        return false;
    }
    m_param = param;
    m_options = options;
    m_listPlayerData = param.players;
    // Stays 0 when the user is not among the players; CreatePlayer then sends nothing.
    m_mainPlayerId = 0;
    for (const auto& p : m_listPlayerData) {
        if (p.userId == mainUserId) m_mainPlayerId = p.id;
        auto data = gm.NewPlayerData();
        *data = p;
        int skin = p.snakeData.id;
        if (!gm.skinCfg.HasSkin(skin)) skin = 0;
        // The snake starts from fresh data with only the skin taken over, so everyone begins with
        // the same length whatever the start record carries.
        data->snakeData = Game::Data::SnakeData{};
        data->snakeData.id = skin;
        data->snakeData.setCfg(gm.skinCfg.getSkinDataById(skin));
        data->snakeData.m_experience = Game::Constants::SNAKE_INIT_NODES;
        data->ai = 0;
        gm.RegPlayerData(std::move(data));
    }
    GameCamera::FocusPlayerId = m_mainPlayerId;

    Game::Data::GameParam gameParam = param.gameParam;
    if (Game::Data::IsSinglePlayer(gameParam.mode)) gameParam.mode = GameMode::EndlessPVP;
    // Every human snake is stepped in every step: the screen-based choice of snakes follows one
    // player, and on another computer that player's neighbours would stand still.
    gm.SetStepAllSnakes(true);
    gm.CreateGame(gameParam, false);
    if (!gm.IsRunning()) {
        Debuger::LogError(LOG_TAG, "Start() the game manager did not create the arena");
        gm.SetStepAllSnakes(false);
        return false;
    }
    // Stores the mode really played, because ScriptText writes it into the replay command.
    m_param.gameParam = gameParam;
    m_context = gm.Context();
    m_started = true;
    m_finished = false;
    m_roundEndSent = false;
    m_desynced = false;
    m_frameIndex = 0;
    m_executed.clear();
    m_reports.clear();
    m_pendingLow.clear();
    // The count gives each hash report its frame number, so it must start at 0 with every game.
    m_reportCount.clear();
    m_lastSent.clear();
    m_controlMeasure = {};
    m_inputDelay = {};

    m_hDie = gm.onPlayerDie.Add([this](std::uint32_t id) { OnPlayerDie(id); });
    if (GameInput::Create() == nullptr)
        Debuger::LogWarning(LOG_TAG, "Start() the controls of an earlier game still exist");
    m_hInput = GameInput::OnVkey.Add([this](int vkey, float arg) { OnVKey(vkey, arg); });
    m_hFixed = Tarn::MonoHelper::AddFixedUpdateListener([this] { FixedUpdate(); });

    m_fsp.SetLinkConditions(options.link);
    // The handlers are in place before m_fsp.Start, so no step of the handshake is missed. The
    // chain is SendGameBegin, onGameBegin, SendRoundBegin, onRoundBegin, SendControlStart,
    // onControlStart, and then the request for a snake.
    m_fsp.onGameBegin.Add([this](std::int32_t) {
        Debuger::Log(LOG_TAG, "OnGameBegin()");
        RoundBegin();
    });
    m_fsp.onRoundBegin.Add([this](std::int32_t) { m_fsp.SendControlStart(); });
    m_fsp.onControlStart.Add([this](std::int32_t) {
        // Time and traffic are measured from here, which leaves out the handshake before it.
        m_controlMeasure = TakeMeasure();
        CreatePlayer();
    });
    // The round's end is answered with SendGameEnd; the onGameEnd that follows calls Finish.
    m_fsp.onRoundEnd.Add([this](std::int32_t) {
        Debuger::Log(LOG_TAG, "OnRoundEnd()");
        GameEnd();
    });
    m_fsp.onGameEnd.Add([this](std::int32_t) { Finish(); });
    m_fsp.onGameExit.Add([this](std::uint32_t playerId) {
        if (!IsPlayer(playerId)) return;
        // The leaver's snake leaves in the same place of the frame sequence on every computer.
        GameManager::Instance().InputVKey(GameVKey::GAME_EXIT, 0, playerId);
        // Logged under the frame last entered, so that the script holds the exit at its place
        // among the keys.
        m_executed.push_back({m_frameIndex, GameVKey::GAME_EXIT, 0, playerId});
        if (playerId == m_mainPlayerId) Finish();
    });
    m_fsp.Start(param.fspParam, m_mainPlayerId);
    m_fsp.SetFrameListener([this](std::int32_t id, const FSPFrame* frame) { OnEnterFrame(id, frame); });
    GameBegin();
    return true;
}

void PVPGame::Stop() {
    if (!m_started) return;
    Debuger::Log(LOG_TAG, "StopGame()");
    // Cleared first: a second Stop returns at once, and input, frame and step callbacks that still
    // fire during the teardown do nothing.
    m_started = false;
    // A game that has not finished tells the others that this player leaves; after Finish there is
    // nothing left to announce.
    if (!m_finished) m_fsp.SendGameExit();
    m_fsp.Stop();
    m_fsp.onGameBegin.Clear();
    m_fsp.onRoundBegin.Clear();
    m_fsp.onControlStart.Clear();
    m_fsp.onRoundEnd.Clear();
    m_fsp.onGameEnd.Clear();
    m_fsp.onGameExit.Clear();
    m_fsp.SetFrameListener(nullptr);
    Tarn::MonoHelper::RemoveFixedUpdateListener(m_hFixed);
    GameManager& gm = GameManager::Instance();
    gm.onPlayerDie.Remove(m_hDie);
    GameInput::OnVkey.Remove(m_hInput);
    m_hDie = m_hInput = m_hFixed = 0;
    GameInput::Release();
    gm.ReleaseGame();
    // The setting lives in the shared game manager, and a later single-player game would inherit
    // it.
    gm.SetStepAllSnakes(false);
    // The context came from the arena just released; null also makes IsTimelimited return false
    // from now on.
    m_context = nullptr;
    onMainPlayerDie.Clear();
    onGameEnd.Clear();
    onDesync.Clear();
}

// ---- handshake and the user's actions -----------------------------------------------------------

void PVPGame::GameBegin() {
    Debuger::Log(LOG_TAG, "GameBegin()");
    m_fsp.SendGameBegin();
}

void PVPGame::RoundBegin() {
    Debuger::Log(LOG_TAG, "RoundBegin()");
    m_fsp.SendRoundBegin();
}

void PVPGame::RoundEnd() {
    Debuger::Log(LOG_TAG, "RoundEnd()");
    // CheckTimeEnd calls this in every frame once the time is up, but the request must go out only
    // once.
    if (m_roundEndSent) return;
    m_roundEndSent = true;
    m_fsp.SendRoundEnd();
}

void PVPGame::GameEnd() {
    Debuger::Log(LOG_TAG, "GameEnd()");
    m_fsp.SendGameEnd();
}

void PVPGame::GameExit() {
    Debuger::Log(LOG_TAG, "GameExit()");
    if (!m_started || m_finished) return;
    m_fsp.SendGameExit();
    // Ends the game on this computer at once, without waiting for the exit to come back from the
    // server.
    Finish();
}

void PVPGame::CreatePlayer() {
    Debuger::Log(LOG_TAG, "CreatePlayer()");
    if (!m_started || m_mainPlayerId == 0) return;
    // Clears the time of death, so that FixedUpdate asks for a new snake once and not again in
    // each step until the key returns.
    m_deathAt = -1;
    m_fsp.SendFSP(GameVKey::CreatePlayer, 0);
}

// ---- input ----------------------------------------------------------------------------------------

void PVPGame::OnVKey(int vkey, float arg) {
    // A NaN would pass through the clamp and has no defined result in lround.
    if (!m_started || m_finished || std::isnan(arg)) return;
    if (vkey != GameVKey::SpeedUp && vkey != GameVKey::MoveX && vkey != GameVKey::MoveY) return;
    // The value travels as a whole number, so every computer divides the same integer by
    // ARG_SCALE. The clamp bounds it before the conversion.
    const auto fixed = static_cast<std::int32_t>(std::lround(std::clamp(arg, -100.0f, 100.0f) * ARG_SCALE));
    // Steady input sends nothing: only a changed value takes a place in the frame stream.
    const auto last = m_lastSent.find(vkey);
    if (last != m_lastSent.end() && last->second == fixed) return;
    m_lastSent[vkey] = fixed;
    m_fsp.SendFSP(vkey, fixed);
    if (m_options.measureInput) m_inputDelay.Sent(vkey, fixed, InputDelayMeter::Clock::now());
}

void PVPGame::FixedUpdate() {
    if (!m_started) return;
    m_fsp.EnterFrame();
    // The second of waiting is arena time: after a death at 12.0 the request goes out in the first
    // step at 13.0 or later. A Stop in between leaves m_context null, hence the test.
    if (m_options.autoReborn && m_deathAt >= 0 && m_context != nullptr &&
        GameManager::Instance().ArenaTime() - m_deathAt >= 1.0) {
        CreatePlayer();
    }
}

void PVPGame::OnPlayerDie(std::uint32_t playerId) {
    if (playerId != m_mainPlayerId) return;
    m_deathAt = GameManager::Instance().ArenaTime();
    if (onMainPlayerDie) {
        onMainPlayerDie();
    } else if (!m_options.autoReborn) {
        Debuger::LogError(LOG_TAG, "OnPlayerDie() onMainPlayerDie == null!");
    }
}

bool PVPGame::IsPlayer(std::uint32_t playerId) const {
    for (const auto& p : m_listPlayerData)
        if (p.id == playerId) return true;
    return false;
}

// ---- frames -----------------------------------------------------------------------------------------

void PVPGame::OnEnterFrame(std::int32_t frameId, const FSPFrame* frame) {
    if (!m_started || m_finished) return;
    // State frames (id 0) carry the handshake's commands; the manager turns them into events.
    // Only numbered frames are arena steps.
    if (frameId <= 0) return;
    // A gap is logged and the frame still runs under its own number: after frame 7, frame 9 warns
    // and sets m_frameIndex to 9.
    if (frameId != m_frameIndex + 1) {
        Debuger::LogWarning(LOG_TAG, "OnEnterFrame() frame {0} after {1}", frameId, m_frameIndex);
    }
    GameManager& gm = GameManager::Instance();
    m_frameIndex = frameId;
    // The arena enters the frame before the frame's keys are applied. This order must be the same
    // on every computer and in a replay, or the arenas drift apart.
    gm.EnterFrame(frameId);
    if (frame != nullptr) {
        for (const FSPVKey& key : frame->vkeys()) ApplyKey(frameId, key);
    }
    // Changes the arena of this computer alone, so that it no longer matches the others.
    if (m_options.perturbAtFrame > 0 && frameId == m_options.perturbAtFrame) {
        Debuger::LogWarning(LOG_TAG, "perturbation at frame {0}: one food item more on this computer", frameId);
        gm.AddFoodRandom();
    }
    // The hash is taken after all keys of the frame, at the same point on every computer;
    // otherwise equal arenas would report different values.
    if (frameId % HASH_EVERY == 0) ReportHash();
    CheckTimeEnd();
}

// Sorts the returned keys into two kinds: game keys go on to ApplyGameKey, which runs and records
// them, while hash halves go to the comparison and touch neither the arena nor the record.
void PVPGame::ApplyKey(std::int32_t frameId, const FSPVKey& key) {
    const int vkey = key.vkey();
    const std::uint32_t playerId = key.playeridorclientframeid();
    // Dropped alike on every computer: keys without an argument, and keys of nobody in the game.
    if (key.args_size() < 1 || !IsPlayer(playerId)) return;
    const std::int32_t raw = key.args(0);
    // Measured when it comes back, whatever the arena then makes of it.
    if (m_options.measureInput && playerId == m_mainPlayerId &&
        (vkey == GameVKey::SpeedUp || vkey == GameVKey::MoveX || vkey == GameVKey::MoveY))
        MeasureInput(frameId, vkey, raw);
    switch (vkey) {
        case GameVKey::SpeedUp: {
            // The arena knows two speeds and ignores any other; such a key is dropped here, so
            // that a record holds only keys that a replay takes.
            const float speed = static_cast<float>(raw) / static_cast<float>(ARG_SCALE);
            if (speed == 3.0f || speed == 6.0f) ApplyGameKey(frameId, vkey, speed, playerId);
            return;
        }
        case GameVKey::MoveX:
        case GameVKey::MoveY:
            // A direction component lies in [-1, 1]: clamped here as the arena would clamp it.
            ApplyGameKey(frameId, vkey,
                         std::clamp(static_cast<float>(raw) / static_cast<float>(ARG_SCALE), -1.0f, 1.0f), playerId);
            return;
        case GameVKey::CreatePlayer: ApplyGameKey(frameId, vkey, 0, playerId); return;
        case PVPKey::HASH_LOW: m_pendingLow[playerId] = raw; return;
        case PVPKey::HASH_HIGH: {
            // A player's reports arrive in the order sent: its n-th report is of frame n * HASH_EVERY.
            const auto low = m_pendingLow.find(playerId);
            // A high half without its low half is dropped and not counted as a report.
            if (low == m_pendingLow.end()) return;
            const std::int32_t of = ++m_reportCount[playerId] * HASH_EVERY;
            // Puts the halves together as ReportHash split them: high 1 and low 5 give 2147483648
            // + 5 = 2147483653. The casts to unsigned before widening keep a negative argument
            // from filling the upper bits.
            const std::uint64_t value =
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(raw) & 0x7FFFFFFFu) << 31) |
                (static_cast<std::uint32_t>(low->second) & 0x7FFFFFFFu);
            m_pendingLow.erase(low);
            CheckReport(of, playerId, value);
            return;
        }
        default: return;  // unknown codes
    }
}

void PVPGame::MeasureInput(std::int32_t frameId, int vkey, std::int32_t raw) {
    const auto ms = m_inputDelay.Applied(vkey, raw, InputDelayMeter::Clock::now());
    if (!ms) return;
    char text[96];
    std::snprintf(text, sizeof text, "PVP input delay %.1f ms key %d frame %d", *ms, vkey, frameId);
    Engine::Log::Info(text);
}

void PVPGame::ApplyGameKey(std::int32_t frameId, int vkey, float arg, std::uint32_t playerId) {
    GameManager& gm = GameManager::Instance();
    if (vkey == GameVKey::CreatePlayer) {
        // Left before the key is recorded, so the script lists only requests that the arena was
        // given.
        if (gm.GetPlayer(playerId) != nullptr) return;  // one snake a player
        arg = 0;
    }
    gm.InputVKey(vkey, arg, playerId);
    m_executed.push_back({frameId, vkey, arg, playerId});
}

void PVPGame::CheckTimeEnd() {
    if (IsTimelimited() && GetRemainTime() <= 0) RoundEnd();
}

bool PVPGame::IsTimelimited() const { return m_context != nullptr && m_context->param.mode == GameMode::TimelimitPVP; }

int PVPGame::GetRemainTime() const {
    if (!IsTimelimited()) return 0;
    // The cast cuts off the fraction: with a limit of 300 and 299.5 s played, 0.5 becomes 0, and
    // CheckTimeEnd asks for the end of the round.
    return static_cast<int>(static_cast<double>(m_context->param.limitedTime) - m_frameIndex * FRAME_SECONDS);
}

int PVPGame::GetElapsedTime() const { return static_cast<int>(m_frameIndex * FRAME_SECONDS); }

// ---- desync detection ----------------------------------------------------------------------------

void PVPGame::ReportHash() {
    const std::uint64_t h = ReportedPart(Game::HashArena(GameManager::Instance()));
    // Two halves of 31 bits keep both arguments non-negative. The low half must go first, because
    // ApplyKey completes a report when the high half arrives.
    m_fsp.SendFSP(PVPKey::HASH_LOW, static_cast<std::int32_t>(h & 0x7FFFFFFFu));
    m_fsp.SendFSP(PVPKey::HASH_HIGH, static_cast<std::int32_t>((h >> 31) & 0x7FFFFFFFu));
}

void PVPGame::CheckReport(std::int32_t frameId, std::uint32_t playerId, std::uint64_t value) {
    auto& reports = m_reports[frameId];
    reports[playerId] = value;
    if (m_desynced) return;
    bool differs = false;
    // One pass against the new value is enough, since the earlier reports of this frame already
    // agreed with each other. This computer's own report is among them, as it returns through the
    // server too.
    for (const auto& [id, h] : reports) differs = differs || h != value;
    // Only reports of the last ten intervals are kept: a matching report for frame 20 * HASH_EVERY
    // drops all frames before 10 * HASH_EVERY.
    if (!differs) {
        // Every report of a frame agrees so far; frames long past need no memory.
        while (!m_reports.empty() && m_reports.begin()->first < frameId - 10 * HASH_EVERY)
            m_reports.erase(m_reports.begin());
        return;
    }
    std::string players;
    for (const auto& [id, h] : reports)
        players += (players.empty() ? "" : ", ") + ("player " + std::to_string(id) + " " + HexHash(h));
    OnDesync(frameId, players);
}

void PVPGame::OnDesync(std::int32_t frameId, const std::string& players) {
    // Set before anything else, so later differing reports write no second script and raise no
    // second event.
    m_desynced = true;
    const std::string text = "PVP desync at frame " + std::to_string(frameId) + ": " + players;
    Debuger::LogError(LOG_TAG, text);
    std::filesystem::path dir =
        m_options.desyncDir.empty() ? std::filesystem::path(".") : std::filesystem::path(m_options.desyncDir);
    std::error_code ec;
    // The overload with an error code does not throw; if the directory is missing, the stream test
    // below fails and no script path is stored.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file =
        dir / ("desync-frame" + std::to_string(frameId) + "-player" + std::to_string(m_mainPlayerId) + ".txt");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Written without the expected hash, because m_finalHash is only set in Finish, which GameExit
    // reaches at the end of this method.
    out << ScriptText(false) << "# " << text << "\n";
    if (out) {
        m_desyncScript = file.string();
        Engine::Log::Info("PVP desync script " + m_desyncScript);
    }
    // Listeners hear the reason here, before GameExit leads to onGameEnd.
    if (onDesync) onDesync(text);
    GameExit();
}

// ---- the end ------------------------------------------------------------------------------------------

void PVPGame::Finish() {
    // The end can arrive by the server's game end, by the player's own exit coming back or by
    // GameExit; only the first one counts.
    if (m_finished) return;
    m_finished = true;
    // Frames are ignored once m_finished is set, so this hash belongs to m_frameIndex. It must be
    // taken before WriteRecord, which puts it into the script.
    m_finalHash = Game::HashArena(GameManager::Instance());
    Engine::Log::Info("PVP final frame " + std::to_string(m_frameIndex) + " hash " + HexHash(m_finalHash));
    LogMeasured();
    if (m_options.measureInput) Engine::Log::Info("PVP input delay " + m_inputDelay.Summary());
    WriteRecord();
    // Comes last, so a listener that calls Stop finds the record written, and Stop sends no
    // further exit.
    if (onGameEnd) onGameEnd();
}

PVPGame::Measure PVPGame::TakeMeasure() {
    Measure m;
    m.at = std::chrono::steady_clock::now();
    m.taken = true;
    // Without a client or its counters, the traffic fields keep their initial values and only the
    // time is measured.
    if (const Tarn::Network::SocketTraffic* t = m_fsp.Client() ? m_fsp.Client()->Traffic() : nullptr) {
        m.up = t->bytesSent.load();
        m.down = t->bytesReceived.load();
    }
    return m;
}

void PVPGame::LogMeasured() {
    // A game that ended before control start has no starting point to measure from.
    if (!m_controlMeasure.taken) return;
    const Measure end = TakeMeasure();
    const double seconds = std::chrono::duration<double>(end.at - m_controlMeasure.at).count();
    if (seconds <= 0) return;
    char line[200];
    // For example, 1500 steps and 60000 bytes sent in 30 s give 50 steps per second and 2000 B/s
    // up.
    std::snprintf(line, sizeof line,
                  "PVP measured %d arena steps in %.2f s: %.2f per second; lockstep traffic up %.0f B/s, down %.0f B/s",
                  m_frameIndex, seconds, m_frameIndex / seconds,
                  static_cast<double>(end.up - m_controlMeasure.up) / seconds,
                  static_cast<double>(end.down - m_controlMeasure.down) / seconds);
    Engine::Log::Info(line);
}

// Builds a header of # lines with the replay command, then one line for each player, then one line
// for each executed key in the order of execution.
std::string PVPGame::ScriptText(bool withExpect) const {
    std::string s = "# Vermio multiplayer game, replayed with:\n#   arena-run --mode " +
                    std::to_string(static_cast<int>(m_param.gameParam.mode)) + " --seed " +
                    std::to_string(m_param.gameParam.randSeed) + " --frames " + std::to_string(m_frameIndex) +
                    " --step-all --fps 0 --script FILE";
    if (withExpect) s += " --expect " + HexHash(m_finalHash);
    s += "\n# start " + m_param.ToString() + "\n";
    for (const auto& p : m_listPlayerData) {
        std::string hex;
        char byte[3];
        // The name is written as hex digits, so spaces or line breaks in it cannot split the line:
        // "Ab" becomes 4162. Reading the bytes as unsigned keeps each one at two digits.
        for (const unsigned char c : p.name) {
            std::snprintf(byte, sizeof byte, "%02x", c);
            hex += byte;
        }
        s += "player " + std::to_string(p.id) + " " + std::to_string(p.snakeData.id) + " " + std::to_string(p.teamId) +
             (hex.empty() ? "" : " " + hex) + "\n";
    }
    char line[96];
    for (const Executed& e : m_executed) {
        // Nine significant digits are enough to read back the same float, so a replay gets the
        // argument unchanged.
        std::snprintf(line, sizeof line, "%d %d %.9g %u\n", e.frame, e.vkey, static_cast<double>(e.arg), e.player);
        s += line;
    }
    return s;
}

void PVPGame::WriteRecord() const {
    if (m_options.recordPath.empty()) return;
    std::ofstream out(m_options.recordPath, std::ios::binary | std::ios::trunc);
    out << ScriptText(true);
    // One test after writing is enough, because a stream that failed to open stays in the failed
    // state.
    if (!out) {
        Debuger::LogError(LOG_TAG, "WriteRecord() cannot write " + m_options.recordPath);
        return;
    }
    Engine::Log::Info("PVP record " + m_options.recordPath);
}

}  // namespace Vermio::Module::PVP
