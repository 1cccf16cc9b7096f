/*
 * Weighs the client's current frame against the newest id from AddFrameId and answers 0 to wait or
 * a number of frames; the buffering state and the pause counter carry over between calls, so
 * GetFrameSpeed expects one call per step.
 */
#include "network/lockstep/FSPFrameController.h"

namespace Tarn::Network::FSPLite::Client {

void FSPFrameController::Start(const FSPParam& param) { SetParam(param); }

void FSPFrameController::SetParam(const FSPParam& param) {
    m_ClientFrameRateMultiple = param.clientframeratemultiple();
    m_BuffSize = param.framebuffersize();
    m_EnableSpeedUp = param.enablespeedup();
    m_DefaultSpeed = param.defaultspeed();
    m_EnableAutoBuff = param.enableautobuffer();
}

std::int32_t FSPFrameController::GetFrameSpeed(std::int32_t curFrameId) {
    const std::int32_t newest = m_NewestFrameId;
    if (m_IsInBuffing) {
        // The pause ends once the reserve is back; frames run again from the next step.
        if (newest - curFrameId - m_BuffSize > 0) m_IsInBuffing = false;
        return 0;
    }
    if (curFrameId == newest) {
        m_IsInBuffing = true;
        m_AutoBuffCnt = m_AutoBuffInterval;
        return 0;
    }

    std::int32_t speed = m_DefaultSpeed;
    // Frames left beyond the reserve after a normal step: newest 110, current 100, speed 1 and
    // buffer 0 give 9, which speeds up to 2.
    const std::int32_t d = newest - curFrameId - m_DefaultSpeed - m_BuffSize;
    if (d < m_ClientFrameRateMultiple) {
        if (m_EnableAutoBuff) {
            --m_AutoBuffCnt;
            if (m_AutoBuffCnt <= 0) {
                m_AutoBuffCnt = m_AutoBuffInterval;
                // With a multiple of 2, d = 1 only restarts the count; 0 or less pauses.
                if (d < m_ClientFrameRateMultiple - 1) speed = 0;
            }
        }
    } else if (m_EnableSpeedUp) {
        speed = d > FASTEST_DISTANCE ? FASTEST_SPEED : FAST_SPEED;
    }
    m_IsInSpeedUp = speed > m_DefaultSpeed;
    return speed;
}

}  // namespace Tarn::Network::FSPLite::Client
