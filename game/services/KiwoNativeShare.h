// KiwoNativeShare: the game's door to the platform's share sheet and to other installed apps
// (one scene component, found or made on first use under the object "KiwoNativeShare").
// The desktop share writes the picture and the text into a new folder under the data
// directory and copies the text to the clipboard; the outcome comes back on a later frame
// through onShareSuccess / onShareCancel with the platform's name, and through the optional
// callback of NativeShare with the whole result (where it went, or why it failed).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Engine/Component.h"
#include "Engine/Platform/Bitmap.h"
#include "Engine/Platform/Share.h"

namespace Vermio {

class KiwoNativeShare : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "KiwoNativeShare";
    static constexpr const char* OBJECT_NAME = "KiwoNativeShare";

    std::function<void(const std::string& platform)> onShareSuccess;
    std::function<void(const std::string& platform)> onShareCancel;

    static KiwoNativeShare& Instance();

    // Shares `text` (also the subject) and the picture, saved as "ShareFile.png".
    void NativeShare(const std::string& text, std::optional<Engine::Bitmap> image,
                     std::function<void(const Engine::Platform::ShareResult&)> done = {});
    static bool IsInstallAppAndroid(const std::string& packageName);  // false for a malformed name
    static void OpenAndroidWithPackageName(const std::string& packageName);

    void OnNativeShareSuccess(const std::string& result);
    void OnNativeShareCancel(const std::string& result);

    void OnDestroy() override;

private:
    static inline KiwoNativeShare* _instance = nullptr;
};

}  // namespace Vermio
