/*
 * Builds the boast when the window opens and shares it with a picture of the screen on request.
 * Share hides the buttons and starts a routine; the routine waits for the frame to finish,
 * captures, restores the buttons and calls the platform, whose answer arrives in a callback. Both
 * the routine and the callback hold a reference to the host object and look the window up again,
 * since it may be gone by then.
 */
#include "ui/Home/ShareWnd.h"

#include <memory>

#include "Engine/GameObject.h"
#include "Engine/Routine.h"
#include "Engine/Screenshot.h"
#include "Engine/Settings.h"
#include "Engine/Sprite.h"
#include "progression/AppConfig.h"
#include "progression/GameTaskSystem.h"
#include "progression/TaskType.h"
#include "runtime/Debuger.h"
#include "services/KiwoNativeShare.h"
#include "services/LocalizationManager.h"
#include "services/QRCodeUtils.h"
#include "ui/Home/HomeUi.h"
#include "ui/UIAPI.h"

namespace Vermio::UI::Home {

namespace {

Engine::Routine ShareAtEndOfFrame(Engine::Ref<Engine::GameObject> host) {
    // The buttons were hidden in this same frame; waiting lets it be drawn without them before the
    // capture.
    co_await Engine::WaitForEndOfFrame{};
    Engine::GameObject* go = host.Get();
    ShareWnd* wnd = go ? go->GetComponent<ShareWnd>() : nullptr;
    if (!wnd) co_return;
    wnd->screenShot = Engine::CaptureScreen();  // none when headless: the text is shared alone
    const std::string hashtag = Engine::Settings::GetString("shareHashtag", "#Vermio");
    const std::string text = wnd->texts.killText + " " + hashtag;
    // The buttons return before the share is asked for, so they come back whatever its outcome.
    Show(wnd->cancelBtn, true);
    Show(wnd->shareBtn, true);
    KiwoNativeShare::Instance().NativeShare(text, wnd->screenShot, [host](const Engine::Platform::ShareResult& r) {
        Engine::GameObject* g = host.Get();
        if (ShareWnd* w = g ? g->GetComponent<ShareWnd>() : nullptr) {
            // Only the window that asked, and only while it is open, says where the share went.
            if (!w->IsOpen()) return;
        }
        if (r.success) UIAPI::ShowMsgBox(Loc("shareTitle"), Loc("shareSaved", {r.location.string()}), Loc("sure"));
        else UIAPI::ShowMsgBox(Loc("shareTitle"), Loc("shareFailed", {r.error}), Loc("sure"));
    });
}

// Adds the progress of the endless and the time-limited kill achievements, for example 12 and 30
// to 42. A missing task adds nothing, and without the task system the total is 0.
int TotalKills() {
    GameTaskSystem* tasks = GameTaskSystem::instance;
    if (!tasks) return 0;
    int total = 0;
    for (TaskType type : {TaskType::EndlessModeGrandTotalSnakeKill, TaskType::TimeLimitGrandTotalSnakeKill})
        if (const TaskData* t = tasks->getAchievementTaskDataByType(static_cast<int>(type))) total += t->process;
    return total;
}

}  // namespace

void ShareWnd::OnBind() {
    UIWindow::OnBind();
    bg = FindField<Engine::Image>("bg");
    record = FindField<Engine::Text>("record");
    desc = FindField<Engine::Text>("desc");
    shareBtn = FindField<Engine::Button>("shareBtn");
    cancelBtn = FindField<Engine::Button>("cancelBtn");
    qrCode = FindField<Engine::Image>("qrCode");
    if (qrCode) {
        const std::string url = Engine::Settings::GetString("storeUrl");
        // When the address cannot be encoded, the image keeps the sprite from its layout.
        if (auto bitmap = Tarn::Codec::QRCodeUtils::EncodeToImage(url, 256, 256))
            qrCode->SetSprite(Engine::Sprite::Create(std::make_shared<Engine::Texture>(*bitmap)));
    }
}

void ShareWnd::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler == "Share") return Share();
    if (handler == "OnBtnCancel") return Close(std::any());
    UIWindow::OnHandler(handler, argument, value);
}

void ShareWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    const auto user = AppConfig::Value().mainUserData;
    // Without a logged-in user a default record stands in, so the texts can still be built.
    const UserData ud = user ? *user : UserData{};
    texts = ShareTexts::Build(ShareTexts::BoastInChinese(LocalizationManager::GetInstance().language),
                              ud.limitMaxLength, ud.UnlimitMaxLength, TotalKills());
    // The lengths go in the opposite order to the Build call above: unlimited first here, limited
    // first there.
    SetText(record, std::to_string(ShareTexts::Record(ud.UnlimitMaxLength, ud.limitMaxLength)));
    SetText(desc, texts.killText);
}

void ShareWnd::OnClose(const std::any& arg) { UIWindow::OnClose(arg); }

void ShareWnd::Share() {
    Show(shareBtn, false);
    Show(cancelBtn, false);
    // The routine gets a reference, not this, because it resumes after Share has returned.
    Engine::StartRoutine(gameObject(), ShareAtEndOfFrame(gameObject()->GetRef()));
}

}  // namespace Vermio::UI::Home
