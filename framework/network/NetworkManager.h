// NetworkManager: the service that finds the device's LAN address once at start-up (the
// application calls Init while it initialises its services).
#pragma once

#include "module/Module.h"

namespace Tarn::Network {

class NetworkManager : public Tarn::Module::Framework::ServiceModule<NetworkManager> {
public:
    static constexpr const char* LOG_TAG = "NetworkManager";
    void Init();  // IPUtils::CheckSelfIPAddress()

private:
    friend class Tarn::Module::Framework::ServiceModule<NetworkManager>;
    NetworkManager() = default;
};

}  // namespace Tarn::Network
