// ui-kit-sheet PNG [WIDTH]: writes the UI kit's showcase picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/HeadlessScope.h"
#include "Engine/Platform/Bitmap.h"
#include "ui/Common/UIKit.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ui-kit-sheet PNG [WIDTH]\n");
        return 2;
    }
    // atoi gives 0 for text that does not start with a number, which the range test then refuses.
    const int width = argc == 3 ? std::atoi(argv[2]) : 1280;
    if (width < 640 || width > 8192) {
        std::fprintf(stderr, "ui-kit-sheet: WIDTH must be 640 to 8192\n");
        return 2;
    }
    // Has to exist before Showcase draws, and lasts until main returns.
    Engine::HeadlessScope scope;  // fonts and the drawing code as the game has them
    const Engine::SpriteCanvas sheet = Vermio::UI::Common::UIKit::Showcase(width);
    const auto texture = sheet.ToTexture();
    // Copies the pixels, four bytes each, so a 1280-pixel row takes 5120 bytes.
    Engine::Bitmap bitmap{
        texture->width(), texture->height(),
        std::vector<std::uint8_t>(texture->pixels(), texture->pixels() + texture->width() * texture->height() * 4)};
    std::string error;
    if (!Engine::SavePng(bitmap, argv[1], &error)) {
        std::fprintf(stderr, "ui-kit-sheet: %s\n", error.c_str());
        // A failed write gives 1, bad arguments give 2.
        return 1;
    }
    std::printf("ui-kit-sheet: wrote %s (%dx%d)\n", argv[1], bitmap.width, bitmap.height);
    return 0;
}
