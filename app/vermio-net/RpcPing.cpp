// Placeholder until the remote-call ping lands.
#include <cstdio>

#include "Commands.h"

int RunRpcPing(int, char**) {
    std::fprintf(stderr, "rpc-ping: not available in this build\n");
    return VermioNet::EXIT_FAILED;
}
