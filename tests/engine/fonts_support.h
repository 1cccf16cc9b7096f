// The project installs its fonts (deps/debian-packages.txt, setup.sh): a test that draws text
// fails with this message when they are missing instead of skipping.
#pragma once

#include <gtest/gtest.h>

#include "Engine/Text.h"

namespace EngineTest {

inline void RequireProjectFonts() {
    constexpr const char* kHow =
        "; the project's fonts (fonts-dejavu-core, fonts-noto-cjk, fonts-thai-tlwg from deps/debian-packages.txt) "
        "are not installed: run setup.sh";
    ASSERT_TRUE(Engine::Fonts::available()) << "no Latin face" << kHow;
    ASSERT_NE(Engine::Fonts::PrimaryFace(1), nullptr) << "no CJK face" << kHow;
    ASSERT_NE(Engine::Fonts::PrimaryFace(2), nullptr) << "no Thai face" << kHow;
}

}  // namespace EngineTest
