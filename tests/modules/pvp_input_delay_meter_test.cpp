// The input delay meter: which sent key an applied key is matched with, and the percentiles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modules/PVP/InputDelayMeter.h"

namespace {

using Vermio::Module::PVP::InputDelayMeter;
using Clock = InputDelayMeter::Clock;
using std::chrono::milliseconds;

constexpr int MOVE_X = 11, MOVE_Y = 12;

struct Event {
    bool sent;  // false: applied
    int vkey;
    int arg;
    int atMs;
    std::optional<double> expect;  // applied only: the delay, none when nothing may match
};

struct Case {
    const char* name;
    std::vector<Event> events;
};

TEST(InputDelayMeter, MatchesEachAppliedKeyWithItsOwnSend) {
    const std::vector<Case> cases = {
        {"one key", {{true, MOVE_X, 5, 0, {}}, {false, MOVE_X, 5, 120, 120.0}}},
        {"codes interleaved",
         {{true, MOVE_X, 1, 0, {}},
          {true, MOVE_Y, 1, 10, {}},
          {false, MOVE_X, 1, 60, 60.0},
          {false, MOVE_Y, 1, 90, 80.0}}},
        // A value sent again later must not be matched with the newest send.
        {"value revisited",
         {{true, MOVE_X, 1, 0, {}},
          {true, MOVE_X, 2, 10, {}},
          {true, MOVE_X, 1, 20, {}},
          {false, MOVE_X, 1, 100, 100.0},
          {false, MOVE_X, 2, 115, 105.0},
          {false, MOVE_X, 1, 130, 110.0}}},
        {"same value, other code", {{true, MOVE_Y, 7, 0, {}}, {false, MOVE_X, 7, 50, std::nullopt}}},
        {"key sent before the meter ran", {{false, MOVE_X, 3, 10, std::nullopt}}},
        // A later key of a code applied first: the earlier one of that code is not waited for.
        {"superseded send forgotten",
         {{true, MOVE_X, 1, 0, {}},
          {true, MOVE_X, 2, 10, {}},
          {false, MOVE_X, 2, 50, 40.0},
          {false, MOVE_X, 1, 60, std::nullopt}}},
        {"applied once",
         {{true, MOVE_X, 4, 0, {}}, {false, MOVE_X, 4, 30, 30.0}, {false, MOVE_X, 4, 40, std::nullopt}}},
    };
    const Clock::time_point t0 = Clock::now();
    for (const Case& c : cases) {
        InputDelayMeter meter;
        std::size_t measured = 0;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            const auto at = t0 + milliseconds(e.atMs);
            if (e.sent) {
                meter.Sent(e.vkey, e.arg, at);
                continue;
            }
            const auto got = meter.Applied(e.vkey, e.arg, at);
            EXPECT_EQ(got.has_value(), e.expect.has_value()) << c.name << ", event " << i;
            if (got && e.expect) {
                EXPECT_DOUBLE_EQ(*got, *e.expect) << c.name << ", event " << i;
                ++measured;
            }
        }
        EXPECT_EQ(meter.Count(), measured) << c.name;
    }
}

TEST(InputDelayMeter, KeepsABoundedNumberOfKeysInFlight) {
    InputDelayMeter meter;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i <= static_cast<int>(InputDelayMeter::MAX_PENDING); ++i) meter.Sent(MOVE_X, i, t0);
    EXPECT_FALSE(meter.Applied(MOVE_X, 0, t0)) << "the oldest key is forgotten";
    EXPECT_TRUE(meter.Applied(MOVE_X, 1, t0));
}

TEST(InputDelayMeter, PercentilesByNearestRank) {
    InputDelayMeter meter;
    EXPECT_EQ(meter.Percentile(50), 0);
    const Clock::time_point t0 = Clock::now();
    // Delays 1..100 ms, measured largest first: the order of arrival is not the order of sizes.
    for (int d = 100; d >= 1; --d) {
        meter.Sent(MOVE_Y, d, t0);
        meter.Applied(MOVE_Y, d, t0 + milliseconds(d));
    }
    ASSERT_EQ(meter.Count(), 100u);
    EXPECT_DOUBLE_EQ(meter.Percentile(50), 50);
    EXPECT_DOUBLE_EQ(meter.Percentile(99), 99);
    EXPECT_DOUBLE_EQ(meter.Percentile(100), 100);
    EXPECT_DOUBLE_EQ(meter.Percentile(0.1), 1);
    EXPECT_EQ(meter.Summary(), "keys 100 p50 50.0 ms p99 99.0 ms max 100.0 ms");

    InputDelayMeter one;
    one.Sent(MOVE_X, 1, t0);
    one.Applied(MOVE_X, 1, t0 + milliseconds(42));
    EXPECT_DOUBLE_EQ(one.Percentile(50), 42);
    EXPECT_DOUBLE_EQ(one.Percentile(99), 42);
}

}  // namespace
