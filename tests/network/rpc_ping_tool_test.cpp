// The diagnostic tool's rpc-ping against a room-like service on 127.0.0.1, run as a person
// checking a room would run it. Each child is bounded in time and ended by its id.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "network/rpc/RPCService.h"

// Runs the tool's rpc-ping as a child process against a room living in the test itself, then
// checks exit status and text. One thread does both sides: RunPing spawns the child and, until it
// ends, alternates between ticking the room, collecting output and asking whether the child is
// gone. The room's public members set how it answers and count the calls that reached it; they
// keep their values between runs in one test.
extern char** environ;

using namespace Tarn::Network;
using namespace Tarn::Network::RPCLite;

namespace {

#ifdef VERMIO_NET_EXE

// Answers _RPC_Ping with _RPC_OnPing to the caller, as the lockstep room does; `answer`
// chooses the number sent back, `silent` answers nothing.
class PingRoom : public RPCService {
public:
    std::function<std::int32_t(std::int32_t)> answer = [](std::int32_t arg) { return arg; };
    bool silent = false;
    int pings = 0;

    void _RPC_Ping(std::int32_t pingArg, const IPEndPoint& target) {
        ++pings;
        if (!silent) RPC(target, "_RPC_OnPing", answer(pingArg));
    }

protected:
    const RPCHandlerTable& Handlers() const override {
        // Built once, from a copy of the base class's table, and shared by all rooms; it is given
        // the member function, not an object.
        static const RPCHandlerTable table =
            RPCHandlerTable(RPCService::Handlers()).Add("_RPC_Ping", &PingRoom::_RPC_Ping);
        return table;
    }
};

struct Outcome {
    int exit = -1;       // -1: killed after the limit
    std::string output;  // standard output and error
};

// Runs "vermio-net rpc-ping ARGS", ticking the room meanwhile, for at most ten seconds.
Outcome RunPing(PingRoom& room, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"rpc-ping"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = {const_cast<char*>(VERMIO_NET_EXE)};
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Errors share the pipe with normal output, so the tests find a message whichever stream it
    // was written to.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, VERMIO_NET_EXE, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    Outcome outcome;
    if (!spawned) {
        ::close(fds[0]);
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    for (;;) {
        // The room is served from this loop, so nothing in it may block for long: poll waits at
        // most 1 ms and waitpid with WNOHANG returns at once.
        room.RPCTick();
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            char buf[512];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0) outcome.output.append(buf, static_cast<std::size_t>(n));
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    // The child may write and exit between the poll and waitpid, so what is left in the pipe is
    // read here. The loop ends at end of file, which needs the parent's write end closed.
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) outcome.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return outcome;
}

class RpcPingTool : public ::testing::Test {
protected:
    PingRoom room;
    // Must stay below room: members are initialised in the order they are declared, and this one
    // asks room for its port.
    std::string port = std::to_string(room.SelfPort());
};

TEST_F(RpcPingTool, PrintsTheRoomsAnswer) {
    const Outcome o = RunPing(room, {"127.0.0.1", port, "--arg", "77"});
    EXPECT_EQ(o.exit, 0) << o.output;
    EXPECT_NE(o.output.find("_RPC_OnPing 77 from 127.0.0.1:" + port), std::string::npos) << o.output;
    EXPECT_EQ(room.pings, 1);

    const Outcome negative = RunPing(room, {"127.0.0.1", port, "--arg=-5"});
    EXPECT_EQ(negative.exit, 0) << negative.output;
    // The trailing space keeps a longer number such as -50 from matching.
    EXPECT_NE(negative.output.find("_RPC_OnPing -5 "), std::string::npos) << negative.output;
}

TEST_F(RpcPingTool, WrongOrMissingAnswerFails) {
    room.answer = [](std::int32_t arg) { return arg + 1; };
    const Outcome wrong = RunPing(room, {"127.0.0.1", port, "--arg", "3"});
    EXPECT_EQ(wrong.exit, 1);
    EXPECT_NE(wrong.output.find("the answer carries 4, 3 was sent"), std::string::npos) << wrong.output;

    room.silent = true;
    const Outcome none = RunPing(room, {"127.0.0.1", port, "--timeout", "1"});
    EXPECT_EQ(none.exit, 1);
    EXPECT_NE(none.output.find("no _RPC_OnPing from 127.0.0.1:" + port + " within 1 s"), std::string::npos)
        << none.output;
    EXPECT_EQ(room.pings, 2) << "the call arrived; only the answer was missing";
}

TEST_F(RpcPingTool, BadArgumentsExitWithUsage) {
    // In order: no port, a port that is no number, a port above 65535, an argument that is no
    // number, 2^32, which does not fit 32 bits, and a time-out of zero.
    const std::vector<std::vector<std::string>> cases = {
        {"127.0.0.1"},
        {"127.0.0.1", "notaport"},
        {"127.0.0.1", "70000"},
        {"127.0.0.1", port, "--arg", "x"},
        {"127.0.0.1", port, "--arg", "4294967296"},
        {"127.0.0.1", port, "--timeout", "0"},
    };
    for (const auto& args : cases) {
        const Outcome o = RunPing(room, args);
        EXPECT_EQ(o.exit, 2) << o.output;
        EXPECT_NE(o.output.find("rpc-ping"), std::string::npos) << "the message names the command: " << o.output;
    }
    // Bad arguments must be refused before a call is sent.
    EXPECT_EQ(room.pings, 0);
}

#endif  // VERMIO_NET_EXE

}  // namespace
