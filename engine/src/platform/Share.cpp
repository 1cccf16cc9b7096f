/*
 * Shares on the desktop by saving to disk: each request gets its own folder under "shares" in the
 * data directory, with the text, an optional PNG and an optional subject. Share does the writing
 * before it returns and logs the outcome; only the callback waits, posted to the main thread. The
 * text also goes to the clipboard service.
 */
#include <system_error>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "Engine/Platform/Clipboard.h"
#include "platform/Desktop.h"
#include "platform/Util.h"

namespace fs = std::filesystem;

namespace Engine::Platform {
namespace {

// The caller names the picture; only a bare file name is taken, so no name can write
// outside the share's own folder.
fs::path PictureName(const std::string& requested) {
    fs::path name = fs::path(requested).filename();
    const std::string text = name.string();
    // A slash anywhere rejects the whole name, so "a/b.png" becomes "ShareFile.png", not "b.png".
    if (text.empty() || text == "." || text == ".." || requested.find('/') != std::string::npos) name = "ShareFile.png";
    // Appends rather than replaces: "photo.jpg" becomes "photo.jpg.png", matching the PNG data
    // written.
    if (name.extension() != ".png") name += ".png";
    return name;
}

class DesktopShare final : public IShareService {
public:
    void Share(ShareRequest request, ShareDone done) override {
        ShareResult result = Write(request);
        if (result.success)
            Log::Info("Share: saved to " + result.location.string() +
                      (request.text.empty() ? "" : "; text copied to the clipboard"));
        else Log::Error("Share: failed: " + result.error);
        // The result is moved into the task, since the local one is gone by the time it runs.
        if (done) MainThread::Post([done = std::move(done), result = std::move(result)] { done(result); });
    }

private:
    static ShareResult Write(const ShareRequest& request) {
        ShareResult result;
        const fs::path root = Paths::DataDir() / "shares";
        fs::path folder = root / detail::FileTimestamp();
        std::error_code ec;
        // A taken name gets "-2", then "-3" and so on, so an earlier share is not overwritten. If
        // exists fails it returns false, which ends the loop and leaves create_directories to
        // report the problem.
        for (int n = 2; fs::exists(folder, ec); ++n)
            folder = root / (detail::FileTimestamp() + "-" + std::to_string(n));
        fs::create_directories(folder, ec);
        if (ec) {
            result.error = "cannot create " + folder.string() + ": " + ec.message();
            return result;
        }
        if (request.image) {
            std::string error;
            if (!SavePng(*request.image, folder / PictureName(request.fileName), &error)) {
                result.error = "cannot save the picture: " + error;
                return result;
            }
        }
        // Written even when the text is empty; an empty error string means success.
        if (std::string error = detail::WriteFileAtomically(folder / "text.txt", request.text); !error.empty()) {
            result.error = error;
            return result;
        }
        // A subject equal to the text would add nothing, so it gets no file.
        if (!request.subject.empty() && request.subject != request.text) {
            if (std::string error = detail::WriteFileAtomically(folder / "subject.txt", request.subject);
                !error.empty()) {
                result.error = error;
                return result;
            }
        }
        // Comes after the file writes, so a share that failed leaves the player's clipboard
        // untouched.
        if (!request.text.empty()) Clipboard().SetText(request.text);
        result.success = true;
        result.platform = "desktop";
        result.location = folder;
        return result;
    }
};

}  // namespace

std::unique_ptr<IShareService> CreateDesktopShare() { return std::make_unique<DesktopShare>(); }

}  // namespace Engine::Platform
