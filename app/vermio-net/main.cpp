// vermio-net: network diagnostics. "vermio-net <command> [options]"; see docs/vermio-net.md.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Commands.h"
#include "runtime/Debuger.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};

// Both the help text and the dispatch in main read this table, so a new command needs only a row
// here and its function in Commands.h. Names longer than 10 characters would push their summary
// out of the column in PrintUsage.
const Command kCommands[] = {
    {"kcp-echo", RunKcpEcho, "answer every KCP message with itself, until stopped"},
    {"kcp-probe", RunKcpProbe, "send messages to an echo server and check and time their return"},
    {"rpc-ping", RunRpcPing, "call a remote-call service and wait for its answer"},
};

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: vermio-net [--verbose] <command> [options]\n"
                 "Checks KCP and remote calls over the local network.\n\nCommands:\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\nOptions before the command:\n"
                 "  --verbose  show the network layer's log lines\n"
                 "  --help     this text; 'vermio-net <command> --help' for a command's options\n"
                 "  --version  the build's version\n"
                 "Exit status: 0 success, 1 the check failed, 2 bad usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the options are read, so that --verbose can switch it back on.
    Tarn::Debuger::EnableLog = false;  // the network layer's information lines only with --verbose
    int first = 1;
    // Stops at the first word without a dash, the command. Options after it belong to the command,
    // so "kcp-echo --verbose" is refused there as unknown.
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string_view arg = argv[first];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return VermioNet::EXIT_OK;
        }
        if (arg == "--version") {
            std::printf("vermio-net %s\n", VERMIO_VERSION);
            return VermioNet::EXIT_OK;
        }
        if (arg == "--verbose") {
            Tarn::Debuger::EnableLog = true;
            continue;
        }
        std::fprintf(stderr, "vermio-net: unknown option %s\n", argv[first]);
        PrintUsage(stderr);
        return VermioNet::EXIT_USAGE;
    }
    if (first >= argc) {
        std::fprintf(stderr, "vermio-net: no command given\n");
        PrintUsage(stderr);
        return VermioNet::EXIT_USAGE;
    }
    // The arguments are shifted so that the command sees its own name as argv[0]: for "vermio-net
    // --verbose kcp-echo --port 0", first is 2 and the command gets 5 - 2 = 3 arguments.
    // CommandLine relies on this, as it starts reading at index 1.
    for (const Command& c : kCommands)
        if (std::strcmp(argv[first], c.name) == 0) return c.run(argc - first, argv + first);
    std::fprintf(stderr, "vermio-net: unknown command '%s'\n", argv[first]);
    PrintUsage(stderr);
    return VermioNet::EXIT_USAGE;
}
