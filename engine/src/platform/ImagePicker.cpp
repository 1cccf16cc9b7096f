/*
 * Lets the player pick a picture from a folder and hands its raw bytes to a callback. Pick keeps
 * the callback in m_done, which also marks a request as open, then reads the file fixed in the
 * settings or offers the folder's pictures through the presenter. Choose or Cancel ends an offered
 * request. Each outcome goes through Deliver, which posts the callback to the main thread and
 * clears m_done; nullopt stands for a cancel, a failed read or nothing to offer.
 */
#include "Engine/Platform/ImagePicker.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "Engine/Settings.h"

namespace fs = std::filesystem;

namespace Engine::Platform {
namespace {

constexpr std::uintmax_t kMaxPictureBytes = 64u << 20;

bool IsPictureName(const fs::path& file) {
    std::string ext = file.extension().string();
    // Lower-cased first, so "A.PNG" matches; the unsigned char parameter keeps bytes above 127
    // valid for tolower.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tga", ".webp"})
        if (ext == known) return true;
    return false;
}

}  // namespace

PickedImage ReadWholeFile(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxPictureBytes) {
        Log::Warning("ImagePicker: cannot read " + file.string() + (ec ? ": " + ec.message() : ": too large"));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit and is caught here; an empty file passes and gives
    // an empty vector, not nullopt.
    if (!in && !in.eof()) {
        Log::Warning("ImagePicker: cannot read " + file.string());
        return std::nullopt;
    }
    return bytes;
}

FolderImagePicker::FolderImagePicker() {
    const std::string folder = Settings::GetString("photoFolder");
    m_folder = folder.empty() ? Paths::DataDir() / "photos" : fs::path(folder);
    m_file = Settings::GetString("photoFile");
}

std::vector<fs::path> FolderImagePicker::ListImages(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // A missing folder sets ec, so the loop body does not run and the list is empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsPictureName(it->path())) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

void FolderImagePicker::Pick(ImagePicked done) {
    if (m_done) Cancel();  // a new request replaces one still open
    // An empty callback becomes a no-op, because an empty m_done would read as no open request.
    m_done = done ? std::move(done) : [](PickedImage) {};
    if (!m_file.empty()) {
        Deliver(ReadWholeFile(m_file));
        return;
    }
    std::error_code ec;
    fs::create_directories(m_folder, ec);  // so the player sees where pictures go
    m_offered = ListImages(m_folder);
    if (m_offered.empty()) {
        Log::Warning("ImagePicker: no pictures in " + m_folder.string());
        Deliver(std::nullopt);
        return;
    }
    if (!m_presenter || !m_presenter->Open(m_offered)) {
        Log::Warning("ImagePicker: no screen to choose a picture on");
        Deliver(std::nullopt);
    }
}

void FolderImagePicker::Choose(std::size_t index) {
    if (!m_done) return;
    if (m_presenter) m_presenter->Close();
    if (index >= m_offered.size()) {
        Deliver(std::nullopt);
        return;
    }
    Deliver(ReadWholeFile(m_offered[index]));
}

void FolderImagePicker::Cancel() {
    if (!m_done) return;
    if (m_presenter) m_presenter->Close();
    Deliver(std::nullopt);
}

void FolderImagePicker::Deliver(PickedImage image) {
    // Like a camera's answer, it arrives on a later frame, never inside Pick.
    MainThread::Post([done = std::move(m_done), image = std::move(image)]() mutable { done(std::move(image)); });
    // A moved-from std::function is in an unspecified state, so the tests of m_done rely on this
    // explicit clear.
    m_done = nullptr;
}

}  // namespace Engine::Platform
