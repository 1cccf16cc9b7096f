// KCPSocket tests on loopback: the address of a local port, and the sockets driven on the real
// clock until a condition holds, with a limit that only catches a hang.
#pragma once

#include <chrono>
#include <initializer_list>
#include <thread>

#include "network/IPUtils.h"
#include "network/KCPSocket.h"

namespace Tarn::Network::Test {

inline IPEndPoint Loopback(int port) { return {IPAddress::IPv4(127, 0, 0, 1), port}; }

// Drives the sockets until done() or the time limit; false on time-out.
template <typename Done>
bool PumpUntil(std::initializer_list<KCPSocket*> sockets, Done done,
               std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (KCPSocket* s : sockets) s->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void PumpFor(std::initializer_list<KCPSocket*> sockets, std::chrono::milliseconds time) {
    PumpUntil(
        sockets, [] { return false; }, time);
}

}  // namespace Tarn::Network::Test
