// The SDL_Renderer behind the Device interface: batches triangles per texture into
// SDL_RenderGeometry calls and uploads textures on first use.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "Engine/Platform/Bitmap.h"
#include "render/Painter.h"

namespace Engine::detail {

class SdlDevice final : public Device {
public:
    explicit SdlDevice(SDL_Renderer* renderer);
    ~SdlDevice() override;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void Clear(const IntRect& area, Color color) override;
    void SetClip(const IntRect* clip) override;
    void DrawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void Flush() override;

    void BeginFrame();             // reads the output size, resets the clip
    bool ReadPixels(Bitmap& out);  // what is drawn so far
    std::uint64_t drawCalls() const { return m_drawCalls; }

    void SetSoftware(bool software) { m_software = software; }
    void FlushIfUsing(SDL_Texture* texture);  // before the texture is destroyed

private:
    SDL_Texture* Resolve(Texture* texture, bool& opaque);
    // Software renderer: draws an axis-aligned tinted or scaled quad through a ready-made copy.
    bool DrawThroughVariant(Texture* texture, const Vertex* v);
    void CopyQuad(SDL_Texture* native, bool opaque, const Vertex* corners, int textureWidth, int textureHeight);
    void Append(SDL_Texture* native, bool opaque, const Vertex* vertices, int vertexCount, const int* indices,
                int indexCount);
    SDL_Renderer* m_renderer;
    std::uint32_t m_generation;
    int m_width = 0, m_height = 0;
    SDL_Texture* m_batchTexture = nullptr;
    bool m_batchOpaque = false;  // the batch may skip blending (software rendering is much faster)
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::uint64_t m_drawCalls = 0;
    bool m_software = false;
    bool m_warnedLargeTriangles = false;
    std::uint32_t m_frame = 1;
    std::size_t m_variantPixelsThisFrame = 0;
    std::vector<std::uint8_t> m_variantPixels;  // reused while making copies
};

}  // namespace Engine::detail
