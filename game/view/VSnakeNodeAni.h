// VSnakeNodeAni: a node kind with no behaviour beyond VSnakeNode (the tails use it).
#pragma once

#include "view/VSnakeNode.h"

namespace Vermio::Game::View {

class VSnakeNodeAni : public VSnakeNode {
public:
    void Create(Entity::Factory::EntityObject* entity) override { VSnakeNode::Create(entity); }
};

}  // namespace Vermio::Game::View
