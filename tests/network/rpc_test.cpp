// Remote calls: argument wire forms, dispatch to own and bound handlers, argument checks,
// in-process calls, and calls over loopback (one-to-one, one-to-many, raw broadcast).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../framework/LogCapture.h"
#include "network/IPUtils.h"
#include "network/KCPSocket.h"
#include "network/PBSerializer.h"
#include "network/TarnEncoding.h"
#include "network/rpc/RPCService.h"

using namespace Tarn::Network;
using namespace Tarn::Network::RPCLite;

namespace {

// Exercises RPCService from argument bytes up to real datagrams. The first tests encode and decode
// single arguments. The RPCDispatch ones hand calls straight to a second service or feed bytes to
// OnReceive, so the outcome is there when the call returns. The loopback and broadcast ones go
// through sockets and must tick the receiving services until the result shows. TestRoom notes
// handled calls in `calls`, which the tests compare. A service's own handler table comes before
// the handlers added with Bind, which are less strict about the number of arguments.
std::string Hex(const std::string& raw) {
    return TarnEncoding::BytesToHex(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
}

IPEndPoint Loopback(int port) { return IPEndPoint::Parse("127.0.0.1", port); }

// A service with its own handlers, as the lockstep room declares them.
class TestRoom : public RPCService {
public:
    using RPCService::RPCService;

    std::vector<std::string> calls;
    // Starts as a real-looking endpoint, so a later IsNone() shows that a handler did overwrite
    // it.
    IPEndPoint lastTarget{IPAddress::IPv4(9, 9, 9, 9), 9};

    void _RPC_Ping(std::int32_t pingArg, const IPEndPoint& target) {
        calls.push_back("ping " + std::to_string(pingArg));
        lastTarget = target;
        // An in-process call has no sender, so there is nowhere to send an answer.
        if (!target.IsNone()) RPC(target, "_RPC_OnPing", pingArg);
    }
    void _RPC_Ready(std::uint32_t userId, const IPEndPoint&) { calls.push_back("ready " + std::to_string(userId)); }
    void _RPC_Join(std::uint32_t userId, std::string name, Bytes data, const IPEndPoint& target) {
        lastTarget = target;
        // Notes the length of data, not its content: "join 42 ann 3" stands for three bytes.
        calls.push_back("join " + std::to_string(userId) + " " + name + " " + std::to_string(data.size()));
    }
    void _RPC_Fail(const IPEndPoint&) { throw std::runtime_error("handler broke"); }
    void _RPC_Shared(const IPEndPoint&) { calls.push_back("own shared"); }

protected:
    const RPCHandlerTable& Handlers() const override {
        // One table for all rooms, made on first use by adding these handlers to a copy of the
        // base class's table.
        static const RPCHandlerTable table = RPCHandlerTable(RPCService::Handlers())
                                                 .Add("_RPC_Ping", &TestRoom::_RPC_Ping)
                                                 .Add("_RPC_Ready", &TestRoom::_RPC_Ready)
                                                 .Add("_RPC_Join", &TestRoom::_RPC_Join)
                                                 .Add("_RPC_Fail", &TestRoom::_RPC_Fail)
                                                 .Add("_RPC_Shared", &TestRoom::_RPC_Shared);
        return table;
    }
};

// Ticks the services until done(); the limit only catches a hang (loopback delivery takes
// milliseconds, a loaded machine may take far longer).
bool TickUntil(std::initializer_list<RPCService*> services, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        for (RPCService* s : services) s->RPCTick();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last look after the limit: the result may have come in with the final tick or during the
    // sleep after it.
    return done();
}

}  // namespace

// --- argument wire forms

TEST(RPCArgWire, EachTypeEncodesAndReadsBack) {
    // Numbers go out high byte first at their own width: Short -2 is fffe, Long -2 is seven ff and
    // then fe. Text and byte arrays are the bare bytes, with no length or terminator of their own.
    const struct {
        const char* name;
        std::any value;
        RPCArgType type;
        const char* hex;
    } cases[] = {
        {"Int", std::int32_t{5}, RPCArgType::Int, "00000005"},
        {"UInt", std::uint32_t{0xFFFFFFFE}, RPCArgType::UInt, "fffffffe"},
        {"Long", std::int64_t{-2}, RPCArgType::Long, "fffffffffffffffe"},
        {"ULong", std::uint64_t{1}, RPCArgType::ULong, "0000000000000001"},
        {"Short", std::int16_t{-2}, RPCArgType::Short, "fffe"},
        {"UShort", std::uint16_t{65535}, RPCArgType::UShort, "ffff"},
        {"Double", 1.5, RPCArgType::Double, "3ff8000000000000"},
        {"Float", 1.5f, RPCArgType::Float, "3fc00000"},
        {"String", std::string("h\xC3\xA9"), RPCArgType::String, "68c3a9"},
        {"Byte", std::uint8_t{0xAB}, RPCArgType::Byte, "ab"},
        {"Bool", true, RPCArgType::Bool, "01"},
        {"ByteArray", Bytes{1, 2}, RPCArgType::ByteArray, "0102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RPCRawArg raw;
        EncodeArg(c.value, raw);
        EXPECT_EQ(raw.type(), static_cast<int>(c.type));
        EXPECT_EQ(Hex(raw.raw_value()), c.hex);
        std::any back;
        std::string error;
        ASSERT_TRUE(DecodeArg(raw, back, error)) << error;
        // Comparing types catches a decode that gives the right number at the wrong width, which a
        // handler would then refuse.
        EXPECT_EQ(back.type(), c.value.type());
        EXPECT_EQ(Detail::ValueTypeName(back), c.name);
    }
    // The loop above compares types only, as std::any has no equality; one value is read back
    // here.
    RPCRawArg raw;
    EncodeArg(1.5, raw);
    std::any back;
    std::string error;
    DecodeArg(raw, back, error);
    EXPECT_EQ(std::any_cast<double>(back), 1.5);
}

TEST(RPCArgWire, ValuesWithoutAWireFormArriveAsNoValue) {
    // A local type, which the encoder cannot know. It ends up with no bytes, just like empty text,
    // so a receiver cannot tell the four cases apart.
    struct Unlisted {};
    const struct {
        const char* name;
        std::any value;
    } cases[] = {{"no value", std::any{}},
                 {"unlisted type", Unlisted{}},
                 {"empty text", std::string()},
                 {"empty bytes", Bytes{}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RPCRawArg raw;
        EncodeArg(c.value, raw);
        EXPECT_TRUE(raw.raw_value().empty());
        // Holds a value beforehand, so that the check below shows DecodeArg clearing it.
        std::any back = 1;
        std::string error;
        EXPECT_TRUE(DecodeArg(raw, back, error));
        EXPECT_FALSE(back.has_value());
    }
}

TEST(RPCArgWire, ReceivedArgumentsAreReadAsTheirTypeSays) {
    // Takes the type as a plain number, so that the cases can also use codes such as 7 and 40 that
    // stand for no listed type.
    const auto decode = [](int type, std::string raw, std::any& value, std::string& error) {
        RPCRawArg arg;
        arg.set_type(type);
        arg.set_raw_value(std::move(raw));
        return DecodeArg(arg, value, error);
    };
    std::any value;
    std::string error;
    ASSERT_TRUE(decode(12, "\x02", value, error));
    EXPECT_TRUE(std::any_cast<bool>(value)) << "any non-zero byte is true";
    ASSERT_TRUE(decode(7, "ab", value, error));
    EXPECT_EQ(std::any_cast<Bytes>(value), (Bytes{'a', 'b'})) << "unused code 7 gives the bytes";
    ASSERT_TRUE(decode(40, "c", value, error));
    EXPECT_EQ(std::any_cast<Bytes>(value), (Bytes{'c'}));

    // A number whose bytes are not its size is refused, not read past or half-read.
    for (const auto& [type, raw] : std::vector<std::pair<int, std::string>>{
             {1, std::string("\x00\x05", 2)}, {3, "1234567"}, {9, "12345"}, {11, "ab"}, {12, "ab"}}) {
        SCOPED_TRACE(type);
        // Type 1 gets two bytes where an Int takes four. Its text is built with an explicit length
        // because it starts with a zero byte, which would otherwise end it.
        EXPECT_FALSE(decode(type, raw, value, error));
        EXPECT_NE(error.find("bytes"), std::string::npos);
    }

    RPCMessage many;
    // The <= adds MAX_RPC_ARGS + 1 arguments, one more than GetArgs takes; it then hands on none
    // of them rather than the first ones.
    for (int i = 0; i <= MAX_RPC_ARGS; ++i) EncodeArg(std::int32_t{i}, *many.add_raw_args());
    RPCArgs args;
    EXPECT_FALSE(GetArgs(many, args, error));
    EXPECT_TRUE(args.empty());
}

// --- dispatch (in-process calls: nothing is encoded or sent)

class RPCDispatch : public ::testing::Test {
protected:
    TestRoom room;
    RPCService caller;
};

TEST_F(RPCDispatch, OwnHandlerGetsTypedArgumentsAndNoSender) {
    caller.RPC(room, "_RPC_Ping", std::int32_t{7});
    caller.RPC(room, "_RPC_Join", std::uint32_t{42}, std::string("ann"), Bytes{1, 2, 3});
    // Empty text and empty bytes still satisfy the handler here; the doubled space in the expected
    // "join 43  0" is the empty name.
    caller.RPC(room, "_RPC_Join", std::uint32_t{43}, std::string(), Bytes{});
    EXPECT_EQ(room.calls, (std::vector<std::string>{"ping 7", "join 42 ann 3", "join 43  0"}));
    EXPECT_TRUE(room.lastTarget.IsNone()) << "an in-process call has no sender endpoint";
}

// Own handlers need the exact number of arguments and the exact types. Nothing is converted: Int 1
// is refused for a UInt although the value would fit.
TEST_F(RPCDispatch, ArgumentsThatDoNotFitAreLoggedAndLaterCallsWork) {
    const struct {
        const char* name;
        const char* handler;
        RPCArgs args;
        const char* reason;
    } cases[] = {
        {"Int for a UInt", "_RPC_Ready", {std::int32_t{1}}, "argument 0 is Int, expects UInt"},
        {"too few", "_RPC_Ready", {}, "expects 1 argument(s), got 0"},
        {"too many", "_RPC_Ping", {std::int32_t{1}, std::int32_t{2}}, "expects 1 argument(s), got 2"},
        {"missing number", "_RPC_Ping", {std::any{}}, "argument 0 is none, expects Int"},
        {"text for bytes", "_RPC_Join", {std::uint32_t{1}, std::string("a"), std::string("b")}, "argument 2 is String"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        caller.RPC(room, c.handler, c.args);
        EXPECT_TRUE(log.Contains(std::string("HandleRPCMessage() DefaultRPC<") + c.handler + ">响应出错:" + c.reason));
    }
    EXPECT_TRUE(room.calls.empty());
    caller.RPC(room, "_RPC_Ready", std::uint32_t{5});
    EXPECT_EQ(room.calls, (std::vector<std::string>{"ready 5"}));
}

TEST_F(RPCDispatch, FailingHandlerIsContainedToItsCall) {
    LogCapture log;
    // The exception must not come out of this call; its text is logged after the handler's name
    // instead.
    caller.RPC(room, "_RPC_Fail");
    EXPECT_TRUE(log.Contains("HandleRPCMessage() DefaultRPC<_RPC_Fail>响应出错:handler broke"));
    caller.RPC(room, "_RPC_Ping", std::int32_t{1});
    EXPECT_EQ(room.calls, (std::vector<std::string>{"ping 1"}));
}

TEST_F(RPCDispatch, UnknownNameIsReported) {
    LogCapture log;
    // The name is in neither the table nor the bindings, and the report comes from the binding
    // step, the last one tried.
    caller.RPC(room, "_RPC_Nope", std::int32_t{1});
    EXPECT_TRUE(log.Contains("OnBindingRPCInvoke() 收到未知的RPC:_RPC_Nope"));
    EXPECT_TRUE(room.calls.empty());
}

TEST_F(RPCDispatch, BoundHandlersByNameAndTheirPrecedence) {
    std::vector<std::string> heard;
    room.Bind("_RPC_OnPing",
              [&](std::int32_t arg, const IPEndPoint&) { heard.push_back("first " + std::to_string(arg)); });
    // Binding a name again replaces the earlier handler: only "second 3" is heard below.
    room.Bind("_RPC_OnPing",
              [&](std::int32_t arg, const IPEndPoint&) { heard.push_back("second " + std::to_string(arg)); });
    room.Bind("_RPC_Shared", [&](const IPEndPoint&) { heard.push_back("bound shared"); });
    room.Bind("_RPC_Plain",
              std::function<void(const IPEndPoint&)>([&](const IPEndPoint&) { heard.push_back("plain"); }));
    // Missing text can arrive as an empty string, but a plain number has no such value, so a
    // handler that accepts its absence takes an optional.
    room.Bind("_RPC_Text", [&](std::string text, std::optional<std::int32_t> n, const IPEndPoint&) {
        heard.push_back("text[" + text + "] " + (n ? std::to_string(*n) : "none"));
    });

    caller.RPC(room, "_RPC_OnPing", std::int32_t{3});
    caller.RPC(room, "_RPC_Shared");
    // A bound handler ignores values beyond its parameters; an own handler would refuse the same
    // call.
    caller.RPC(room, "_RPC_Plain", std::int32_t{99});
    caller.RPC(room, "_RPC_Text");  // missing values: empty text, no number
    caller.RPC(room, "_RPC_Text", std::string("a"), std::int32_t{4}, std::int32_t{5});  // extra value ignored
    EXPECT_EQ(heard, (std::vector<std::string>{"second 3", "plain", "text[] none", "text[a] 4"}));
    EXPECT_EQ(room.calls, (std::vector<std::string>{"own shared"})) << "own handlers take precedence";

    // Bound handlers still need exact types, and a plain number must be present. Their errors are
    // logged under OnBindingRPCInvoke(), without the DefaultRPC mark that own handlers get.
    LogCapture log;
    caller.RPC(room, "_RPC_OnPing", std::uint32_t{3});
    EXPECT_TRUE(log.Contains("OnBindingRPCInvoke() RPC<_RPC_OnPing>响应出错:argument 0 is UInt, expects Int"));
    caller.RPC(room, "_RPC_OnPing");
    EXPECT_TRUE(log.Contains("argument 0 is none, expects Int"));
}

// The values 1 to 9 add up to 45 and true adds 1, giving 46; a value lost on the way would change
// the sum.
TEST_F(RPCDispatch, TenTypedArgumentsBind) {
    std::int64_t sum = 0;
    room.Bind("_RPC_Ten", [&](std::int32_t a, std::uint32_t b, std::int64_t c, std::uint64_t d, std::int16_t e,
                              std::uint16_t f, double g, float h, std::uint8_t i, bool j, const IPEndPoint&) {
        sum = a + b + c + static_cast<std::int64_t>(d) + e + f + static_cast<std::int64_t>(g + h) + i + (j ? 1 : 0);
    });
    // The literals have to carry the parameters' exact types: a bare 5 would arrive as Int and be
    // refused for the std::int16_t.
    caller.RPC(room, "_RPC_Ten", std::int32_t{1}, std::uint32_t{2}, std::int64_t{3}, std::uint64_t{4}, std::int16_t{5},
               std::uint16_t{6}, 7.0, 8.0f, std::uint8_t{9}, true);
    EXPECT_EQ(sum, 46);
}

TEST_F(RPCDispatch, ReceivedBytesAreJudgedBeforeDispatch) {
    LogCapture log;
    const IPEndPoint peer = Loopback(5000);
    // A valid call, then the same call with a 2-byte Int, then bytes that are no record at all.
    RPCMessage ok = MakeMessage("_RPC_Ping", {std::int32_t{8}});
    // A copy of the valid call with its argument cut to two bytes. The record itself still parses,
    // so the refusal comes from the argument check.
    RPCMessage shortInt = ok;
    shortInt.mutable_raw_args(0)->set_raw_value(std::string("\x00\x08", 2));
    const Bytes okBytes = PBSerializer::NSerialize(ok);
    const Bytes shortBytes = PBSerializer::NSerialize(shortInt);
    // 0a 7f opens field 1 with a length of 127, but only two bytes follow.
    const Bytes garbage{0x0A, 0x7F, 'x', 'y'};

    room.OnReceive(shortBytes.data(), static_cast<int>(shortBytes.size()), peer);
    EXPECT_TRUE(log.Contains("DefaultRPC<_RPC_Ping>响应出错:argument 0: Int needs 4 bytes, got 2"));
    room.OnReceive(garbage.data(), static_cast<int>(garbage.size()), peer);
    // okBytes holds fewer bytes than this size claims, so the size must be judged before any byte
    // is read.
    room.OnReceive(okBytes.data(), MAX_RPC_MESSAGE_BYTES + 1, peer);  // claims more than a call may hold
    EXPECT_TRUE(log.Contains("OnReceive() dropped"));
    EXPECT_TRUE(room.calls.empty());

    room.OnReceive(okBytes.data(), static_cast<int>(okBytes.size()), peer);
    EXPECT_EQ(room.calls, (std::vector<std::string>{"ping 8"}));
    EXPECT_EQ(room.lastTarget, peer);
}

TEST_F(RPCDispatch, DisposedServiceForgetsItsBindings) {
    room.Bind("_RPC_X", [](const IPEndPoint&) {});
    EXPECT_TRUE(room.IsBound("_RPC_X"));
    // Dispose stops the service and drops its bindings, but the object can still be queried and
    // ticked.
    room.Dispose();
    EXPECT_FALSE(room.IsRunning());
    EXPECT_FALSE(room.IsBound("_RPC_X"));
    room.RPCTick();  // does nothing
}

// --- over loopback

TEST(RPCLoopback, OneToOneCallAndItsAnswer) {
    TestRoom room;
    RPCService client;
    ASSERT_TRUE(room.Socket().IsRunning());
    std::vector<std::int32_t> answers;
    client.Bind("_RPC_OnPing", [&](std::int32_t arg, const IPEndPoint& from) {
        EXPECT_EQ(from.port, room.SelfPort());
        answers.push_back(arg);
    });
    client.RPC(Loopback(room.SelfPort()), "_RPC_Ping", std::int32_t{77});
    // Both services need ticks: the room to take the call and answer it, the client to hear the
    // answer.
    EXPECT_TRUE(TickUntil({&room, &client}, [&] { return !answers.empty(); }));
    EXPECT_EQ(room.calls, (std::vector<std::string>{"ping 77"}));
    EXPECT_EQ(room.lastTarget, Loopback(client.SelfPort()));
    EXPECT_EQ(answers, (std::vector<std::int32_t>{77}));
}

TEST(RPCLoopback, OneToManySkipsMissingEndpoints) {
    TestRoom a;
    TestRoom b;
    RPCService sender;
    // The default IPEndPoint in the middle is the missing one; it is passed over and the endpoint
    // after it still gets the call.
    sender.RPC(std::vector<IPEndPoint>{Loopback(a.SelfPort()), IPEndPoint{}, Loopback(b.SelfPort())}, "_RPC_Ready",
               std::uint32_t{9});
    EXPECT_TRUE(TickUntil({&a, &b, &sender}, [&] { return !a.calls.empty() && !b.calls.empty(); }));
    EXPECT_EQ(a.calls, (std::vector<std::string>{"ready 9"}));
    EXPECT_EQ(b.calls, (std::vector<std::string>{"ready 9"}));
}

// The raw broadcast path, with the broadcast address set to a loopback one.
class RPCBroadcast : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = IPUtils::BroadcastAddress().ToString();
        IPUtils::SetBroadcastAddress("127.0.0.2");
    }
    void TearDown() override { IPUtils::SetBroadcastAddress(m_saved); }
    std::string m_saved;  // what the process had: other tests must not see ours

    // Three rooms on consecutive ports (the system picks the first; retried when taken).
    bool MakeConsecutiveRooms() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Destroys the rooms of the try before, so their ports are given up before new ones
            // are asked for.
            rooms.clear();
            rooms.push_back(std::make_unique<TestRoom>(0));
            const int base = rooms[0]->SelfPort();
            // The third room needs base + 2, so 65533 is the highest base that will do.
            if (base == 0 || base + 2 > 65535) continue;
            for (int i = 1; i < 3; ++i) {
                auto next = std::make_unique<TestRoom>(base + i);
                // A taken port shows as a SelfPort other than the one asked for. Fewer than three
                // rooms are then in the list and the search starts again.
                if (next->SelfPort() != base + i) break;
                rooms.push_back(std::move(next));
            }
            if (rooms.size() == 3) return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<TestRoom>> rooms;
};

TEST_F(RPCBroadcast, PortRangeEndIsExcluded) {
    LogCapture quiet;  // a taken port is logged as an error while searching
    if (!MakeConsecutiveRooms()) GTEST_SKIP() << "no three consecutive free ports";
    RPCService sender;
    // A port range runs up to its second number without reaching it: with base 40000 the first
    // call goes to 40000 and 40001, the marker call to 40002 alone.
    const int base = rooms[0]->SelfPort();
    // Long enough to be a broadcast call (at least 24 bytes).
    sender.RPC(base, base + 2, "_RPC_Join", std::uint32_t{1}, std::string("broadcaster"), Bytes{1});
    // A marker for the last port after it, from the same socket: datagrams between two
    // loopback sockets keep their order, so once the marker is in, a datagram of the first
    // call for that port would have come first.
    sender.RPC(base + 2, base + 3, "_RPC_Join", std::uint32_t{2}, std::string("marker"), Bytes{1});
    EXPECT_TRUE(TickUntil({rooms[0].get(), rooms[1].get(), rooms[2].get()}, [&] {
        return !rooms[0]->calls.empty() && !rooms[1]->calls.empty() && !rooms[2]->calls.empty();
    }));
    EXPECT_EQ(rooms[0]->calls, (std::vector<std::string>{"join 1 broadcaster 1"}));
    EXPECT_EQ(rooms[1]->calls, (std::vector<std::string>{"join 1 broadcaster 1"}));
    EXPECT_EQ(rooms[2]->calls, (std::vector<std::string>{"join 2 marker 1"})) << "endPort itself gets nothing";
    EXPECT_EQ(rooms[0]->lastTarget.port, sender.SelfPort());
}

TEST_F(RPCBroadcast, ShortOrMalformedDatagramsAreDroppedAndChangeNothing) {
    TestRoom room;
    RPCService sender;
    LogCapture log;
    sender.RPC(room.SelfPort(), room.SelfPort() + 1, "_RPC_Ping", std::int32_t{1});  // 16 bytes: too short
    // Checked before the room is ticked, so this message comes from the sending side.
    EXPECT_TRUE(log.Contains("receivers drop less than 24"));

    // 30 bytes that are no call, sent raw to the room's port.
    KCPSocket raw(0, 1);
    // Thirty bytes are above the minimum of 24, so the datagram is not turned away for its length
    // but for its content.
    const Bytes junk(30, 0xFF);
    ASSERT_TRUE(
        raw.SendTo(junk.data(), static_cast<int>(junk.size()), IPEndPoint::Parse("127.0.0.2", room.SelfPort())));
    EXPECT_TRUE(TickUntil({&room}, [&] { return log.Contains("OnReceive() dropped 30 bytes"); }));
    EXPECT_TRUE(room.calls.empty());

    // The junk must leave nothing behind in the room: this next good call has to be the only one
    // recorded.
    sender.RPC(room.SelfPort(), room.SelfPort() + 1, "_RPC_Join", std::uint32_t{2}, std::string("after the junk"),
               Bytes{});
    EXPECT_TRUE(TickUntil({&room}, [&] { return !room.calls.empty(); }));
    EXPECT_EQ(room.calls, (std::vector<std::string>{"join 2 after the junk 0"}));
}
