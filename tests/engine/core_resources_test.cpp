// Resources: prefabs, layouts, text assets, generated sprites and clips, asynchronous loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Engine/GameObject.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Resources.h"
#include "core_support.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A temporary assets/ folder for one test; the default folder comes back afterwards.
class ResourcesTest : public ::testing::Test {
protected:
    // The scope is a member and therefore built before SetUp, so its data folder can be used here.
    // The files are written first, then the folder is made current.
    void SetUp() override {
        m_dir = scope.dataDir() / "assets";
        Write("tables/skins.txt", "skin table");
        Write("mulLan/en.json", "{\"hello\":\"Hello\"}");
        Write("ui/Home/UIHomePage.json", "{\"name\":\"UIHomePage\"}");
        Resources::SetAssetsDir(m_dir);
    }
    void TearDown() override {
        Resources::SetAssetsDir({});
        // Some generators hold references to locals of the test that registered them, so they must
        // not stay reachable for the next test.
        Resources::ClearRegistrations();
    }
    // Creates the folders first, because a file stream does not make them. The temporary stream
    // closes at the end of the statement, so a later load reads the full text.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((m_dir / rel).parent_path());
        std::ofstream(m_dir / rel) << text;
    }

    HeadlessScope scope;
    fs::path m_dir;
};

// Sprite and AudioClip belong to the drawing and audio code; these tests only need identities.
int g_pictures[4];
// Builds a shared_ptr that owns nothing: it shares the empty pointer's ownership but returns the
// address of an array element. Such pointers may be compared, never dereferenced, and i must lie
// in 0 to 3.
std::shared_ptr<Sprite> FakeSprite(int i) {
    return std::shared_ptr<Sprite>(std::shared_ptr<int>(), reinterpret_cast<Sprite*>(&g_pictures[i]));
}

}  // namespace

// The path may leave out the extension, both for .txt and for .json files. A missing asset gives
// nullopt and an error in the log.
TEST_F(ResourcesTest, TextAssetsWithOrWithoutExtension) {
    EXPECT_EQ(Resources::LoadText("tables/skins.txt"), "skin table");
    EXPECT_EQ(Resources::LoadText("tables/skins"), "skin table");
    EXPECT_EQ(Resources::LoadText("mulLan/en"), "{\"hello\":\"Hello\"}");

    EngineTest::LogCapture capture;
    EXPECT_EQ(Resources::LoadText("mulLan/xx"), std::nullopt);
    EXPECT_TRUE(capture.HasError("no text asset 'mulLan/xx'"));
}

TEST_F(ResourcesTest, PathsCannotLeaveTheAssetsFolder) {
    // Puts a real file next to the assets folder, so an empty result below comes from refusing the
    // path and not from a missing file.
    Write("../secret.txt", "outside");
    EngineTest::LogCapture capture;
    // Covers a climb with and without extension, an absolute path, a climb hidden behind a valid
    // folder, and a backslash in place of the slash that loads tables/skins elsewhere.
    for (const char* bad : {"../secret", "../secret.txt", "/etc/passwd", "tables/../../secret", "tables\\skins"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Resources::LoadText(bad), std::nullopt);
    }
    EXPECT_TRUE(capture.HasError("refused the path"));
}

TEST_F(ResourcesTest, PrefabsAndLayouts) {
    Resources::RegisterPrefab("view/food", [](GameObject* parent) { return GameObject::Create("food", parent); });
    GameObject* parent = GameObject::Create("parent");
    GameObject* food = Resources::Instantiate("view/food", parent);
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->transform()->parent(), parent->transform());

    // A layout file answers a path without a prefab once the loader is installed.
    std::string seenJson, seenPath;
    // Receives the path as asked for, the file's text and the parent, and returns the root it
    // built. The captured strings let the test check what was handed over.
    Resources::SetLayoutLoader([&](std::string_view path, const std::string& json, GameObject* p) {
        seenPath = std::string(path);
        seenJson = json;
        GameObject* root = GameObject::Create("UIHomePage", p);
        GameObject* button = GameObject::Create("StartButton", root);
        // The button is switched off on purpose, so the lookup by binding has to reach inactive
        // children as well.
        button->SetActive(false);
        button->AddComponent<FieldBinding>()->field = "btnStart";
        return root;
    });
    // No prefab was registered under this path; the layout file written in SetUp, together with
    // the loader, is enough to make it count.
    EXPECT_TRUE(Resources::HasPrefab("ui/Home/UIHomePage"));
    GameObject* page = Resources::Instantiate("ui/Home/UIHomePage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(seenPath, "ui/Home/UIHomePage");
    EXPECT_EQ(seenJson, "{\"name\":\"UIHomePage\"}");
    EXPECT_NE(Resources::Instantiate("Home/UIHomePage"), nullptr);  // the ui/ prefix is optional
    // FindBound goes by the binding's field, btnStart, not by the object's name, and returns the
    // requested component of the bound object.
    EXPECT_EQ(FindBound<Transform>(page, "btnStart"), GameObject::Find("UIHomePage")->transform()->Find("StartButton"));
    EXPECT_EQ(FindBound<Transform>(page, "missing"), nullptr);

    EngineTest::LogCapture capture;
    EXPECT_EQ(Resources::Instantiate("view/nothing"), nullptr);
    EXPECT_TRUE(capture.HasError("nothing at 'view/nothing'"));
}

TEST_F(ResourcesTest, GeneratedSpritesAreMadeOnceAndCached) {
    int calls = 0;
    // Counts its calls, so a cached answer can be told from a fresh one. Returning null means that
    // the prefix fits but there is no such picture.
    Resources::RegisterSpriteGenerator("food/", [&](std::string_view path) {
        ++calls;
        return path == "food/apple" ? FakeSprite(0) : nullptr;
    });
    Resources::RegisterSpriteGenerator("food/sea/", [&](std::string_view) { return FakeSprite(1); });
    EXPECT_EQ(Resources::LoadSprite("food/apple"), FakeSprite(0).get());
    EXPECT_EQ(Resources::LoadSprite("food/apple"), FakeSprite(0).get());
    // Two loads of the same path made one call, so the second was answered from the cache.
    EXPECT_EQ(calls, 1);
    // Both "food/" and "food/sea/" fit this path; FakeSprite(1) shows that the more specific
    // generator was asked.
    EXPECT_EQ(Resources::LoadSprite("food/sea/fish"), FakeSprite(1).get());  // the longest prefix wins

    EngineTest::LogCapture capture;
    // Here a generator exists but returns null, and the result is the same as with no generator:
    // nullptr.
    EXPECT_EQ(Resources::LoadSprite("food/pear"), nullptr);
    EXPECT_TRUE(capture.HasError("no sprite at 'food/pear'"));
    EXPECT_EQ(Resources::LoadSprite("skins/one"), nullptr);  // no generator at all
    EXPECT_EQ(Resources::TryLoadClip("sound/eat"), nullptr);
}

// One call serves all kinds of assets; the path decides which kind comes back, and only kind()
// tells the caller.
TEST_F(ResourcesTest, AsyncLoadsTellWhatThePathNamed) {
    Resources::RegisterSpriteGenerator("snake/", [](std::string_view) { return FakeSprite(2); });
    Resources::RegisterPrefab("map/defaultBg", [](GameObject* parent) { return GameObject::Create("bg", parent); });
    AsyncLoad sprite = Resources::LoadAsync("snake/Textures/tcs_fj_fuhuo");
    AsyncLoad prefab = Resources::LoadAsync("map/defaultBg");
    AsyncLoad text = Resources::LoadAsync("tables/skins");
    AsyncLoad nothing = Resources::LoadAsync("no/such");
    EXPECT_FALSE(sprite.isDone());
    // Before completion the accessor returns nullptr, so callers have to wait for isDone() before
    // using the result.
    EXPECT_EQ(sprite.sprite(), nullptr);
    scope.RunFrame();
    EXPECT_EQ(sprite.kind(), AssetKind::Sprite);
    EXPECT_EQ(sprite.sprite(), FakeSprite(2).get());
    EXPECT_EQ(prefab.kind(), AssetKind::Prefab);
    EXPECT_NE(prefab.Instantiate(), nullptr);
    // text() returns a pointer, checked here because the next line dereferences it.
    ASSERT_NE(text.text(), nullptr);
    EXPECT_EQ(*text.text(), "skin table");
    // A path that names nothing still completes, with the kind None, so code waiting for it does
    // not hang.
    EXPECT_TRUE(nothing.isDone());
    EXPECT_EQ(nothing.kind(), AssetKind::None);
}
