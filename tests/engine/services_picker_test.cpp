// The desktop picture picker: the folder's pictures, a chosen one, cancelling, a named file.
#include <gtest/gtest.h>

#include "Engine/Platform/ImagePicker.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// Drives the folder picker without a screen: the fake list records which files it was shown and
// how often it was closed, and can refuse to open. A pick passes from Pick to the list and on to
// Choose or Cancel, and the answer then waits in the main-thread queue, so the tests drain before
// they look at it. An unset result means the callback never ran, while a set but empty image means
// that no picture was delivered.
struct FakeList : IImageListPresenter {
    bool refuse = false;
    std::vector<std::filesystem::path> shown;
    int closed = 0;
    bool Open(const std::vector<std::filesystem::path>& files) override {
        shown = files;
        return !refuse;
    }
    void Close() override { ++closed; }
};

class PickerTest : public VermioTest::DataDirTest {
public:  // the case tables' lambdas reach in
    void SetUp() override {
        DataDirTest::SetUp();
        m_picker.emplace();  // after the data directory moved: it reads its default folder there
        m_picker->SetFolder(m_photos.path());
        // Without a named file Pick goes through the list, which most of these tests need.
        m_picker->SetFile({});
        m_picker->SetPresenter(m_list);
        // Each file holds its own name, so the delivered bytes tell which picture was read.
        for (const char* name : {"b.PNG", "a.jpg", "notes.txt", "c.jpeg"}) VermioTest::WriteFile(m_photos / name, name);
        // A folder with a picture's extension must not be offered, which is why three files are
        // expected and not four.
        std::filesystem::create_directories(m_photos / "folder.png");
    }
    std::string Text(const PickedImage& image) { return {image->begin(), image->end()}; }

    VermioTest::TempDir m_photos;
    std::shared_ptr<FakeList> m_list = std::make_shared<FakeList>();
    std::optional<FolderImagePicker> m_picker;
};

TEST_F(PickerTest, OffersThePicturesOfTheFolderByName) {
    const auto files = FolderImagePicker::ListImages(m_photos.path());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "a.jpg");
    EXPECT_EQ(files[1].filename(), "b.PNG");
    EXPECT_EQ(files[2].filename(), "c.jpeg");
    EXPECT_TRUE(FolderImagePicker::ListImages(m_photos / "absent").empty());
}

TEST_F(PickerTest, TheChosenPictureArrivesEncodedOnTheNextFrame) {
    std::optional<PickedImage> got;
    m_picker->Pick([&](PickedImage image) { got = std::move(image); });
    EXPECT_EQ(m_list->shown.size(), 3u);
    EXPECT_TRUE(m_picker->picking());
    // Indexes follow the sorted list, where a.jpg is 0 and b.PNG is 1.
    m_picker->Choose(1);
    EXPECT_EQ(m_list->closed, 1);
    EXPECT_FALSE(got);
    MainThread::Drain();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(Text(*got), "b.PNG");
}

TEST_F(PickerTest, CancellingOrNothingToOfferDeliversNothing) {
    struct Case {
        const char* name;
        std::function<void(PickerTest&)> before, after;  // around Pick
    };
    const auto nothing = [](PickerTest&) {};
    const Case cases[] = {
        {"cancelled", nothing, [](PickerTest& t) { t.m_picker->Cancel(); }},
        {"index outside the list", nothing, [](PickerTest& t) { t.m_picker->Choose(7); }},
        {"empty folder", [](PickerTest& t) { t.m_picker->SetFolder(t.m_photos / "empty"); }, nothing},
        {"no screen", [](PickerTest& t) { t.m_list->refuse = true; }, nothing},
        {"replaced by a second pick", nothing,
         [](PickerTest& t) {
             // This pick has no callback, so the result checked below belongs to the first one,
             // which must be answered with an empty image when it is replaced. The Cancel after it
             // ends the second pick, or picking() would still be true.
             t.m_picker->Pick({});
             t.m_picker->Cancel();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one picker and one list, so what an earlier row changed is put back
        // first.
        m_picker->SetFolder(m_photos.path());
        m_list->refuse = false;
        c.before(*this);
        std::optional<PickedImage> got;
        m_picker->Pick([&](PickedImage image) { got = std::move(image); });
        c.after(*this);
        MainThread::Drain();
        ASSERT_TRUE(got);
        EXPECT_FALSE(*got);
        EXPECT_FALSE(m_picker->picking());
    }
}

TEST_F(PickerTest, ANamedFileIsDeliveredWithoutAList) {
    m_picker->SetFile(m_photos / "a.jpg");
    std::optional<PickedImage> got;
    m_picker->Pick([&](PickedImage image) { got = std::move(image); });
    EXPECT_TRUE(m_list->shown.empty());
    MainThread::Drain();
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(Text(*got), "a.jpg");
    m_picker->SetFile(m_photos / "missing.png");
    // Otherwise the picture from the first pick could pass for an answer to the second.
    got.reset();
    m_picker->Pick([&](PickedImage image) { got = std::move(image); });
    MainThread::Drain();
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
}

}  // namespace
