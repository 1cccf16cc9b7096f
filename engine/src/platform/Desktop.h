// Engine-private: the desktop implementations behind the platform interfaces.
// Tests reach them through the accessors (Platform::Share() etc.) with the data directory
// pointed at a temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Apps.h"
#include "Engine/Platform/Clipboard.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/Http.h"
#include "Engine/Platform/Share.h"

namespace Engine::Platform {

std::unique_ptr<IShareService> CreateDesktopShare();
std::unique_ptr<IClipboard> CreateDesktopClipboard();
std::unique_ptr<IDeviceInfo> CreateDesktopDevice();
std::unique_ptr<IAppLauncher> CreateDesktopApps();
std::unique_ptr<IHttpClient> CreateCurlHttp();
std::unique_ptr<IAnalytics> CreateLogAnalytics(std::filesystem::path file);

}  // namespace Engine::Platform
