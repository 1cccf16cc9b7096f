// The wire rules every record follows, checked byte for byte through PBSerializer.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/LogCapture.h"
#include "network/PBSerializer.h"
#include "network/TarnEncoding.h"
#include "network/rpc/RPCArgs.h"
#include "proto/arena.pb.h"
#include "proto/fsp.pb.h"
#include "proto/pvp.pb.h"
#include "proto/rpc.pb.h"

using namespace Tarn::Network;
using namespace Tarn::Network::FSPLite;
using namespace Tarn::Network::RPCLite;
namespace VP = Vermio::Proto;

namespace {

// Pins the encoded form of the protobuf records to exact bytes and checks what decoding does with
// missing, repeated, unknown and broken fields. Encoding checks compare hex text made by Hex,
// where a field opens with a key: field number times eight plus wire type. Decoding checks feed
// bytes to NDeserialize, whose result tests false on failure. Two rules run through them: singular
// zeros are left out when writing, and a field absent from the input reads as the record's
// default, even where that is not zero.
std::string Hex(const Bytes& bytes) { return TarnEncoding::BytesToHex(bytes); }

}  // namespace

// The argument is 08 01 (type 1, Int) and 12 04 with the four bytes of 5, high byte first: 8
// bytes. The call is 0a 09 with the 9-byte name, then 12 08 with that argument: 11 + 10 = 21.
TEST(RecordsWire, PingCallIsTwentyOneBytes) {
    const RPCMessage ping = MakeMessage("_RPC_Ping", {std::int32_t{5}});
    ASSERT_EQ(ping.raw_args_size(), 1);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(ping.raw_args(0))), "0801120400000005");
    EXPECT_EQ(Hex(PBSerializer::NSerialize(ping)), "0a095f5250435f50696e6712080801120400000005");
}

// A negative int32 is sign-extended to 64 bits before it is written. At seven bits a byte that
// takes ten bytes: nine ff, then 01 for the top bit.
TEST(RecordsWire, NegativeIntIsATenByteVarint) {
    FSPVKey key;
    key.add_args(-1);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(key)), "10ffffffffffffffffff01");

    VP::GameParam param;
    param.set_randseed(-1);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(param)), "18ffffffffffffffffff01");
    const auto back = PBSerializer::NDeserialize<VP::GameParam>(PBSerializer::NSerialize(param));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->randseed(), -1);
}

// In the first record 08 01 is sid, 12 04 opens the key record, 08 6c is vkey 108 and 10 00 the
// zero argument. The singular zero set last leaves no bytes.
TEST(RecordsWire, LockstepExamples) {
    // Repeated scalars unpacked, zero elements written; zero singular fields left out.
    FSPDataC2S auth;
    auth.set_sid(1);
    FSPVKey* key = auth.add_vkeys();
    key->set_vkey(108);
    key->add_args(0);
    key->set_playeridorclientframeid(0);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(auth)), "08011204086c1000");

    FSPDataS2C begin;
    FSPFrame* frame = begin.add_frames();
    frame->set_frameid(0);
    FSPVKey* cmd = frame->add_vkeys();
    cmd->set_vkey(100);
    cmd->add_args(0);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(begin)), "0a06120408641000");
}

TEST(RecordsWire, FieldsGoOutInNumberOrder) {
    VP::PlayerData player;
    player.set_ai(7);
    player.set_score(6);
    player.set_name("n");
    player.set_userid(2);
    player.set_id(1);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(player)), "080110021a016e30063807");
}

TEST(RecordsWire, ZerosAreNotWrittenButPresentRecordsAre) {
    VP::PlayerData player;
    player.set_id(0);
    player.set_name("");
    player.set_teamid(0);
    // Taking the mutable pointer is what makes the nested record present; the zeros set in it are
    // then dropped, leaving key 22 and length 0.
    VP::SnakeData* snake = player.mutable_snakedata();
    snake->set_size(0);
    snake->set_m_viewscale(0.0f);
    snake->set_bodyvisible(false);
    // The nested record is present, so it is written, empty.
    EXPECT_EQ(Hex(PBSerializer::NSerialize(player)), "2200");
    EXPECT_TRUE(player.has_id()) << "the caller's record is not touched";
    EXPECT_EQ(player.snakedata().size(), 0);

    VP::GameParam param;
    param.set_mode(VP::EndlessPVE);
    // Zero is left out although the default is 300, so a reader of these bytes would see 300.
    param.set_limitedtime(0);
    EXPECT_TRUE(PBSerializer::NSerialize(param).empty());
    EXPECT_TRUE(PBSerializer::NSerialize(static_cast<const google::protobuf::Message*>(nullptr)).empty());
}

TEST(RecordsDefaults, DecodingStartsFromTheRecordsDefaults) {
    const auto snake = PBSerializer::NDeserialize<VP::SnakeData>(Bytes{});
    ASSERT_TRUE(snake);
    EXPECT_EQ(snake->size(), 32);
    EXPECT_EQ(snake->m_viewscale(), 1.0f);
    EXPECT_TRUE(snake->bodyvisible());

    const auto game = PBSerializer::NDeserialize<VP::GameParam>(Bytes{0x08, 0x05});
    ASSERT_TRUE(game);
    EXPECT_EQ(game->id(), 5);
    EXPECT_EQ(game->limitedtime(), 300);
    EXPECT_EQ(game->mapdata().id(), 0);

    // FSPParam without field 7, and cloned with zeros in fields whose defaults are not zero.
    const auto param = PBSerializer::NDeserialize<FSPParam>(Bytes{0x10, 0x7B});
    ASSERT_TRUE(param);
    EXPECT_EQ(param->port(), 123);
    EXPECT_TRUE(param->enablespeedup());
    // Zeros do not survive Clone: the three fields checked below come back as their defaults, just
    // as after encoding and decoding.
    FSPParam zeroed;
    zeroed.set_servertimeout(0);
    zeroed.set_maxframeid(0);
    zeroed.set_enableautobuffer(false);
    zeroed.set_authid(0);
    const FSPParam cloned = PBSerializer::Clone(zeroed);
    EXPECT_EQ(cloned.servertimeout(), 15000);
    EXPECT_EQ(cloned.maxframeid(), 1800);
    EXPECT_TRUE(cloned.enableautobuffer());
    EXPECT_EQ(zeroed.servertimeout(), 0) << "cloning leaves the source as it was";
}

TEST(RecordsDefaults, RepeatedFieldsAppendAndUnknownFieldsAreDropped) {
    // Two separate players fields, an args list given as single keys, and a field 15 unknown.
    const Bytes start{0x1A, 0x02, 0x08, 0x01, 0x78, 0x09, 0x1A, 0x02, 0x08, 0x02};
    // The input reads as 1a 02 08 01 (a player with id 1), 78 09 (field 15, value 9) and 1a 02 08
    // 02 (a player with id 2).
    const auto pvp = PBSerializer::NDeserialize<VP::PVPStartParam>(start);
    ASSERT_TRUE(pvp);
    ASSERT_EQ(pvp->players_size(), 2);
    EXPECT_EQ(pvp->players(0).id(), 1u);
    EXPECT_EQ(pvp->players(1).id(), 2u);
    EXPECT_EQ(Hex(PBSerializer::NSerialize(*pvp)), "1a0208011a020802") << "the unknown field is not sent on";

    const auto key = PBSerializer::NDeserialize<FSPVKey>(Bytes{0x10, 0x03, 0x10, 0x00, 0x10, 0x04});
    ASSERT_TRUE(key);
    ASSERT_EQ(key->args_size(), 3);
    EXPECT_EQ(key->args(1), 0);
}

TEST(RecordsRoundTrip, StartRecordKeepsEveryNonZeroField) {
    VP::PVPStartParam start;
    start.mutable_fspparam()->set_host("127.0.0.1");
    start.mutable_fspparam()->set_port(4000);
    start.mutable_fspparam()->set_uselocal(true);
    start.mutable_gameparam()->set_mode(VP::TimelimitPVP);
    start.mutable_gameparam()->set_limitedtime(60);
    start.mutable_gameparam()->mutable_mapdata()->set_name("map");
    VP::PlayerData* p = start.add_players();
    p->set_id(3);
    p->set_name("\xE5\xB0\x8F\xE8\x9B\x87");
    p->mutable_snakedata()->set_m_viewscale(1.25f);
    p->mutable_snakedata()->set_keystep(6);

    const Bytes bytes = PBSerializer::NSerialize(start);
    const auto back = PBSerializer::NDeserialize<VP::PVPStartParam>(bytes);
    ASSERT_TRUE(back);
    // protobuf's own encoder writes a field that is set even when it holds its default, so equal
    // strings show that decoding marked no extra field as set.
    EXPECT_EQ(back->SerializeAsString(), start.SerializeAsString());
    EXPECT_EQ(back->fspparam().servertimeout(), 15000);

    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    const auto fromStream = PBSerializer::NDeserialize<VP::PVPStartParam>(file);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(fromStream->players(0).name(), p->name());
}

TEST(RecordsFailures, BadBytesGiveNoRecordAndALogLine) {
    LogCapture log;
    // Why each case fails: a length of 5 with one byte left; ff announcing a further byte that is
    // not there; key 00, which is field number 0; key 0c, an end-group for field 1 that nothing
    // opened; key 0f, a wire type that does not exist.
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"truncated length", {0x0A, 0x05, 'a'}},
        {"truncated varint", {0x08, 0xFF}},
        {"field number 0", {0x00, 0x01}},
        {"end-group without start", {0x0C}},
        {"wire type 7", {0x0F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PBSerializer::NDeserialize<RPCMessage>(c.data));
        RPCMessage into;
        into.set_name("kept?");
        EXPECT_FALSE(PBSerializer::NDeserialize(c.data.data(), c.data.size(), into));
        EXPECT_FALSE(into.has_name()) << "a failed decode leaves a new record";
    }
    EXPECT_TRUE(log.Contains("PBSerializer::NDeserialize()"));
    EXPECT_EQ(PBSerializer::NDeserializeNew(nullptr, 3, RPCMessage::default_instance()), nullptr);
}

TEST(RecordsFailures, EncodingIntoAShortBufferIsRefused) {
    LogCapture log;
    const RPCMessage ping = MakeMessage("_RPC_Ping", {std::int32_t{5}});
    // One byte less than the 21 the call needs: the return is -1 rather than a cut record, while a
    // buffer of exactly 21 is enough.
    std::uint8_t small[20];
    EXPECT_EQ(PBSerializer::NSerialize(ping, small, sizeof small), -1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    std::uint8_t exact[21];
    EXPECT_EQ(PBSerializer::NSerialize(ping, exact, sizeof exact), 21);
    EXPECT_EQ(exact[0], 0x0A);
    EXPECT_EQ(exact[20], 0x05);
}
