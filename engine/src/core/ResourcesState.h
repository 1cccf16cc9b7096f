// What the loop asks of Resources. Private.
#pragma once

namespace Engine::Resources::detail {
void CompletePendingLoads(int frame);  // loads requested before `frame` complete now
void DropPendingLoads();               // shutdown
}  // namespace Engine::Resources::detail
