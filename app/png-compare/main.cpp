// png-compare A B [--tolerance T] [--diff OUT]
// Exit 0: the pictures agree (every channel of every pixel within T, default 0).
// Exit 1: they differ (the count of differing pixels is printed; OUT shows them in red).
// Exit 2: a bad argument or a picture that cannot be read or written.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "Engine/Platform/Bitmap.h"

namespace {

// Returns the exit status for bad arguments, so main can report and leave in one statement.
int Usage(const char* problem) {
    std::fprintf(stderr, "png-compare: %s\nUsage: png-compare A.png B.png [--tolerance 0..255] [--diff OUT.png]\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string files[2], diffPath;
    int fileCount = 0, tolerance = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "Usage: png-compare A.png B.png [--tolerance 0..255] [--diff OUT.png]\n"
                "Exit 0 when every channel of every pixel is within the tolerance, 1 when not, 2 on errors.\n");
            return 0;
        }
        if (arg == "--tolerance" || arg == "--diff") {
            // The temporary string lives until the whole return expression is done, so its c_str()
            // stays valid inside Usage.
            if (i + 1 >= argc) return Usage(("option " + std::string(arg) + " needs a value").c_str());
            // Takes the next argument whatever it looks like, even one that starts with "--".
            const std::string_view value = argv[++i];
            if (arg == "--diff") {
                diffPath = value;
                continue;
            }
            // The whole value has to be digits: "12x" stops short of the end, and from_chars
            // accepts no leading '+'. A number too large for int is reported in ec.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tolerance);
            if (ec != std::errc{} || end != value.data() + value.size() || tolerance < 0 || tolerance > 255)
                return Usage("the tolerance is a whole number from 0 to 255");
            continue;
        }
        // Only a double dash marks an option here; another argument with a single dash counts as a
        // file name.
        if (arg.starts_with("--")) return Usage(("unknown option '" + std::string(arg) + "'").c_str());
        // Checked before the store below, which would otherwise write past the two entries.
        if (fileCount == 2) return Usage("expected two pictures");
        files[fileCount++] = arg;
    }
    if (fileCount != 2) return Usage("expected two pictures");

    std::optional<Engine::Bitmap> pictures[2];
    for (int k = 0; k < 2; ++k) {
        std::string error;
        pictures[k] = Engine::LoadBitmap(files[k], &error);
        if (!pictures[k]) {
            std::fprintf(stderr, "png-compare: cannot read %s: %s\n", files[k].c_str(), error.c_str());
            return 2;
        }
    }
    const Engine::BitmapDiff diff = Engine::CompareBitmaps(*pictures[0], *pictures[1], tolerance);
    // Sizes come first: pictures of different size end here with 1, and no diff picture is written
    // even if one was asked for.
    if (!diff.sameSize) {
        std::printf("different sizes: %dx%d and %dx%d\n", pictures[0]->width, pictures[0]->height, pictures[1]->width,
                    pictures[1]->height);
        return 1;
    }
    // Written before the verdict, so OUT is also produced for pictures that agree, and a failed
    // write gives 2 whatever the comparison found.
    if (!diffPath.empty()) {
        std::string error;
        if (!Engine::SavePng(diff.picture, diffPath, &error)) {
            std::fprintf(stderr, "png-compare: cannot write %s: %s\n", diffPath.c_str(), error.c_str());
            return 2;
        }
    }
    // The cast comes first so that the product is computed as long, not as int.
    const long total = static_cast<long>(pictures[0]->width) * pictures[0]->height;
    if (diff.equal()) {
        // The largest difference can be above 0 here: with tolerance 3, a channel that is off by 2
        // still counts as equal.
        std::printf("equal: %ld pixels, largest channel difference %d (tolerance %d)\n", total, diff.largest,
                    tolerance);
        return 0;
    }
    std::printf("differ: %ld of %ld pixels beyond tolerance %d, largest channel difference %d\n", diff.differing, total,
                tolerance, diff.largest);
    return 1;
}
