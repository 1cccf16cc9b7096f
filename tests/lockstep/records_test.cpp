// Lockstep records on the wire: the bytes every peer must agree on, defaults and copies.
#include <gtest/gtest.h>

#include "LockstepTestUtil.h"
#include "network/PBSerializer.h"
#include "network/lockstep/FSPDef.h"
#include "network/lockstep/FSPRecords.h"

namespace {

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using LockstepTest::Hex;

// Passing 0 as field3 leaves that field unset instead of storing a zero, because SetVKey clears
// it; the byte cases below rely on this.
FSPVKey Key(std::int32_t vkey, std::int32_t arg, std::uint32_t field3) {
    FSPVKey key;
    SetVKey(key, vkey, arg, field3);
    return key;
}

// An id of 0 never reaches the wire: the GAME_BEGIN case below holds only the key inside its
// frame, while id 5 is written as 08 05. Keys are copied in the order given, and that order counts
// in comparisons.
FSPFrame Frame(std::int32_t id, std::initializer_list<FSPVKey> keys) {
    FSPFrame frame;
    SetFrameId(frame, id);
    for (const FSPVKey& key : keys) *frame.add_vkeys() = key;
    return frame;
}

TEST(LockstepRecords, ExactBytesOfTheWireExamples) {
    FSPDataC2S auth;
    auth.set_sid(1);
    *auth.add_vkeys() = Key(FSPVKeyBase::AUTH, 0, 0);

    // Expected bytes, from the outside in: 0A 06 is a frame of six bytes, 12 04 a key of four, 08
    // 64 the command 100, and 10 00 its argument. The argument is a repeated element, so a zero is
    // still written, unlike a zero frame id.
    FSPDataS2C gameBegin;
    *gameBegin.add_frames() = Frame(0, {Key(FSPVKeyBase::GAME_BEGIN, 0, 0)});

    // Protobuf sign-extends a negative int32 to 64 bits before encoding it, so -1 takes nine FF
    // bytes and a final 01.
    FSPVKey minusOne = Key(11, -1, 0);

    FSPFrame empty = Frame(5, {});

    // Set to zero explicitly (as a careless caller would): still not written.
    FSPVKey explicitZero;
    explicitZero.set_vkey(11);
    explicitZero.add_args(0);
    // The field tracks presence, so plain protobuf would add 18 00 here; the expected bytes end
    // after the argument.
    explicitZero.set_playeridorclientframeid(0);

    struct Case {
        const char* name;
        // A reference to the base class lets one table hold different record types; the records
        // above must outlive it.
        const google::protobuf::Message& record;
        const char* hex;
    } cases[] = {
        {"AUTH of session 1 at client frame 0", auth, "08 01 12 04 08 6C 10 00"},
        {"GAME_BEGIN outside a round", gameBegin, "0A 06 12 04 08 64 10 00"},
        {"argument -1 as a 10-byte varint", minusOne, "08 0B 10 FF FF FF FF FF FF FF FF FF 01"},
        {"empty numbered frame", empty, "08 05"},
        {"explicit zero field 3", explicitZero, "08 0B 10 00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(PBSerializer::NSerialize(c.record)), c.hex) << c.name;
    }
}

TEST(LockstepRecords, ArgumentsAreUnpackedAndDecodeInOrder) {
    FSPVKey key;
    key.set_vkey(12);
    key.add_args(0);
    key.add_args(300);
    const Bytes bytes = PBSerializer::NSerialize(key);
    // Each argument carries its own tag 10. Packed encoding would give 12 03 00 AC 02 instead. 300
    // is split into seven-bit groups, low group first: 2C with the continuation bit is AC, then
    // 02.
    EXPECT_EQ(Hex(bytes), "08 0C 10 00 10 AC 02");
    const auto back = PBSerializer::NDeserialize<FSPVKey>(bytes);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->args_size(), 2);
    EXPECT_EQ(back->args(0), 0);
    EXPECT_EQ(back->args(1), 300);
}

TEST(LockstepRecords, ParamDefaultsSurviveDecodingAndCloning) {
    const FSPParam fresh;
    EXPECT_EQ(fresh.serverframeinterval(), 66);
    EXPECT_EQ(fresh.servertimeout(), 15000);
    EXPECT_EQ(fresh.clientframeratemultiple(), 2);
    EXPECT_TRUE(fresh.enablespeedup());
    EXPECT_EQ(fresh.defaultspeed(), 1);
    EXPECT_EQ(fresh.framebuffersize(), 0);
    EXPECT_TRUE(fresh.enableautobuffer());
    EXPECT_EQ(fresh.maxframeid(), 1800);
    EXPECT_FALSE(fresh.uselocal());
    EXPECT_EQ(fresh.authid(), 0);

    // Data without field 7 decodes to enableSpeedUp true.
    const std::vector<std::uint8_t> portOnly = {0x10, 0x05};
    const auto decoded = PBSerializer::NDeserialize<FSPParam>(portOnly);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->enablespeedup());
    EXPECT_EQ(decoded->port(), 5);

    // Zero and false do not survive Clone: the copy reads 15000, 1800 and true again, as if the
    // fields had never been set. Non-zero values such as -77 are kept.
    FSPParam zeroed;
    zeroed.set_servertimeout(0);
    zeroed.set_maxframeid(0);
    zeroed.set_enablespeedup(false);
    zeroed.set_host("127.0.0.1");
    zeroed.set_authid(-77);
    const FSPParam copy = Clone(zeroed);
    EXPECT_EQ(copy.servertimeout(), 15000);
    EXPECT_EQ(copy.maxframeid(), 1800);
    EXPECT_TRUE(copy.enablespeedup());
    EXPECT_EQ(copy.host(), "127.0.0.1");
    EXPECT_EQ(copy.authid(), -77);

    FSPGameStartParam start;  // its fspParam reads as a new FSPParam
    EXPECT_EQ(start.fspparam().servertimeout(), 15000);
}

TEST(LockstepRecords, FrameOperationsAndTexts) {
    const FSPFrame ab = Frame(3, {Key(11, 5000, 2), Key(FSPVKeyBase::GAME_END, 0, 0)});
    const FSPFrame ab2 = Frame(3, {Key(11, 5000, 2), Key(FSPVKeyBase::GAME_END, 0, 0)});
    // Same keys as ab in the other order, which is enough to make the frames unequal.
    const FSPFrame ba = Frame(3, {Key(FSPVKeyBase::GAME_END, 0, 0), Key(11, 5000, 2)});

    EXPECT_EQ(ToString(Key(11, 5000, 2)), "{vkey:11,arg:5000,playerIdOrClientFrameId:2}");
    EXPECT_EQ(ToString(ab),
              "{frameId:3, vkeys:[{vkey:11,arg:5000,playerIdOrClientFrameId:2},"
              "{vkey:107,arg:0,playerIdOrClientFrameId:0}]}");
    EXPECT_TRUE(IsEmpty(Frame(4, {})));
    EXPECT_FALSE(IsEmpty(ab));
    EXPECT_TRUE(ContainsVKey(ab, FSPVKeyBase::GAME_END));
    EXPECT_FALSE(ContainsVKey(ab, FSPVKeyBase::GAME_BEGIN));
    EXPECT_TRUE(IsEquals(ab, &ab2));
    EXPECT_FALSE(IsEquals(ab, &ba));
    EXPECT_FALSE(IsEquals(ab, nullptr));

    FSPPlayerData player;
    player.set_id(3);
    player.set_name("Ann");
    player.set_userid(123456);
    player.set_sid(3);
    player.set_isready(true);
    EXPECT_EQ(ToString(player), "[FSPPlayerData] id:3, name:Ann, userId:123456, sid:3, isReady:True");
}

TEST(LockstepRecords, RewritingACommandKeepsOneArgument) {
    FSPVKey key;
    SetVKey(key, 11, 7, 9);
    // Reusing a filled key must replace the argument, not append a second one, and must clear the
    // earlier 9 from field 3.
    SetVKey(key, 12, -3, 0);
    EXPECT_EQ(key.args_size(), 1);
    EXPECT_EQ(FirstArg(key), -3);
    EXPECT_FALSE(key.has_playeridorclientframeid());
    // A key without arguments reads as 0, so FirstArg cannot tell it from a key whose argument is
    // 0.
    EXPECT_EQ(FirstArg(FSPVKey()), 0);
}

}  // namespace
