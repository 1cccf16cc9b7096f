// NetCheck: network reachability as the platform reports it, from the interface list.
#pragma once

#include <vector>

#include "network/IPUtils.h"

namespace Tarn::Network {

class NetCheck {
public:
    static bool IsAvailable();  // some interface besides loopback is up, connected and addressed
    static bool IsWifi();       // ... and it is a local-area link (not a modem or tunnel)

    // The same decisions on a given interface list (tests).
    static bool IsAvailable(const std::vector<NetInterface>& interfaces);
    static bool IsWifi(const std::vector<NetInterface>& interfaces);
};

}  // namespace Tarn::Network
