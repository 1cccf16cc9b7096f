// Desktop share: the picture and the text land in a new folder, the text on the clipboard,
// and the outcome arrives on a later frame.
#include <gtest/gtest.h>

#include "Engine/Platform/Clipboard.h"
#include "Engine/Platform/Share.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

class ShareTest : public VermioTest::DataDirTest {
protected:
    // Shares, then plays the part of the next frame by draining the main thread queue. The
    // callback writes to a local through a reference, so it has to run before the return. An empty
    // result means that no outcome arrived, which callers check first.
    std::optional<ShareResult> Run(ShareRequest request) {
        std::optional<ShareResult> got;
        Share().Share(std::move(request), [&](const ShareResult& r) { got = r; });
        EXPECT_FALSE(got) << "the outcome must wait for the next frame";
        MainThread::Drain();
        return got;
    }
};

TEST_F(ShareTest, SavesPictureAndTextAndCopiesTheText) {
    ShareRequest request;
    request.text = "I killed 12 snakes in total. How many snakes can you kill?";
    request.subject = "#Vermio";
    request.image = Bitmap::Filled(32, 16, 0x336699FF);
    const auto r = Run(request);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->success) << r->error;
    EXPECT_EQ(r->platform, "desktop");
    EXPECT_EQ(r->location.parent_path(), dataDir() / "shares");
    EXPECT_EQ(VermioTest::ReadFile(r->location / "text.txt"), request.text);
    EXPECT_EQ(VermioTest::ReadFile(r->location / "subject.txt"), "#Vermio");
    // No file name was set in the request, so this is the default one.
    const auto picture = LoadBitmap(r->location / "ShareFile.png");
    ASSERT_TRUE(picture);
    // The saved picture must keep its pixels exactly.
    EXPECT_EQ(picture->rgba, request.image->rgba);
    EXPECT_EQ(Clipboard().GetText(), request.text);
}

TEST_F(ShareTest, EachShareGetsItsOwnFolder) {
    ShareRequest request;
    request.text = "one";
    const auto a = Run(request);
    request.text = "two";
    const auto b = Run(request);
    ASSERT_TRUE(a && b && a->success && b->success);
    EXPECT_NE(a->location, b->location);
    // Read after the second share, to show that it did not overwrite the first.
    EXPECT_EQ(VermioTest::ReadFile(a->location / "text.txt"), "one");
}

TEST_F(ShareTest, ThePictureNameCannotLeaveTheShareFolder) {
    // Climbing, absolute, parent, empty and extensionless names. Whatever the name, the share must
    // succeed and leave exactly one .png directly in its own folder.
    const char* names[] = {"../../escape.png", "/tmp/abs.png", "..", "", "noext"};
    for (const char* name : names) {
        ShareRequest request;
        request.fileName = name;
        request.image = Bitmap::Filled(2, 2);
        const auto r = Run(request);
        ASSERT_TRUE(r && r->success) << name;
        int pictures = 0;
        for (const auto& e : std::filesystem::directory_iterator(r->location))
            pictures += e.path().extension() == ".png";
        EXPECT_EQ(pictures, 1) << name;
    }
    // Two steps up from shares lead to the parent of the data directory, and two steps up from a
    // single share's folder lead to the data directory itself, so both places are checked.
    EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "escape.png"));
}

TEST_F(ShareTest, AFolderThatCannotBeWrittenReportsFailure) {
    // A plain file takes the folder's name, so the folder cannot be created.
    VermioTest::WriteFile(dataDir() / "shares", "a file where the folder should be");
    VermioTest::LogCapture log;
    ShareRequest request;
    request.text = "x";
    const auto r = Run(request);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->success);
    // On failure the platform stays empty and the error carries the reason.
    EXPECT_TRUE(r->platform.empty());
    EXPECT_FALSE(r->error.empty());
    EXPECT_TRUE(log.Contains("Share: failed", LogLevel::Error));
}

// Without a desktop clipboard the text must still be readable by the same process.
TEST_F(ShareTest, HeadlessClipboardKeepsTextInProcess) {
    EXPECT_TRUE(Clipboard().SetText("127.0.0.1:50123"));
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().GetText(), "127.0.0.1:50123");
}

}  // namespace
