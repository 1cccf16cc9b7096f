// The desktop stand-ins' screens, drawn with the engine UI: the sponsor screen of the ads
// stand-in (countdown ring, skip button), its banner, and the picture list of the picker.
// Each screen is its own overlay canvas above everything else; element names are fixed so
// that scripts can press them ("SponsorSkip", "PictureRow0".., "PicturePrev", "PictureNext",
// "PictureCancel").
#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Application.h"
#include "Engine/Button.h"
#include "Engine/Canvas.h"
#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Platform/Ads.h"
#include "Engine/Platform/ImagePicker.h"
#include "Engine/RectTransform.h"
#include "Engine/SpriteFactory.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "platform/Desktop.h"

namespace Engine::Platform {
namespace {

constexpr int kSponsorOrder = 32000;  // above every game screen
constexpr int kBannerOrder = 31000;
// Between the other two: the list covers a banner, and a sponsor screen covers both.
constexpr int kPickerOrder = 31500;

const Color kShade{0.02f, 0.03f, 0.06f, 0.92f};
const Color kPanel = Color::FromRGBA8(30, 41, 61);
const Color kAccent = Color::FromRGBA8(120, 190, 255);
const Color kButton = Color::FromRGBA8(70, 86, 112);

GameObject* Element(const char* name, GameObject* parent, Vector2 size, Vector2 offset = {},
                    AnchorPreset preset = AnchorPreset::MiddleCenter) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorPreset(preset, offset);
    // Zero offsets pin the element to its parent's edges, so size is ignored for StretchAll; the
    // other presets take their size from it.
    if (preset == AnchorPreset::StretchAll) rt->SetOffsets({0, 0}, {0, 0});
    else rt->SetSizeDelta(size);
    return go;
}

Text* Label(const char* name, GameObject* parent, const std::string& text, int size, Vector2 box, Vector2 offset,
            Color color = Color::white(), FontStyle style = FontStyle::Normal) {
    auto* t = Element(name, parent, box, offset)->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->fontStyle = style;
    // Text takes no pointer, so a press on a caption reaches the button image behind it.
    t->raycastTarget = false;
    return t;
}

Button* MakeButton(const char* name, GameObject* parent, const std::string& caption, Vector2 box, Vector2 offset) {
    GameObject* go = Element(name, parent, box, offset);
    auto* image = go->AddComponent<Image>();
    image->SetSprite(SpriteFactory::RoundedPanel(static_cast<int>(box.x), static_cast<int>(box.y), 12, kButton));
    auto* button = go->AddComponent<Button>();
    Label("Caption", go, caption, 24, box, {});
    return button;
}

// A canvas over the whole screen with a shade that takes every pointer, so nothing under it
// can be pressed while it shows.
GameObject* OverlayRoot(const char* name, int order) {
    GameObject* root = GameObject::Create(name);
    // Keeps the overlay through a scene change, so a running ad or an open list is not lost with
    // the old scene.
    GameObject::DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = order;
    auto* shade = Element("Shade", root, {}, {}, AnchorPreset::StretchAll)->AddComponent<Image>();
    shade->color = kShade;
    return root;
}

// Accepts an empty or stale reference, so callers can use it before building as well as when
// closing. The reference is cleared in each case.
void DestroyRoot(Ref<GameObject>& root) {
    // After the application ended the scene is gone: nothing is left to destroy.
    if (Application::current())
        if (GameObject* go = root.Get()) GameObject::Destroy(go);
    root.Reset();
}

// ---- sponsor screen ----------------------------------------------------------------------

class SponsorScreen;

// Sits on the sponsor overlay's root to pass the engine's frame updates to the screen. The link is
// weak, so the scene does not keep the screen alive, and Update does nothing once it is gone.
class SponsorDriver final : public Component {
public:
    std::weak_ptr<SponsorScreen> screen;
    void Update() override;
};

// Draws the ad state and keeps no countdown of its own. The state comes in as an AdScreen through
// Open and Refresh; frame time and skip presses go back to m_ads, so m_ads must outlive the calls
// made here.
class SponsorScreen final : public IAdPresenter, public std::enable_shared_from_this<SponsorScreen> {
public:
    explicit SponsorScreen(SponsorAds& ads) : m_ads(ads) {}

    bool Open(const AdScreen& s) override {
        if (!Application::current()) return false;
        // Opening again replaces the earlier overlay instead of stacking a second one on it.
        DestroyRoot(m_root);
        GameObject* root = OverlayRoot("SponsorScreen", kSponsorOrder);
        root->AddComponent<SponsorDriver>()->screen = weak_from_this();
        GameObject* panel = Element("Panel", root, {720, 420});
        panel->AddComponent<Image>()->SetSprite(SpriteFactory::RoundedPanel(720, 420, 24, kPanel));
        Label("Title", panel, "Sponsored", 26, {680, 40}, {0, 170}, kAccent);
        Label("Sponsor", panel, s.sponsorText, 38, {660, 110}, {0, 90}, Color::white(), FontStyle::Bold);
        GameObject* ring = Element("Ring", panel, {120, 120}, {0, -40});
        m_ring = ring->AddComponent<Image>();
        m_ring->SetSprite(SpriteFactory::Ring(120, 10, kAccent));
        // A radial fill lets Refresh show the time left by setting fillAmount alone, without
        // making a new sprite.
        m_ring->type = Image::Type::Filled;
        m_ring->fillMethod = Image::FillMethod::Radial360;
        m_ring->raycastTarget = false;
        m_count = Label("Countdown", ring, "", 44, {120, 120}, {}, Color::white(), FontStyle::Bold);
        Label("Hint", panel, s.rewarded ? "Watch to the end to earn your reward" : "", 22, {420, 40}, {-130, -160},
              Color::FromRGBA8(190, 200, 215));
        Button* skip =
            MakeButton("SponsorSkip", panel, s.rewarded ? "Skip (no reward)" : "Skip", {220, 56}, {230, -160});
        skip->onClick.Add([weak = weak_from_this()] {
            // The weak pointer covers a screen that is gone, and m_open one that was closed before
            // its button disappeared; in both cases the press is dropped.
            if (auto self = weak.lock(); self && self->m_open) self->m_ads.Skip();
        });
        m_skip = skip->gameObject()->GetRef();
        m_root = root->GetRef();
        m_open = true;
        // Must come after m_root and m_open are set, since Refresh returns early without them. It
        // fills in the countdown, which was created empty, and sets whether the skip button shows
        // from the start.
        Refresh(s);
        return true;
    }

    void Refresh(const AdScreen& s) override {
        if (!m_open || !m_root) return;
        // With 6 of 15 seconds left the ring is 0.4 full. A zero duration gives an empty ring
        // instead of a division by zero.
        if (m_ring) m_ring->fillAmount = s.duration > 0 ? std::clamp(s.secondsLeft / s.duration, 0.0f, 1.0f) : 0;
        // Rounded up, so 4.2 seconds show as 5 and the last fraction of a second still shows 1.
        if (m_count) m_count->SetText(std::to_string(static_cast<int>(std::ceil(s.secondsLeft))));
        if (GameObject* skip = m_skip.Get(); skip && skip->activeSelf() != s.canSkip) skip->SetActive(s.canSkip);
    }

    void Close() override {
        // Stops Tick and skip presses at once. The two raw pointers are cleared as well, because
        // they point at components inside the root destroyed below.
        m_open = false;
        m_ring = nullptr;
        m_count = nullptr;
        DestroyRoot(m_root);
    }

    // The banner has its own root, apart from m_root, so opening or closing a sponsor screen
    // leaves it in place. It has no driver, as nothing on it changes with time.
    bool OpenBanner(BannerPosition position, const std::string& text) override {
        if (!Application::current()) return false;
        DestroyRoot(m_banner);
        GameObject* root = GameObject::Create("SponsorBanner");
        GameObject::DontDestroyOnLoad(root);
        root->AddComponent<Canvas>()->sortingOrder = kBannerOrder;
        const bool top = position == BannerPosition::TopCenter;
        // Positive y points up, so -6 at the top and 6 at the bottom both move the strip inwards
        // from the screen edge.
        GameObject* strip = Element("Strip", root, {640, 60}, {0, top ? -6.0f : 6.0f},
                                    top ? AnchorPreset::TopCenter : AnchorPreset::BottomCenter);
        auto* image = strip->AddComponent<Image>();
        image->SetSprite(SpriteFactory::RoundedPanel(640, 60, 10, kPanel));
        image->raycastTarget = false;  // the game's controls stay usable around it
        Label("Text", strip, "Sponsored: " + text, 22, {620, 56}, {});
        m_banner = root->GetRef();
        return true;
    }

    void CloseBanner() override { DestroyRoot(m_banner); }

    void Tick() {
        // Unscaled time keeps the countdown independent of the game's time scale.
        if (m_open) m_ads.Update(Time::unscaledDeltaTime());
    }

private:
    SponsorAds& m_ads;
    bool m_open = false;
    Ref<GameObject> m_root, m_skip, m_banner;
    Image* m_ring = nullptr;  // live while m_root is
    Text* m_count = nullptr;
};

void SponsorDriver::Update() {
    // The locked pointer holds the screen for the whole tick, even if the last other owner lets go
    // of it during the call.
    if (auto s = screen.lock()) s->Tick();
}

// ---- picture list ------------------------------------------------------------------------

class PictureList final : public IImageListPresenter, public std::enable_shared_from_this<PictureList> {
public:
    explicit PictureList(FolderImagePicker& picker) : m_picker(picker) {}

    bool Open(const std::vector<std::filesystem::path>& files) override {
        if (!Application::current()) return false;
        // Keeps the picker's order, because a row sends back an index that Choose looks up in the
        // picker's own list.
        m_files = files;
        m_page = 0;
        Build();
        return true;
    }

    void Close() override { DestroyRoot(m_root); }

private:
    static constexpr int kRows = 8;

    // Makes the whole overlay anew for the current page, so no row or handler of the previous page
    // is carried over. Open and Turn set m_page first.
    void Build() {
        DestroyRoot(m_root);
        GameObject* root = OverlayRoot("PicturePicker", kPickerOrder);
        GameObject* panel = Element("Panel", root, {780, 620});
        panel->AddComponent<Image>()->SetSprite(SpriteFactory::RoundedPanel(780, 620, 24, kPanel));
        Label("Title", panel, "Choose a picture with a QR code", 28, {740, 44}, {0, 270}, Color::white(),
              FontStyle::Bold);
        Label("Folder", panel, m_picker.folder().string(), 18, {740, 30}, {0, 236}, Color::FromRGBA8(170, 180, 200));
        // With 20 files and m_page 2, first is 16 and the loop stops after four rows, for files 16
        // to 19.
        const int first = m_page * kRows;
        for (int row = 0; row < kRows && first + row < static_cast<int>(m_files.size()); ++row) {
            const std::string name = "PictureRow" + std::to_string(row);
            // Rows are 46 high and 54 apart. The eighth is centred at 185 - 7 * 54 = -193 and ends
            // at -216, above the footer buttons, which start at -245.
            Button* b = MakeButton(name.c_str(), panel, m_files[first + row].filename().string(), {700, 46},
                                   {0, 185.0f - row * 54.0f});
            // The index counts through the whole list, while row names restart on each page:
            // PictureRow3 on the second page sends 11.
            b->onClick.Add([weak = weak_from_this(), index = static_cast<std::size_t>(first + row)] {
                if (auto self = weak.lock()) self->m_picker.Choose(index);
            });
        }
        // Rounds up: 16 files make 2 pages, 17 make 3.
        const int pages = std::max(1, (static_cast<int>(m_files.size()) + kRows - 1) / kRows);
        Label("Page", panel, std::to_string(m_page + 1) + " / " + std::to_string(pages), 22, {160, 40}, {0, -270});
        // Previous and Next exist only where there is a page to go to; Turn relies on this and
        // checks no bounds.
        if (m_page > 0)
            MakeButton("PicturePrev", panel, "Previous", {150, 50}, {-300, -270})
                ->onClick.Add([weak = weak_from_this()] {
                    if (auto self = weak.lock()) self->Turn(-1);
                });
        if (m_page + 1 < pages)
            MakeButton("PictureNext", panel, "Next", {150, 50}, {-140, -270})->onClick.Add([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->Turn(1);
            });
        MakeButton("PictureCancel", panel, "Cancel", {180, 50}, {270, -270})->onClick.Add([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->m_picker.Cancel();
        });
        m_root = root->GetRef();
    }

    void Turn(int by) {
        m_page += by;
        Build();
    }

    FolderImagePicker& m_picker;
    std::vector<std::filesystem::path> m_files;
    int m_page = 0;
    Ref<GameObject> m_root;
};

}  // namespace

// Shared ownership is required: without it weak_from_this would be empty, and the driver and the
// skip button would do nothing.
std::shared_ptr<IAdPresenter> CreateSponsorScreen(SponsorAds& ads) { return std::make_shared<SponsorScreen>(ads); }

std::shared_ptr<IImageListPresenter> CreatePictureList(FolderImagePicker& picker) {
    return std::make_shared<PictureList>(picker);
}

}  // namespace Engine::Platform
