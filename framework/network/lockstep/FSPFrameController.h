// FSPFrameController: how many client frames a lockstep client runs in one step.
// It pauses to rebuild a reserve when the client has caught up with the newest server frame,
// inserts a short pause every m_AutoBuffInterval steps while frames run short, and runs 2
// (or 8, far behind) frames per step while they pile up.
#pragma once

#include <cstdint>

#include "proto/fsp.pb.h"

namespace Tarn::Network::FSPLite::Client {

class FSPFrameController {
public:
    static constexpr std::int32_t FAST_SPEED = 2;     // frames per step while catching up
    static constexpr std::int32_t FASTEST_SPEED = 8;  // ... when more than 100 frames behind
    static constexpr std::int32_t FASTEST_DISTANCE = 100;

    void Start(const FSPParam& param);     // copies the speed settings of param
    void SetParam(const FSPParam& param);  // the same
    void Close() {}

    bool IsInBuffing() const { return m_IsInBuffing; }
    bool IsInSpeedUp() const { return m_IsInSpeedUp; }
    std::int32_t NewestFrameId() const { return m_NewestFrameId; }
    std::int32_t FrameBufferSize() const { return m_BuffSize; }
    void SetFrameBufferSize(std::int32_t size) { m_BuffSize = size; }

    void AddFrameId(std::int32_t frameId) { m_NewestFrameId = frameId; }
    std::int32_t GetFrameSpeed(std::int32_t curFrameId);  // frames to run in this step

private:
    std::int32_t m_NewestFrameId = 0;
    std::int32_t m_BuffSize = 0;
    bool m_IsInBuffing = false;
    std::int32_t m_ClientFrameRateMultiple = 2;
    bool m_EnableSpeedUp = true;
    std::int32_t m_DefaultSpeed = 1;
    bool m_IsInSpeedUp = false;
    bool m_EnableAutoBuff = true;
    std::int32_t m_AutoBuffCnt = 0;
    std::int32_t m_AutoBuffInterval = 15;
};

}  // namespace Tarn::Network::FSPLite::Client
