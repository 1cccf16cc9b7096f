// PVPGame: one multiplayer game on this computer, the twin of the single-player session. It
// registers the start record's players with the arena, creates the arena in the room's mode
// with the room's seed, drives a lockstep client (FSPManager) and applies its frames to the
// arena: every numbered frame is one arena step followed by the frame's keys.
//
// Everything that changes the arena travels as a key through the lockstep server, so every
// computer does it in the same frame: steering and boosting, creating and reborning a snake,
// leaving. Keys are checked the same way on every computer before they reach the arena
// (unknown codes, keys without an argument and keys of players not in the game are dropped).
//
// Desync detection: every HASH_EVERY client frames each client sends the arena hash of that
// frame as a key of its own; every client compares the reports of one frame when it executes
// them, so all reach the same verdict in the same frame.
//
// The arena runs at the single-player rate: the host's server sends 25 frames a second and
// every server frame makes two client frames, so one arena step lasts 0.02 s of real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "arena/data/GameContext.h"
#include "modules/PVP/InputDelayMeter.h"
#include "modules/PVP/PVPRecords.h"
#include "network/lockstep/FSPManager.h"

namespace Vermio::Module::PVP {

// Codes of the game's own keys beside the arena's (1, 11, 12, 20). Below 100: the lockstep
// layer forwards them untouched.
struct PVPKey {
    static constexpr int HASH_LOW = 90;   // argument: low 31 bits of the arena hash of a frame
    static constexpr int HASH_HIGH = 91;  // argument: the next 31 bits
};

class PVPGame {
public:
    static constexpr const char* LOG_TAG = "PVPGame";
    static constexpr int ARG_SCALE = 10000;  // key arguments travel as fixed point, four decimals
    static constexpr int HASH_EVERY = 60;    // client frames between desync reports
    static constexpr double FRAME_SECONDS = 0.02;

    struct Options {
        std::string recordPath;              // --record: the executed keys as an arena-run script
        std::string desyncDir;               // where a desync writes its script ("" = working folder)
        int perturbAtFrame = 0;              // debug: change this computer's arena at that frame
        bool autoReborn = false;             // no screen: reborn the snake one second after its death
        bool measureInput = false;           // log each own key's delay from sending to the arena applying it
        Tarn::Network::LinkConditions link;  // imitated loss and reordering (tests)
    };

    PVPGame();
    ~PVPGame();
    PVPGame(const PVPGame&) = delete;
    PVPGame& operator=(const PVPGame&) = delete;

    // False when the arena cannot be created (another game runs) or the start record names
    // no players.
    bool Start(const PVPStartParam& param, std::uint32_t mainUserId, const Options& options);
    void Stop();
    bool IsStarted() const { return m_started; }

    // ---- the steps of the handshake and the user's actions (sent as keys) --------------
    void GameBegin();
    void RoundBegin();
    void RoundEnd();
    void GameEnd();
    void GameExit();
    void CreatePlayer();
    void RebornPlayer() { CreatePlayer(); }

    // ---- frames ------------------------------------------------------------------------
    void OnEnterFrame(std::int32_t frameId, const Tarn::Network::FSPLite::FSPFrame* frame);
    void FixedUpdate();  // one lockstep step per fixed step of the engine

    // ---- clock -------------------------------------------------------------------------
    bool IsTimelimited() const;
    int GetRemainTime() const;
    int GetElapsedTime() const;

    // ---- state -------------------------------------------------------------------------
    std::uint32_t m_mainPlayerId = 0;
    std::vector<Game::Data::PlayerData> m_listPlayerData;
    Game::Data::GameContext* m_context = nullptr;
    std::int32_t FrameIndex() const { return m_frameIndex; }
    std::uint64_t FinalHash() const { return m_finalHash; }
    bool Desynced() const { return m_desynced; }
    const std::string& DesyncScript() const { return m_desyncScript; }
    const InputDelayMeter& InputDelay() const { return m_inputDelay; }
    Tarn::Network::FSPLite::Client::FSPManager& Lockstep() { return m_fsp; }

    Engine::Event<> onMainPlayerDie;
    Engine::Event<> onGameEnd;
    Engine::Event<const std::string&> onDesync;  // the verdict's text

private:
    void OnPlayerDie(std::uint32_t playerId);
    void OnVKey(int vkey, float arg);
    void ApplyKey(std::int32_t frameId, const Tarn::Network::FSPLite::FSPVKey& key);
    void ApplyGameKey(std::int32_t frameId, int vkey, float arg, std::uint32_t playerId);
    void MeasureInput(std::int32_t frameId, int vkey, std::int32_t raw);
    void CheckTimeEnd();
    void ReportHash();
    void CheckReport(std::int32_t frameId, std::uint32_t playerId, std::uint64_t value);
    void OnDesync(std::int32_t frameId, const std::string& players);
    void Finish();
    bool IsPlayer(std::uint32_t playerId) const;
    std::string ScriptText(bool withExpect) const;
    void WriteRecord() const;

    Tarn::Network::FSPLite::Client::FSPManager m_fsp;
    PVPStartParam m_param;
    Options m_options;
    bool m_started = false;
    bool m_finished = false;
    bool m_roundEndSent = false;
    bool m_desynced = false;
    std::int32_t m_frameIndex = 0;
    std::uint64_t m_finalHash = 0;
    std::string m_desyncScript;
    // Keys executed, for recordings and desync scripts: frame, vkey, argument, player.
    struct Executed {
        std::int32_t frame;
        int vkey;
        float arg;
        std::uint32_t player;
    };
    std::vector<Executed> m_executed;
    // Desync reports: frame -> player -> reported hash; a player's half-received report; how
    // many reports each player has made.
    std::map<std::int32_t, std::map<std::uint32_t, std::uint64_t>> m_reports;
    std::map<std::uint32_t, std::int32_t> m_pendingLow;
    std::map<std::uint32_t, std::int32_t> m_reportCount;
    // Last sent value of each key, so steady input sends nothing.
    std::map<int, std::int32_t> m_lastSent;
    double m_deathAt = -1;  // arena time of the main player's death (auto reborn)
    // Measured between the round's control start and the end (real time; never seen by the
    // arena): arena steps per second and the lockstep connection's traffic.
    struct Measure {
        std::chrono::steady_clock::time_point at;
        std::uint64_t up = 0, down = 0;
        bool taken = false;
    };
    Measure TakeMeasure();
    void LogMeasured();
    Measure m_controlMeasure;
    Engine::EventHandle m_hDie = 0, m_hInput = 0, m_hFixed = 0;
    InputDelayMeter m_inputDelay;
};

}  // namespace Vermio::Module::PVP
