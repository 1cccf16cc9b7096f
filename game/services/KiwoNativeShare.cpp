/*
 * Hands a share to the platform and routes the result back to whoever still exists when it
 * arrives. NativeShare() sends off a request together with a callback, which fires the component's
 * success or cancel hook and then the caller's own function. The component is found or created on
 * first use and remembered in a static pointer; destroying it clears that pointer, so the next
 * Instance() call searches or builds again.
 */
#include "services/KiwoNativeShare.h"

#include <memory>

#include "Engine/GameObject.h"
#include "Engine/Platform/Apps.h"
#include "runtime/Debuger.h"

namespace Vermio {

KiwoNativeShare& KiwoNativeShare::Instance() {
    if (!_instance) _instance = Engine::GameObject::FindObjectOfType<KiwoNativeShare>(true);
    if (!_instance) {
        Engine::GameObject* go = Engine::GameObject::Create(OBJECT_NAME);
        Engine::GameObject::DontDestroyOnLoad(go);
        _instance = go->AddComponent<KiwoNativeShare>();
    }
    return *_instance;
}

void KiwoNativeShare::OnDestroy() {
    // Only the remembered instance clears the pointer; destroying a duplicate must not unset the
    // live one.
    if (_instance == this) _instance = nullptr;
}

void KiwoNativeShare::NativeShare(const std::string& text, std::optional<Engine::Bitmap> image,
                                  std::function<void(const Engine::Platform::ShareResult&)> done) {
    Tarn::Debuger::Log("NativeShare");
    Engine::Platform::ShareRequest request;
    request.text = text;
    request.subject = text;
    request.fileName = "ShareFile.png";
    request.image = std::move(image);
    // The callback holds a reference to the object instead of this, because the object may be
    // destroyed before the result arrives.
    Engine::Ref<Engine::GameObject> self = gameObject()->GetRef();
    Engine::Platform::Share().Share(std::move(request),
                                    [self, done = std::move(done)](const Engine::Platform::ShareResult& r) {
                                        if (!r.success)
                                            Tarn::Debuger::LogWarning(LOG_TAG, "NativeShare() failed: " + r.error);
                                        if (Engine::GameObject* go = self.Get())
                                            if (auto* share = go->GetComponent<KiwoNativeShare>()) {
                                                // Any unsuccessful result ends in the cancel hook,
                                                // errors included; only done receives the error
                                                // text.
                                                if (r.success) share->OnNativeShareSuccess(r.platform);
                                                else share->OnNativeShareCancel(r.platform);
                                            }
                                        // Outside the lookup, so the caller gets the result even
                                        // when the component is gone.
                                        if (done) done(r);
                                    });
}

bool KiwoNativeShare::IsInstallAppAndroid(const std::string& packageName) {
    return Engine::Platform::Apps().IsInstalled(packageName);
}

void KiwoNativeShare::OpenAndroidWithPackageName(const std::string& packageName) {
    if (!Engine::Platform::Apps().IsInstalled(packageName) || !Engine::Platform::Apps().Launch(packageName))
        Tarn::Debuger::Log("Not installed：" + packageName);
}

void KiwoNativeShare::OnNativeShareSuccess(const std::string& result) {
    if (onShareSuccess) onShareSuccess(result);
}

void KiwoNativeShare::OnNativeShareCancel(const std::string& result) {
    if (onShareCancel) onShareCancel(result);
}

}  // namespace Vermio
