// ImagePicker: where a "photographed" picture comes from (a QR code to read). A phone opens
// its camera or gallery; the desktop picker offers the picture files of a folder (settings
// "photoFolder", default <data dir>/photos) in an in-engine list, or takes one file named by
// the setting "photoFile" (or --photo FILE) directly. The picture arrives encoded, as a
// camera delivers it, on the main thread; no picture (cancelled, unreadable) arrives as
// nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Engine::Platform {

using PickedImage = std::optional<std::vector<std::uint8_t>>;  // the encoded file, or nothing
using ImagePicked = std::function<void(PickedImage)>;

class IImagePicker {
public:
    virtual ~IImagePicker() = default;
    virtual void Pick(ImagePicked done) = 0;
};

IImagePicker& ImagePicker();
void SetImagePicker(std::unique_ptr<IImagePicker> picker);  // nullptr restores the default

// ---- the desktop picker ------------------------------------------------------------------

// Shows the choice; the presenter calls Choose(index) or Cancel() on the picker.
class IImageListPresenter {
public:
    virtual ~IImageListPresenter() = default;
    virtual bool Open(const std::vector<std::filesystem::path>& files) = 0;  // false: cannot show
    virtual void Close() = 0;
};

class FolderImagePicker final : public IImagePicker {
public:
    FolderImagePicker();  // folder and file from the settings

    void Pick(ImagePicked done) override;
    void Choose(std::size_t index);  // from the presenter
    void Cancel();

    void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    void SetFile(std::filesystem::path file) { m_file = std::move(file); }  // empty: offer the folder
    void SetPresenter(std::shared_ptr<IImageListPresenter> presenter) { m_presenter = std::move(presenter); }
    const std::filesystem::path& folder() const { return m_folder; }
    const std::vector<std::filesystem::path>& offered() const { return m_offered; }
    bool picking() const { return static_cast<bool>(m_done); }

    // Picture files (png, jpg, jpeg, bmp, gif, tga, webp) directly in folder, by name.
    static std::vector<std::filesystem::path> ListImages(const std::filesystem::path& folder);

private:
    void Deliver(PickedImage image);

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    std::shared_ptr<IImageListPresenter> m_presenter;
    std::vector<std::filesystem::path> m_offered;
    ImagePicked m_done;
};

// Reads a whole file; nothing (and a log line) when it cannot.
PickedImage ReadWholeFile(const std::filesystem::path& file);

}  // namespace Engine::Platform
