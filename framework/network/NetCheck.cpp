/*
 * Judges reachability by scanning an interface list; the overloads without arguments ask IPUtils
 * for that list on each call and keep no result.
 */
#include "network/NetCheck.h"

#include <algorithm>

namespace Tarn::Network {
namespace {

// One address of either family is enough, but an interface without any does not count.
bool Reachable(const NetInterface& nic) {
    return nic.up && nic.running && !nic.loopback && (!nic.ipv4.empty() || !nic.ipv6.empty());
}

}  // namespace

bool NetCheck::IsAvailable(const std::vector<NetInterface>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(), Reachable);
}

bool NetCheck::IsWifi(const std::vector<NetInterface>& interfaces) {
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [](const NetInterface& nic) { return Reachable(nic) && !nic.pointToPoint; });
}

bool NetCheck::IsAvailable() { return IsAvailable(IPUtils::ListInterfaces()); }
bool NetCheck::IsWifi() { return IsWifi(IPUtils::ListInterfaces()); }

}  // namespace Tarn::Network
