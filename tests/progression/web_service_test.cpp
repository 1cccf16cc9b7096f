// The account web service's query and token, what reaches the callback for good and bad
// answers (checked status, size and JSON), what the log may show, and the statistics names
// reaching the analytics service unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/RecordingAnalytics.h"
#include "Engine/HeadlessScope.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/Http.h"
#include "Engine/Settings.h"
#include "ProgressionTestSupport.h"
#include "progression/StatisticsManager.h"
#include "services/HTTPManager.h"

namespace {

using namespace Vermio;
namespace Platform = Engine::Platform;

constexpr const char* kDevice = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

// Requests are recorded; the test answers them when it wants to.
struct FakeHttp : Platform::IHttpClient {
    struct Sent {
        std::string url;
        Platform::HttpOptions options;
        Platform::HttpDone done;
    };
    std::vector<Sent>* sent;
    explicit FakeHttp(std::vector<Sent>* s) : sent(s) {}
    Platform::HttpRequestId Get(std::string url, Platform::HttpOptions options, Platform::HttpDone done) override {
        sent->push_back({std::move(url), std::move(options), std::move(done)});
        return sent->size();
    }
    void Cancel(Platform::HttpRequestId) override {}
    std::size_t InFlight() const override { return 0; }
};

struct FakeDevice : Platform::IDeviceInfo {
    std::optional<std::string> id;
    explicit FakeDevice(std::optional<std::string> i) : id(std::move(i)) {}
    std::optional<std::string> Identifier() override { return id; }
};

class WebService : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::SetHttp(std::make_unique<FakeHttp>(&sent));
        Platform::SetDevice(std::make_unique<FakeDevice>(kDevice));
        UseSettings(R"({"webServiceUrl": "http://127.0.0.1:8080/api", "webServiceAppId": "101"})");
    }
    void TearDown() override {
        Platform::SetHttp(nullptr);
        Platform::SetDevice(nullptr);
        Engine::Settings::LoadFrom({}, {});
    }
    void UseSettings(const std::string& json) {
        ProgressionTest::WriteAll(dir / "settings.json", json);
        Engine::Settings::LoadFrom(dir / "settings.json", {});
    }
    // Answers the last request and lets the waiting routine see it.
    void Answer(Platform::HttpResponse r) {
        ASSERT_FALSE(sent.empty());
        sent.back().done(r);
        scope.RunFrames(2);
    }

    Engine::HeadlessScope scope;
    ProgressionTest::TempDir dir;
    std::vector<FakeHttp::Sent> sent;
};

Platform::HttpResponse Reply(long status, const std::string& body, std::optional<std::string> error = std::nullopt) {
    Platform::HttpResponse r;
    r.statusCode = status;
    r.body.assign(body.begin(), body.end());
    r.error = std::move(error);
    return r;
}

const std::string kExampleQuery = std::string("?c=account&a=login&way=2&pf=0&devid=") + kDevice +
                                  "&format=json&name=player&appid=101&token=3579bf16479830d2e48b65813c97460c";

TEST_F(WebService, TheGuestQueryAndItsTokenOverTheCoveredPairsInNameOrder) {
    HTTPManager& http = HTTPManager::instance();
    const auto params = HTTPManager::GuestParameters(kDevice, "101");
    EXPECT_EQ(http.getParam(params), kExampleQuery);
    EXPECT_EQ(http.getParamString(params, true), std::string("c=account&a=login&pf=0&devid=") + kDevice + "&appid=101");
    // No covered names: the token of the empty text.
    EXPECT_EQ(http.getEncryptionStr({{"way", "2"}, {"format", "json"}}), "d41d8cd98f00b204e9800998ecf8427e");
    // A failed device identifier leaves devid empty in the query and in the token's text.
    EXPECT_EQ(http.getParam(HTTPManager::GuestParameters("", "101")),
              "?c=account&a=login&way=2&pf=0&devid=&format=json&name=player&appid=101&token="
              "f0ea09b73b33ba40a27988e0f9d7292e");
}

TEST_F(WebService, ValuesArePercentEncodedInTheQueryWhileTheTokenCoversThePlainValues) {
    const HTTPManager& http = HTTPManager::instance();
    const HTTPManager::Parameters params = {{"c", "a b&c=d"}, {"name", "玩家/1?"}};
    EXPECT_EQ(http.getParam(params),
              "?c=a%20b%26c%3Dd&name=%E7%8E%A9%E5%AE%B6%2F1%3F&token=30b08d0a9b4c5547ea5f6bea8ac218fa");
    EXPECT_EQ(HTTPManager::PercentEncode("AZaz09-._~"), "AZaz09-._~");
}

TEST_F(WebService, PlainHttpIsUpgradedExceptOnThisMachine) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://accounts.vermio.example/api", "https://accounts.vermio.example/api"},
        {"HTTP://accounts.vermio.example:8080/api?x=1", "https://accounts.vermio.example:8080/api?x=1"},
        {"http://user@10.1.2.3/api", "https://user@10.1.2.3/api"},
        {"https://accounts.vermio.example/api", "https://accounts.vermio.example/api"},
        {"http://127.0.0.1:8080/api", "http://127.0.0.1:8080/api"},
        {"http://localhost/api", "http://localhost/api"},
        {"http://[::1]:9000/api", "http://[::1]:9000/api"},
        {"http://127.0.0.1.evil.example/api", "https://127.0.0.1.evil.example/api"},
        {"http://127.0.0.1:8080@accounts.vermio.example/api", "https://127.0.0.1:8080@accounts.vermio.example/api"},
    };
    for (const auto& [setting, used] : cases) EXPECT_EQ(HTTPManager::PreferHttps(setting), used) << setting;
    UseSettings(R"({"webServiceUrl": "http://accounts.vermio.example/api", "webServiceAppId": "101"})");
    HTTPManager::GetGuestAccount(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].url.starts_with("https://accounts.vermio.example/api?c=account")) << sent[0].url;
    EXPECT_EQ(Engine::Settings::GetString("webServiceUrl"), "http://accounts.vermio.example/api");
}

TEST_F(WebService, TheGuestRequestGoesOutWithoutTheDeviceIdentifierInTheLog) {
    ProgressionTest::LogCapture log;
    std::optional<HTTPResponse> got;
    HTTPManager::GetGuestAccount([&](const HTTPResponse& r) { got = r; });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:8080/api" + kExampleQuery);
    EXPECT_EQ(sent[0].options.headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(sent[0].options.maxBodyBytes, HTTPManager::MaxGuestAnswerBytes);
    EXPECT_FALSE(got) << "the answer comes later, never inside the request";
    Answer(Reply(200, "{}"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetResponseText(), "{}");
    EXPECT_TRUE(log.Contains("reqparam:", Engine::LogLevel::Info));
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.text.find(kDevice), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("3579bf16479830d2e48b65813c97460c"), std::string::npos) << line.text;
    }
}

TEST_F(WebService, AnswersThatFailOrAreNotAnAccountRecordReachTheCallbackWithoutABody) {
    struct Case {
        const char* what;
        Platform::HttpResponse answer;
        const char* body;   // nullptr: no body expected
        const char* error;  // nullptr: no error expected
    };
    const std::string tooLarge = "{\"pad\": \"" + std::string(HTTPManager::MaxGuestAnswerBytes, 'x') + "\"}";
    const Case cases[] = {
        {"an account record", Reply(200, R"({"uid": 7, "name": "player"})"), R"({"uid": 7, "name": "player"})",
         nullptr},
        {"not JSON", Reply(200, "<html>hello</html>"), nullptr, "not JSON"},
        {"JSON but not an object", Reply(200, "[1, 2]"), nullptr, "not a JSON object"},
        {"empty", Reply(200, ""), nullptr, "not JSON"},
        {"too large", Reply(200, tooLarge), nullptr, "larger than 65536 bytes"},
        {"not found", Reply(404, "nope", "HTTP/1.1 404 Not Found"), nullptr, "404"},
        {"a redirect left unfollowed", Reply(302, ""), nullptr, "HTTP 302"},
        {"no answer", Reply(0, "", "Connection refused"), nullptr, "Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<HTTPResponse> got;
        HTTPManager::GetGuestAccount([&](const HTTPResponse& r) { got = r; });
        Answer(c.answer);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->StatusCode(), c.answer.statusCode);
        if (c.body) EXPECT_EQ(got->GetResponseText(), c.body);
        else EXPECT_FALSE(got->GetResponseText());
        if (c.error) {
            ASSERT_TRUE(got->Error());
            EXPECT_NE(got->Error()->find(c.error), std::string::npos) << *got->Error();
        } else {
            EXPECT_FALSE(got->Error());
        }
    }
}

TEST_F(WebService, ARequestWithoutACallbackIsDroppedAndOneWhoseHostIsGoneNeverCallsBack) {
    HTTPManager::Request("http://127.0.0.1:1/x", nullptr);
    Answer(Reply(200, "ok"));  // nothing to call: no crash, nothing left over

    bool called = false;
    HTTPManager::Request("http://127.0.0.1:1/y", [&](const HTTPResponse&) { called = true; });
    Engine::GameObject::Destroy(HTTPManager::instance().gameObject());
    scope.RunFrame();  // destruction happens at the end of the frame
    Answer(Reply(200, "ok"));
    EXPECT_FALSE(called);
}

using VermioTest::RecordingAnalytics;

TEST_F(WebService, StatisticsReachTheAnalyticsServiceExactlyAsNamed) {
    std::vector<std::string> calls;
    Platform::SetAnalytics(std::make_unique<RecordingAnalytics>(&calls));
    StatisticsManager::PageBegin(StatisticsManager::InTimeLimitRoom);
    StatisticsManager::CountEvent(StatisticsManager::TimeLimitReviveTimes);
    StatisticsManager::CountEvent(StatisticsManager::ClickMoreGame);
    StatisticsManager::PageEnd(StatisticsManager::InAPP);
    Platform::SetAnalytics(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin InTimelimitRoom", "event TimeLimitReiveTimes",
                                               "event CLICK_MORE_GAME", "end InApp"}));

    UseSettings(
        R"({"promotedGames": [{"name": "A", "event": "CLICK_A"}, {"name": "B"}, {"name": "C", "event": "CLICK_C"}]})");
    EXPECT_EQ(StatisticsManager::PromotedGameEvents(), (std::vector<std::string>{"CLICK_A", "CLICK_C"}));
}

}  // namespace
