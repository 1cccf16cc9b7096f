// Engine-private: lets stores opened in the data directory notice that it changed.
#pragma once

namespace Engine::Paths {

unsigned DataDirGeneration();  // raised by every SetDataDir

}  // namespace Engine::Paths
