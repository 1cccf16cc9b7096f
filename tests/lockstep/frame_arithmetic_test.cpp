// Arithmetic on values from the network and on the server's clock: a forged frame id cannot
// overflow the client's frame numbers, and a player's silence is measured right across the
// wrap of the 32-bit millisecond clock (about 24.8 days of uptime). The build traps signed
// overflow, so the old arithmetic fails these by aborting.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "network/lockstep/FSPAuth.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPManager.h"
#include "network/lockstep/FSPPlayer.h"
#include "network/lockstep/FSPRecords.h"
#include "runtime/Debuger.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using Tarn::Network::FSPLite::Client::FSPManager;
using Tarn::Network::FSPLite::Server::FSPPlayer;
using Tarn::Network::FSPLite::Server::FSPSession;

FSPFrame Numbered(std::int32_t id) {
    FSPFrame frame;
    SetFrameId(frame, id);
    SetVKey(*frame.add_vkeys(), 11, id, 1);
    return frame;
}

TEST(FrameArithmetic, ForgedFrameIdsBeyondTheClientsRangeAreDropped) {
    FSPManager manager;
    FSPParam param;
    param.set_host("");  // no server: the frames come from the test
    param.set_sid(1);
    manager.Start(param, 1);
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    for (const std::int32_t forged : {1 << 30, max / 2 + 1, max - 1, max}) {
        manager.AddServerFrame(Numbered(forged));
        EXPECT_EQ(manager.ClientLockedFrame(), 1) << forged;  // nothing stored
    }
    // The largest id whose client frames still fit is taken; the game goes on with real ones.
    manager.AddServerFrame(Numbered(max / 2));
    EXPECT_EQ(manager.ClientLockedFrame(), max / 2 * 2 + 1);
    manager.Stop();
}

TEST(FrameArithmetic, SilenceIsMeasuredAcrossTheClockWrap) {
    std::int32_t now = 0;
    auto session = std::make_shared<FSPSession>(1, nullptr);
    const std::int32_t authId = 0x1234;
    FSPPlayer player(1, 1000, authId, session, nullptr, [&now] { return now; });
    const IPEndPoint from = IPEndPoint::Parse("127.0.0.1", 40000);
    const auto authAt = [&](std::int32_t at) {
        now = at;
        FSPDataC2S data;
        data.set_sid(1);
        SetVKey(*data.add_vkeys(), FSPVKeyBase::AUTH, AuthProof(authId, player.ChallengeFor(from)), 0);
        session->Receive(data, from);
        ASSERT_TRUE(player.HasAuth());
    };
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t heard;
        std::int64_t later;  // ms after heard; the clock shows (heard + later) modulo 2^32
        bool lost;
    };
    const std::vector<Case> cases = {
        {0, 999, false},
        {0, 1001, true},
        {max - 50, 500, false},  // the clock wrapped in between
        {max - 50, 1500, true},
        {-100, 1050, true},  // the signed clock passes zero
        {std::numeric_limits<std::int32_t>::min() + 5, 10, false},
    };
    for (const Case& c : cases) {
        authAt(c.heard);
        now = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.heard) + static_cast<std::uint32_t>(c.later));
        EXPECT_EQ(player.IsLose(), c.lost) << "heard at " << c.heard << ", " << c.later << " ms later";
    }
}

}  // namespace
