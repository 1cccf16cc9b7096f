// The device identifier: made once, stored in the data directory, the same on every run.
#include <gtest/gtest.h>

#include <regex>

#include "Engine/Platform/Device.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// Asks the device service for its identifier and checks it against the device-id file: a lowercase
// version 4 UUID followed by a newline. ResetServices between two calls imitates a new run, so an
// identifier that stays the same must have come from the file and not from memory. When the file
// cannot be written there is no identifier at all.
class DeviceTest : public VermioTest::DataDirTest {};

TEST_F(DeviceTest, IsAVersion4UuidStoredInTheDataDirectory) {
    const auto id = Device().Identifier();
    ASSERT_TRUE(id);
    EXPECT_TRUE(
        std::regex_match(*id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << *id;
    EXPECT_EQ(VermioTest::ReadFile(dataDir() / "device-id"), *id + "\n");
}

TEST_F(DeviceTest, StaysTheSameAcrossRunsAndDiffersBetweenInstallations) {
    const auto first = Device().Identifier();
    ResetServices();  // as a new process would start
    EXPECT_EQ(Device().Identifier(), first);
    VermioTest::TempDir other;
    // No reset comes in between, so the identifier already given out for the first directory must
    // not be reused for this one.
    Paths::SetDataDir(other.path());
    const auto elsewhere = Device().Identifier();
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere, first);
}

TEST_F(DeviceTest, ADamagedFileIsReplacedByANewIdentifier) {
    VermioTest::WriteFile(dataDir() / "device-id", "garbage\n");
    VermioTest::LogCapture log;
    const auto id = Device().Identifier();
    ASSERT_TRUE(id);
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(id->size(), 36u);
    EXPECT_TRUE(log.Contains("holds no valid identifier", LogLevel::Warning));
    // Getting the same identifier after the reset shows that the replacement reached the file.
    ResetServices();
    EXPECT_EQ(Device().Identifier(), id);
}

TEST_F(DeviceTest, NoIdentifierWhenItCannotBeStored) {
    VermioTest::TempDir dir;
    VermioTest::WriteFile(dir / "blocker", "x");
    Paths::SetDataDir(dir / "blocker" / "data");  // below a file: nothing can be made there
    VermioTest::LogCapture log;
    EXPECT_FALSE(Device().Identifier());
    EXPECT_TRUE(log.Contains("Device: cannot store", LogLevel::Error));
}

}  // namespace
