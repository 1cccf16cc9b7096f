#include "Engine/Platform/Services.h"

#include <mutex>

#include "Engine/Paths.h"
#include "platform/Desktop.h"
#include "services/PathsInternal.h"

namespace Engine::Platform {
namespace {

// Each service is made on first use; a port (or a test) installs its own with the setter.
template <typename T>
class Slot {
public:
    template <typename Make>
    T& Get(Make make) {
        std::lock_guard lock(m_mutex);
        if (!m_service) {
            m_service = make();
            m_default = true;
        }
        return *m_service;
    }
    // For defaults that keep files in the data directory: made again when it changed.
    template <typename Make>
    T& GetInDataDir(Make make) {
        std::unique_ptr<T> old;
        std::lock_guard lock(m_mutex);
        const unsigned generation = Paths::DataDirGeneration();
        if (m_service && m_default && m_generation != generation) old = std::move(m_service);
        if (!m_service) {
            m_service = make();
            m_default = true;
            m_generation = generation;
        }
        return *m_service;
    }
    void Set(std::unique_ptr<T> service) {
        std::unique_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::move(m_service);
            m_service = std::move(service);
            m_default = false;
        }
        // The old service ends outside the lock: its shutdown may wait for its own thread.
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<T> m_service;
    bool m_default = false;
    unsigned m_generation = 0;
};

struct All {
    Slot<IShareService> share;
    Slot<IClipboard> clipboard;
    Slot<IDeviceInfo> device;
    Slot<IAppLauncher> apps;
    Slot<IHttpClient> http;
    Slot<IAnalytics> analytics;
    Slot<IAdsService> ads;
    Slot<IImagePicker> picker;
};

All& Services() {
    static All all;
    return all;
}

}  // namespace

IShareService& Share() { return Services().share.Get(CreateDesktopShare); }
void SetShare(std::unique_ptr<IShareService> s) { Services().share.Set(std::move(s)); }

IClipboard& Clipboard() { return Services().clipboard.Get(CreateDesktopClipboard); }
void SetClipboard(std::unique_ptr<IClipboard> c) { Services().clipboard.Set(std::move(c)); }

IDeviceInfo& Device() { return Services().device.Get(CreateDesktopDevice); }
void SetDevice(std::unique_ptr<IDeviceInfo> d) { Services().device.Set(std::move(d)); }

IAppLauncher& Apps() { return Services().apps.Get(CreateDesktopApps); }
void SetApps(std::unique_ptr<IAppLauncher> a) { Services().apps.Set(std::move(a)); }

IHttpClient& Http() { return Services().http.Get(CreateCurlHttp); }
void SetHttp(std::unique_ptr<IHttpClient> h) { Services().http.Set(std::move(h)); }

IAnalytics& Analytics() {
    return Services().analytics.GetInDataDir([] { return CreateLogAnalytics(Paths::DataFile("analytics.log")); });
}
void SetAnalytics(std::unique_ptr<IAnalytics> a) { Services().analytics.Set(std::move(a)); }

IAdsService& Ads() {
    return Services().ads.Get([]() -> std::unique_ptr<IAdsService> {
        auto ads = std::make_unique<SponsorAds>();
        ads->SetPresenter(CreateSponsorScreen(*ads));
        return ads;
    });
}
void SetAds(std::unique_ptr<IAdsService> a) { Services().ads.Set(std::move(a)); }

IImagePicker& ImagePicker() {
    return Services().picker.GetInDataDir([]() -> std::unique_ptr<IImagePicker> {
        auto picker = std::make_unique<FolderImagePicker>();
        picker->SetPresenter(CreatePictureList(*picker));
        return picker;
    });
}
void SetImagePicker(std::unique_ptr<IImagePicker> p) { Services().picker.Set(std::move(p)); }

void ResetServices() {
    All& all = Services();
    all.ads.Set(nullptr);
    all.picker.Set(nullptr);
    all.http.Set(nullptr);
    all.analytics.Set(nullptr);
    all.share.Set(nullptr);
    all.device.Set(nullptr);
    all.apps.Set(nullptr);
    all.clipboard.Set(nullptr);
}

}  // namespace Engine::Platform
