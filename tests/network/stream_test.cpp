// Framed messages over a numbered connection: sending, parsing whole messages out of arbitrary
// receives, request/response matching, time-outs and dropped malformed input.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "../framework/LogCapture.h"
#include "network/ConnectManager.h"
#include "network/NetBuffer.h"
#include "network/PBSerializer.h"
#include "network/ProtocolHead.h"
#include "network/ProtocolManager.h"
#include "network/TarnEncoding.h"
#include "proto/rpc.pb.h"

using namespace Tarn::Network;
using Tarn::Network::RPCLite::RPCMessage;

namespace {

// Drives the one ProtocolManager in both directions without a socket. Outgoing calls pass through
// ConnectManager into a fake connection that records the bytes, and incoming bytes go straight to
// OnRecv, where parsed messages reach a standing listener that notes their names. Expected bytes
// come from a separate framing helper, which can also spoil a head on purpose. Both managers are
// singletons, so the fixture sets them up before a test and takes its connection and clock away
// afterwards. Time is a plain number that a test moves by hand.
constexpr std::uint32_t CONN = 7;
constexpr std::uint32_t PID = 1000;

class FakeConnection : public IConnection {
public:
    void Connect(std::string_view, int) override {}
    void Close() override {}
    void Dispose() override {}
    int Send(const std::uint8_t* buffer, int len) override {
        // The bytes are copied because the caller's buffer need not outlive the call. Each call
        // adds one entry, so the size of this list also shows whether a message went out whole or
        // in pieces.
        sent.emplace_back(buffer, buffer + len);
        return len;
    }
    // Nothing arrives this way; the tests hand received bytes to the manager through Feed.
    int Recv(std::span<std::uint8_t>, int) override { return 0; }
    std::vector<Bytes> sent;
};

RPCMessage Named(const std::string& name) {
    RPCMessage m;
    m.set_name(name);
    return m;
}

// One framed message as a peer would send it (checksum may be spoiled on purpose).
Bytes Frame(std::uint32_t pid, std::uint32_t index, const Bytes& body, int dataSize = -1, int checksumDelta = 0) {
    NetBuffer buffer(ProtocolHead::Length + static_cast<int>(body.size()));
    ProtocolHead head;
    head.pid = pid;
    head.index = index;
    // A negative dataSize means "use the real body size", except -2, which goes into the head as
    // it is so that a test can send a negative length. With a two-byte body, -1 writes 2 and -2
    // writes -2.
    head.dataSize = dataSize < 0 && dataSize != -2 ? static_cast<std::int32_t>(body.size()) : dataSize;
    // The sum covers the body only, so a wrong dataSize leaves it correct. The cast wraps at 16
    // bits, and a delta of 1 therefore always gives a mismatch.
    head.checksum = static_cast<std::uint16_t>(TarnEncoding::CheckSum(body) + checksumDelta);
    head.Serialize(buffer);
    buffer.AddBytes(body);
    return Bytes(buffer.Data().begin(), buffer.Data().end());
}

Bytes Frame(std::uint32_t pid, std::uint32_t index, const RPCMessage& record) {
    return Frame(pid, index, PBSerializer::NSerialize(record));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class FramedStream : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectManager::Instance().Init();
        // The fixture only borrows this pointer; the connection is disposed of by id in TearDown.
        // The cast holds because the object was created as a FakeConnection one call earlier.
        connection =
            static_cast<FakeConnection*>(ConnectManager::Instance().CreateConnection<FakeConnection>(CONN, "", 0));
        // CreateConnection answers null for an id in use, so a CONN still registered from an
        // earlier test would stop the set-up here.
        ASSERT_NE(connection, nullptr);
        pm.Init();
        pm.SetClock([this] { return now; });
        // Registering ties PID to a record type, so its bodies arrive decoded. A pid without this
        // step delivers its raw bytes.
        pm.Register<RPCMessage>(PID);
        pm.AddListener(PID, [this](std::uint32_t pid, const std::any& record) {
            EXPECT_EQ(pid, PID);
            const RPCMessage* msg = RecordAs<RPCMessage>(record);
            // A record of another type shows up as "<raw>" in the list, so the test fails on a
            // readable comparison instead of a null pointer.
            received.push_back(msg ? msg->name() : "<raw>");
        });
    }
    void TearDown() override {
        // The manager outlives the fixture, and the clock reads a member through this, so it has
        // to be removed before the fixture is destroyed.
        pm.SetClock(nullptr);
        ConnectManager::Instance().DisposeConnection(CONN);
    }
    void Feed(const Bytes& bytes) { pm.OnRecv(CONN, bytes.data(), static_cast<int>(bytes.size())); }

    ProtocolManager& pm = ProtocolManager::Instance();
    FakeConnection* connection = nullptr;
    std::vector<std::string> received;
    double now = 100.0;
};

}  // namespace

// --- sending

TEST_F(FramedStream, SendsOneWholeMessagePerCallWithRequestIndexes) {
    const RPCMessage hello = Named("hello");
    // The body of "hello" is 7 bytes: one for the field key, one for the length and five letters.
    // Send returns the framed length, head included.
    EXPECT_EQ(pm.Send(
                  PID, &hello, CONN, nullptr, [](std::uint32_t, const std::any&) {}, nullptr),
              ProtocolHead::Length + 7);
    EXPECT_EQ(pm.Send(PID, &hello, CONN, nullptr, nullptr, [](std::uint32_t, NetErrorCode) {}),
              ProtocolHead::Length + 7);
    // With neither an answer nor an error listener the message carries index 0, while the two
    // before it took 1 and 2 and stay pending.
    pm.Send(PID, &hello, CONN);
    EXPECT_EQ(pm.PendingCount(), 2u) << "a request without listeners waits for nothing";

    ASSERT_EQ(connection->sent.size(), 3u);
    EXPECT_EQ(connection->sent[0], Frame(PID, 1, hello));
    EXPECT_EQ(connection->sent[1], Frame(PID, 2, hello));
    EXPECT_EQ(connection->sent[2], Frame(PID, 0, hello));

    pm.Send(PID, nullptr, CONN);
    EXPECT_EQ(connection->sent[3], Frame(PID, 0, Bytes{})) << "no record: an empty body";
}

TEST_F(FramedStream, SendToAnUnknownConnectionAnswersMinusOne) {
    LogCapture log;
    const RPCMessage hello = Named("hello");
    EXPECT_EQ(pm.Send(PID, &hello, 99), -1);
    EXPECT_TRUE(log.Contains("Send() connId:99 不存在！"));
    std::uint8_t buffer[4];
    EXPECT_EQ(ConnectManager::Instance().Recv(99, buffer, 0), -1);
    EXPECT_TRUE(log.Contains("Recv() connId:99 不存在！"));
    // SetUp already holds CONN, so a second creation is refused and the first connection stays.
    EXPECT_EQ(ConnectManager::Instance().CreateConnection<FakeConnection>(CONN, "", 0), nullptr) << "id in use";
}

// --- request and response

TEST_F(FramedStream, ResponseReachesItsRequestOnceAndTheStandingListener) {
    LogCapture log;
    int answered = 0;
    std::string answer;
    const RPCMessage req = Named("req");
    // The request goes out as 999 and its answer comes back as 1000: a response's pid is the
    // request's plus one. The index, 1 for the first request, is what links the two.
    pm.Send<RPCMessage>(
        PID - 1, &req, CONN,
        [&](std::uint32_t pid, const std::any& record) {
            ++answered;
            EXPECT_EQ(pid, PID);
            answer = RecordAs<RPCMessage>(record)->name();
        },
        nullptr);
    const Bytes response = Frame(PID, 1, Named("rsp"));
    Feed(response);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(answer, "rsp");
    EXPECT_EQ(received, (std::vector<std::string>{"rsp"}));
    EXPECT_EQ(pm.PendingCount(), 0u);

    // The first copy used up the pending entry, so index 1 now matches nothing. The copy is logged
    // and skips the request's listener, but is still dispatched by pid.
    Feed(response);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(log.Contains("DispatchProtocol() pid:1000, index:1 重复收到！"));
    EXPECT_EQ(received.size(), 2u) << "the standing listener hears every copy";
}

TEST_F(FramedStream, UnansweredRequestTimesOutOnceAfterTenSeconds) {
    std::vector<NetErrorCode> errors;
    const RPCMessage req = Named("req");
    pm.Send(PID - 1, &req, CONN, nullptr, nullptr, [&](std::uint32_t pid, NetErrorCode code) {
        // The time-out is reported under the response's pid, 1000, although the request was sent
        // as 999.
        EXPECT_EQ(pid, PID);
        errors.push_back(code);
    });
    // Sent at 100, the request is 9.99 seconds old at 109.99 and still waits. The next step
    // reaches 110, and exactly ten seconds is already enough.
    now += 9.99;
    pm.Update();
    EXPECT_TRUE(errors.empty());
    now += 0.01;
    pm.Update();
    EXPECT_EQ(errors, (std::vector<NetErrorCode>{NetErrorCode::Timeout}));
    // The entry is removed when it times out, so later updates have nothing left to report.
    now += 30;
    pm.Update();
    EXPECT_EQ(errors.size(), 1u);
}

// --- parsing whole messages out of arbitrary receives

TEST_F(FramedStream, JoinedMessagesAreDispatchedInOrder) {
    Feed(Join({Frame(PID, 0, Named("a")), Frame(PID, 0, Named("b"))}));
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(pm.BufferedBytes(CONN), 0);
}

TEST_F(FramedStream, MessageSplitAtEveryPointIsParsedOnce) {
    const Bytes message = Frame(PID, 0, Named("split"));
    // The cuts run from one byte to all but one, so they fall inside the head, between head and
    // body, and inside the body. Each round ends with an empty stream, which the next one needs.
    for (std::size_t cut = 1; cut < message.size(); ++cut) {
        SCOPED_TRACE(cut);
        received.clear();
        Feed(Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(pm.BufferedBytes(CONN), static_cast<int>(cut));
        Feed(Bytes(message.begin() + static_cast<std::ptrdiff_t>(cut), message.end()));
        EXPECT_EQ(received, (std::vector<std::string>{"split"}));
        EXPECT_EQ(pm.BufferedBytes(CONN), 0);
    }
}

TEST_F(FramedStream, MessagesSplitAndJoinedAcrossManyReceives) {
    const Bytes all = Join({Frame(PID, 0, Named("one")), Frame(PID, 0, Named("")), Frame(PID, 0, Named("three")),
                            Frame(PID, 0, Named(std::string(300, 'x')))});
    // Small chunks split every head. The last body has 303 bytes, so even 64-byte chunks spread it
    // over at least five receives.
    for (const std::size_t chunk : {1u, 3u, 5u, 13u, 64u}) {
        SCOPED_TRACE(chunk);
        received.clear();
        for (std::size_t at = 0; at < all.size(); at += chunk) {
            const std::size_t end = std::min(all.size(), at + chunk);
            Feed(Bytes(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        EXPECT_EQ(received, (std::vector<std::string>{"one", "", "three", std::string(300, 'x')}));
    }
}

TEST_F(FramedStream, AReceiveLargerThanTheStreamIsTakenInTurns) {
    Bytes all;
    const Bytes one = Frame(PID, 0, Named(std::string(1000, 'y')));
    // Rounding down loses less than one message and 3 are added, so the total exceeds twice the
    // stream's capacity by more than two messages. One copy into the stream could not hold it.
    const int count = 2 * ProtocolManager::PTLStreamMaxLen / static_cast<int>(one.size()) + 3;
    for (int i = 0; i < count; ++i) all.insert(all.end(), one.begin(), one.end());
    Feed(all);
    EXPECT_EQ(static_cast<int>(received.size()), count);
    EXPECT_EQ(pm.BufferedBytes(CONN), 0);
}

TEST_F(FramedStream, ConnectionsKeepTheirOwnStreams) {
    const Bytes a = Frame(PID, 0, Named("a"));
    const Bytes b = Frame(PID, 0, Named("b"));
    // Five bytes from each connection are interleaved; in a shared stream they would run together
    // and spoil both messages. Neither id was created in ConnectManager, so OnRecv keeps streams
    // by number alone.
    pm.OnRecv(1, a.data(), 5);
    pm.OnRecv(2, b.data(), 5);
    pm.OnRecv(1, a.data() + 5, static_cast<int>(a.size()) - 5);
    pm.OnRecv(2, b.data() + 5, static_cast<int>(b.size()) - 5);
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b"}));
}

TEST_F(FramedStream, UnregisteredPidDeliversTheRawBody) {
    Bytes raw;
    // The cast throws for any other type, which would leave raw empty and fail the comparison
    // below.
    pm.AddListener(5, [&](std::uint32_t, const std::any& record) { raw = std::any_cast<Bytes>(record); });
    Feed(Frame(5, 0, Bytes{1, 2, 3}));
    EXPECT_EQ(raw, (Bytes{1, 2, 3}));
}

// --- malformed input is dropped and changes nothing else

TEST_F(FramedStream, MalformedHeadsDropTheBufferedBytesOnly) {
    // 0x7FFFFFF0 is only 15 below the largest 32-bit int, so adding more than that to it would
    // overflow. The last case claims a body as large as the stream, which leaves no room for the
    // head.
    const struct {
        const char* name;
        Bytes bad;
        const char* logged;
    } cases[] = {
        {"checksum mismatch", Frame(PID, 0, PBSerializer::NSerialize(Named("bad")), -1, 1), "CheckSum失败！"},
        {"negative dataSize", Frame(PID, 0, Bytes{1, 2}, -2), "缓冲空间不够！"},
        {"huge dataSize", Frame(PID, 0, Bytes{1, 2}, 0x7FFFFFF0), "缓冲空间不够！"},
        {"dataSize over the stream", Frame(PID, 0, Bytes{}, ProtocolManager::PTLStreamMaxLen), "缓冲空间不够！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        received.clear();
        // A refused length gives no place where the next message starts, so the good message
        // behind it goes too. A checksum mismatch is handled the same way.
        Feed(Join({c.bad, Frame(PID, 0, Named("lost with it"))}));
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(pm.BufferedBytes(CONN), 0) << "nothing of the broken data stays";
        Feed(Frame(PID, 0, Named("next")));
        EXPECT_EQ(received, (std::vector<std::string>{"next"}));
    }
}

TEST_F(FramedStream, UndecodableBodyDropsThatMessageAlone) {
    LogCapture log;
    // The body announces nine bytes of text and holds one. Its length and checksum are right, so
    // the parser knows where the next message begins and loses only this one.
    Feed(Join({Frame(PID, 0, Bytes{0x0A, 0x09, 'x'}), Frame(PID, 0, Named("after"))}));
    EXPECT_EQ(received, (std::vector<std::string>{"after"}));
    EXPECT_TRUE(log.Contains("body does not decode"));
}

TEST_F(FramedStream, AFailingListenerDoesNotStopTheStream) {
    LogCapture log;
    // This listener joins the fixture's own on the same pid. An exception that escaped the
    // dispatch would leave "b" unparsed.
    pm.AddListener(PID, [](std::uint32_t, const std::any&) { throw std::runtime_error("listener broke"); });
    Feed(Join({Frame(PID, 0, Named("a")), Frame(PID, 0, Named("b"))}));
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains("listener broke"));
}
