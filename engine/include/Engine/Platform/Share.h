// Share: hands a text (and optionally a picture) to other apps.
// The desktop service writes the picture and the text into a new folder under
// <data dir>/shares/, copies the text to the clipboard and reports success with the
// platform name "desktop". The outcome arrives on the main thread on a later frame, as a
// phone's share sheet would report it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Platform/Bitmap.h"

namespace Engine::Platform {

struct ShareRequest {
    std::string text;
    std::string subject;
    std::string fileName = "ShareFile.png";  // the picture's file name (a bare name)
    std::optional<Bitmap> image;
};

struct ShareResult {
    bool success = false;
    std::string platform;            // where it went ("desktop"); empty on failure
    std::filesystem::path location;  // the folder written (desktop)
    std::string error;               // why it failed
};

using ShareDone = std::function<void(const ShareResult&)>;

class IShareService {
public:
    virtual ~IShareService() = default;
    virtual void Share(ShareRequest request, ShareDone done) = 0;  // done may be empty
};

IShareService& Share();                                 // the current service (desktop by default)
void SetShare(std::unique_ptr<IShareService> service);  // a port's own; nullptr restores the default

}  // namespace Engine::Platform
