/*
 * Holds the process-wide share, clipboard, HTTP, ads and picker services, each in a slot that
 * makes its desktop default on first use. A setter replaces the service and destroys the old one,
 * so references from an earlier getter call must not be kept across it.
 */
#include "Engine/Platform/Services.h"

#include "platform/Desktop.h"
#include "platform/ServiceSlot.h"

namespace Engine::Platform {
namespace {

struct All {
    Slot<IShareService> share;
    Slot<IClipboard> clipboard;
    Slot<IHttpClient> http;
    Slot<IAdsService> ads;
    Slot<IImagePicker> picker;
};

// A function-local static is built on the first call, so the slots are ready even when used during
// another file's static initialisation.
All& Services() {
    static All all;
    return all;
}

}  // namespace

IShareService& Share() { return Services().share.Get(CreateDesktopShare); }
void SetShare(std::unique_ptr<IShareService> s) { Services().share.Set(std::move(s)); }

IClipboard& Clipboard() { return Services().clipboard.Get(CreateDesktopClipboard); }
void SetClipboard(std::unique_ptr<IClipboard> c) { Services().clipboard.Set(std::move(c)); }

IHttpClient& Http() { return Services().http.Get(CreateCurlHttp); }
void SetHttp(std::unique_ptr<IHttpClient> h) { Services().http.Set(std::move(h)); }

IAdsService& Ads() {
    return Services().ads.Get([]() -> std::unique_ptr<IAdsService> {
        auto ads = std::make_unique<SponsorAds>();
        // The screen keeps a reference to the object on the heap, which stays valid when the
        // unique_ptr moves into the slot.
        ads->SetPresenter(CreateSponsorScreen(*ads));
        return ads;
    });
}
void SetAds(std::unique_ptr<IAdsService> a) { Services().ads.Set(std::move(a)); }

IImagePicker& ImagePicker() {
    // The default picker may take its folder from the data directory in its constructor, so it is
    // made again when that directory changes.
    return Services().picker.GetInDataDir([]() -> std::unique_ptr<IImagePicker> {
        auto picker = std::make_unique<FolderImagePicker>();
        picker->SetPresenter(CreatePictureList(*picker));
        return picker;
    });
}
void SetImagePicker(std::unique_ptr<IImagePicker> p) { Services().picker.Set(std::move(p)); }

// Leaves each slot empty, so a later getter call makes a new default.
void ResetServices() {
    All& all = Services();
    all.ads.Set(nullptr);
    all.picker.Set(nullptr);
    all.http.Set(nullptr);
    all.share.Set(nullptr);
    all.clipboard.Set(nullptr);
    ResetCoreServices();
}

}  // namespace Engine::Platform
