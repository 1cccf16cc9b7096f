// The renderer's copy of a Texture. The SDL device fills it; the Texture frees it through
// the device's hook when it goes away first.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Sprite.h"

struct SDL_Texture;

namespace Engine {

struct Texture::Native {
    SDL_Texture* handle = nullptr;
    std::uint32_t device = 0;   // the device generation that made handle
    std::uint32_t version = 0;  // the texture version uploaded
    bool opaque = false;        // every pixel fully opaque: drawn without blending when untinted

    // Software rendering only: copies already scaled and tinted for quads drawn the same way
    // frame after frame, which SDL's software renderer then copies pixel for pixel (its fast path).
    struct Variant {
        int sx = 0, sy = 0, sw = 0, sh = 0;  // source texels (flips baked in by sign)
        int dw = 0, dh = 0;                  // drawn size in pixels
        std::uint32_t rgba = 0;              // tint baked in
        SDL_Texture* handle = nullptr;
        bool opaque = false;
        std::uint32_t lastFrame = 0;
        bool operator==(const Variant& o) const {
            return sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh && dw == o.dw && dh == o.dh && rgba == o.rgba;
        }
    };
    std::vector<Variant> variants;
    std::uint32_t purgedFrame = 0;  // when idle variants were last dropped
    // Quads asked for in recent frames but not made yet (9-sliced panels ask for nine, and a
    // sheet may back several panels: a ring shorter than one frame's asks never fills).
    static constexpr int CANDIDATES = 32;
    Variant candidates[CANDIDATES];  // lastFrame: when it was last asked for
    int nextCandidate = 0;
};

namespace detail {
struct TextureDeviceHooks {
    std::uint32_t liveDevice = 0;  // 0: no device
    void (*destroy)(Texture::Native&) = nullptr;
};
TextureDeviceHooks& TextureHooks();
}  // namespace detail

}  // namespace Engine
