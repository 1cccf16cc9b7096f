/*
 * Start-up runs the singleton check first, then the address lookup.
 */
#include "network/NetworkManager.h"

#include "network/IPUtils.h"

namespace Tarn::Network {

void NetworkManager::Init() {
    CheckSingleton();
    IPUtils::CheckSelfIPAddress();
}

}  // namespace Tarn::Network
