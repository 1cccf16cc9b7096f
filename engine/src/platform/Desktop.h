// Engine-private: the desktop implementations behind the platform interfaces.
// Tests reach them through the accessors (Platform::Share() etc.) with the data directory
// pointed at a temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Platform/Ads.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Apps.h"
#include "Engine/Platform/Clipboard.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/Http.h"
#include "Engine/Platform/ImagePicker.h"
#include "Engine/Platform/Share.h"

namespace Engine::Platform {

std::unique_ptr<IShareService> CreateDesktopShare();
std::unique_ptr<IClipboard> CreateDesktopClipboard();
std::unique_ptr<IDeviceInfo> CreateDesktopDevice();
std::unique_ptr<IAppLauncher> CreateDesktopApps();
std::unique_ptr<IHttpClient> CreateCurlHttp();
std::unique_ptr<IAnalytics> CreateLogAnalytics(std::filesystem::path file);

// The stand-ins' screens, drawn with the engine UI (platform/Screens.cpp).
std::shared_ptr<IAdPresenter> CreateSponsorScreen(SponsorAds& ads);
std::shared_ptr<IImageListPresenter> CreatePictureList(FolderImagePicker& picker);

}  // namespace Engine::Platform
