// arena-run: runs an arena without a window, from a seed and a command script, and prints a
// hash of the complete arena state every N frames and at the end. Two runs that print the
// same lines computed the same arena; the first differing line brackets a desync.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "CommandScript.h"
#include "ProbeViews.h"
#include "RealViews.h"
#include "arena/ArenaHash.h"
#include "arena/GameManager.h"
#include "arena/data/Constants.h"
#include "arena/player/SnakePlayer.h"
#include "runtime/Debuger.h"

namespace {

using Vermio::Game::GameManager;
namespace Data = Vermio::Game::Data;

constexpr const char* USAGE =
    "usage: arena-run [options]\n"
    "  --mode N         game mode: 0 endless, 1 time-limited (single-player), 2 endless, 3 time-limited\n"
    "                   (multiplayer); default 2\n"
    "  --seed N         the game's random seed (32-bit integer); default 1\n"
    "  --map N          map id; default 0\n"
    "  --frames N       arena frame steps to run; default 3000\n"
    "  --script FILE    command script: lines of <frame> <vkey> <argument> <player id>\n"
    "  --fps F          rendered frames per second on the virtual clock (0: no rendered frames);\n"
    "                   default 60\n"
    "  --views KIND     none (default), probe (stand-in views with eating animations) or real (the\n"
    "                   game's views, rendering headless at --fps; arena-run-views only)\n"
    "  --hash-every N   print the state hash every N frames (0: only at the end); default 1000\n"
    "  --lobby          run the lobby arena (small map)\n"
    "  --warm-up        build snakes at once, as during the start-up warm-up\n"
    "  --step-all       step every snake in every frame (benchmark arenas)\n"
    "  --map-size WxH   map size instead of the arena kind's\n"
    "  --expect HEX     exit 1 unless the final hash is HEX\n"
    "  --log            show the arena's information log lines (off by default)\n"
    "  --help           this text\n";

// Exit status 2 stands for bad arguments or an unusable script; main returns 1 for missing tables
// or a wrong final hash.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "arena-run: %s\n%s", message.c_str(), USAGE);
    std::exit(2);
}

// Accepts the text only if all of it is a number from lo to hi: end == value catches an empty
// text, *end a trailing character as in "12x".
long long IntArg(std::string_view flag, const char* value, long long lo, long long hi) {
    if (value == nullptr) Fail(std::string(flag) + " needs a value");
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long long v = std::strtoll(value, &end, 10);
    if (errno != 0 || end == value || *end != '\0' || v < lo || v > hi)
        Fail(std::string(flag) + ": '" + value + "' is not a number from " + std::to_string(lo) + " to " +
             std::to_string(hi));
    return v;
}

struct Options {
    int mode = 2;
    int seed = 1;
    int map = 0;
    long long frames = 3000;
    std::string script;
    double fps = 60;
    bool probeViews = false;
    bool realViews = false;
    long long hashEvery = 1000;
    bool lobby = false;
    bool warmUp = false;
    bool stepAll = false;
    Vermio::Game::Vec2 mapSize;
    std::string expect;
    bool log = false;
};

// Options are read left to right, so a repeated one overrides the earlier value. The first bad
// argument ends the program through Fail.
Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Also steps i over the value, so that the loop goes on with the next flag and does not
        // read the value as one.
        const auto take = [&] {
            if (value == nullptr) Fail(std::string(flag) + " needs a value");
            ++i;
            return value;
        };
        if (flag == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (flag == "--mode") {
            o.mode = static_cast<int>(IntArg(flag, take(), 0, 3));
        } else if (flag == "--seed") {
            o.seed = static_cast<int>(IntArg(flag, take(), -2147483648ll, 2147483647ll));
        } else if (flag == "--map") {
            o.map = static_cast<int>(IntArg(flag, take(), 0, 1000000));
        } else if (flag == "--frames") {
            o.frames = IntArg(flag, take(), 1, 100000000);
        } else if (flag == "--script") {
            o.script = take();
        } else if (flag == "--fps") {
            const char* v = take();
            char* end = nullptr;
            o.fps = std::strtod(v, &end);
            // isfinite is needed beside the range test: strtod reads "nan", for which both
            // comparisons are false.
            if (end == v || *end != '\0' || !std::isfinite(o.fps) || o.fps < 0 || o.fps > 10000)
                Fail("--fps: '" + std::string(v) + "' is not a rate from 0 to 10000");
        } else if (flag == "--views") {
            const std::string_view v = take();
            // Both flags are set anew each time, so at most one is true and the last --views wins.
            o.probeViews = v == "probe";
            o.realViews = v == "real";
            if (!o.probeViews && !o.realViews && v != "none")
                Fail("--views: '" + std::string(v) + "' is not none, probe or real");
            if (o.realViews && !ArenaRun::HasRealViews())
                Fail("--views real: this arena-run has no drawing; arena-run-views has the game's views");
        } else if (flag == "--hash-every") {
            o.hashEvery = IntArg(flag, take(), 0, 100000000);
        } else if (flag == "--lobby") {
            o.lobby = true;
        } else if (flag == "--warm-up") {
            o.warmUp = true;
        } else if (flag == "--step-all") {
            o.stepAll = true;
        } else if (flag == "--map-size") {
            const std::string v = take();
            float w = 0, h = 0;
            char x = 0, extra = 0;
            // The fourth conversion is there to fail: "800x600" gives 3, while "800x600m" gives 4
            // and is refused. The negated range tests also refuse NaN.
            if (std::sscanf(v.c_str(), "%f%c%f%c", &w, &x, &h, &extra) != 3 || x != 'x' || !(w >= 100 && w <= 100000) ||
                !(h >= 100 && h <= 100000))
                Fail("--map-size: '" + v + "' is not WxH with sides from 100 to 100000");
            o.mapSize = {w, h};
        } else if (flag == "--expect") {
            o.expect = take();
        } else if (flag == "--log") {
            o.log = true;
        } else {
            Fail("unknown argument '" + std::string(flag) + "'");
        }
    }
    return o;
}

// Binary mode leaves line ends as they are; the script parser treats '\r' as a separator.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read the script '" + path + "'");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Parses everything first, then sets up the manager, loads the tables, installs views, registers
// players and creates the game. After that it steps the arena, hashes it and takes it down.
int main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    ArenaRun::ParseResult script;
    if (!o.script.empty()) {
        script = ArenaRun::ParseCommandScript(ReadFile(o.script));
        if (!script.error.empty()) Fail(o.script + ": " + script.error);
    }

    Tarn::Debuger::EnableLog = o.log;
    GameManager& gm = GameManager::Instance();
    gm.SetUseEngineLoop(false);
    gm.SetStepAllSnakes(o.stepAll);
    gm.SetMapSizeOverride(o.mapSize);
    Vermio::Game::Constants::loadingInit = o.warmUp;
    // Has to come before RegisterPlayers, which looks up skins in these tables.
    if (!gm.LoadConfigTables()) {
        std::fprintf(stderr, "arena-run: the configuration tables under assets/config/ could not be loaded\n");
        return 1;
    }
    // Declared at this level because the manager is given its address: it has to live until
    // SetViews(nullptr) at the end.
    ArenaRun::ProbeViews probe;
    if (o.probeViews) gm.SetViews(&probe);
    std::unique_ptr<ArenaRun::RealViews> realViews;
    if (o.realViews) realViews = ArenaRun::StartRealViews();

    ArenaRun::RegisterPlayers(gm, script, Data::IsSinglePlayer(static_cast<Data::GameMode>(o.mode)));

    Data::GameParam param;
    param.mode = static_cast<Data::GameMode>(o.mode);
    param.randSeed = o.seed;
    param.mapData.id = o.map;
    gm.CreateGame(param, o.lobby);

    std::fprintf(stderr, "arena-run mode %d seed %d frames %lld fps %g views %s\n", o.mode, o.seed, o.frames, o.fps,
                 o.realViews    ? "real"
                 : o.probeViews ? "probe"
                                : "none");

    // Index of the first key not yet applied. It only moves forward, which works because the
    // commands are sorted by frame.
    std::size_t next = 0;
    // Applies the waiting keys up to and including this frame. With keys at frames 0, 0 and 5, the
    // call for 0 takes two and the third waits until step reaches 5. Keys beyond the last frame
    // are not applied.
    const auto applyKeys = [&](long long frame) {
        while (next < script.commands.size() && script.commands[next].frame <= frame) {
            const ArenaRun::Command& c = script.commands[next++];
            gm.InputVKey(c.vkey, c.arg, c.playerId);
        }
    };
    applyKeys(0);
    long long frame = 0;
    // One arena step. The hash comes last, so the line for frame N already includes the keys of
    // frame N.
    const auto step = [&] {
        ++frame;
        gm.EnterFrame(static_cast<int>(frame));
        applyKeys(frame);
        if (o.hashEvery > 0 && frame % o.hashEvery == 0)
            std::printf("frame %lld hash %016" PRIx64 "\n", frame, Vermio::Game::HashArena(gm));
    };
    if (o.fps > 0) {
        // The engine's loop on a virtual clock: each rendered frame runs the fixed steps that
        // fit into the time so far, then the rendered-frame parts.
        const float frameTime = static_cast<float>(1.0 / o.fps);
        for (long long rendered = 1; frame < o.frames; ++rendered) {
            // Fixed steps run at 50 per second. At 60 fps, rendered frame 1 has 0.83 steps due and
            // runs none, frame 2 has 1.67 and runs one, and by frame 6 five have run. Counting
            // from the start avoids adding up rounding errors, and 1e-9 keeps a quotient just
            // below a whole number from losing a step.
            const long long due =
                static_cast<long long>(std::floor(static_cast<double>(rendered) * 50.0 / o.fps + 1e-9));
            while (frame < due && frame < o.frames) step();
            // The arena's own rendered-frame part goes first, then the views advance by the same
            // time.
            gm.RenderFrame(frameTime, frameTime);
            if (o.probeViews) probe.Tick(frameTime);
            if (realViews) realViews->RenderFrame(frameTime);
        }
    } else {
        while (frame < o.frames) step();
    }

    // Taken before ReleaseGame, while the arena still exists.
    const std::uint64_t hash = Vermio::Game::HashArena(gm);
    std::printf("final frame %lld hash %016" PRIx64 " snakes %zu food %d\n", frame, hash, gm.GetPlayerList().size(),
                gm.FoodCount());
    // Pushes the hash lines out before a mismatch message goes to stderr, so they keep their order
    // when both streams share one output.
    std::fflush(stdout);
    int rc = 0;
    if (!o.expect.empty()) {
        // Sixteen hex digits and the terminating zero. The comparison is by text, so --expect has
        // to be in the printed form: lower case, with leading zeros.
        char buffer[17];
        std::snprintf(buffer, sizeof buffer, "%016" PRIx64, hash);
        if (o.expect != buffer) {
            std::fprintf(stderr, "arena-run: final hash %s, expected %s\n", buffer, o.expect.c_str());
            rc = 1;
        }
    }
    // The game is released first, while the views it was using are still alive; only then are the
    // real views destroyed.
    gm.ReleaseGame();
    realViews.reset();
    gm.SetViews(nullptr);
    return rc;
}
