// Device: a stable identifier of this installation. The desktop service makes a random
// 128-bit identifier the first time it is asked, stores it as "device-id" in the data
// directory and returns the same text on every later run.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Engine::Platform {

class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    // 32 lowercase hexadecimal digits in 8-4-4-4-12 groups; nothing (and a log line) when
    // it can neither be read nor stored, since an identifier that changes is worse than none.
    virtual std::optional<std::string> Identifier() = 0;
};

IDeviceInfo& Device();
void SetDevice(std::unique_ptr<IDeviceInfo> device);  // nullptr restores the default

}  // namespace Engine::Platform
