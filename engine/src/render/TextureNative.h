// The renderer's copy of a Texture. The SDL device fills it; the Texture frees it through
// the device's hook when it goes away first.
#pragma once

#include <cstdint>

#include "Engine/Sprite.h"

struct SDL_Texture;

namespace Engine {

struct Texture::Native {
    SDL_Texture* handle = nullptr;
    std::uint32_t device = 0;     // the device generation that made handle
    std::uint32_t version = 0;    // the texture version uploaded
};

namespace detail {
struct TextureDeviceHooks {
    std::uint32_t liveDevice = 0;                         // 0: no device
    void (*destroy)(Texture::Native&) = nullptr;
};
TextureDeviceHooks& TextureHooks();
}  // namespace detail

}  // namespace Engine
