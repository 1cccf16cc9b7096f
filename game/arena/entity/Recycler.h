// Recycler: idle objects kept in stacks keyed by a type string. Each recycler is a pool of its
// own: every game's entity factory has one (keys: entity class names) and the view factory has
// one (keys: resource paths).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arena/entity/EntityObject.h"

namespace Vermio::Game::Entity::Factory {

class Recycler {
public:
    void Push(IRecyclableObject* obj);              // onto the stack of its recycle type
    IRecyclableObject* Pop(std::string_view type);  // top of the type's stack, or none
    void Release();                                 // disposes every idle object; keys stay
    std::size_t IdleCount(std::string_view type) const;
    // `count` more objects of `type` were made outside the pool: room for every object of the
    // type in its stack now, while making them allocates anyway, so that handing objects back
    // never does.
    void Made(std::string_view type, std::size_t count = 1);
    // Puts objects under the ones already idle (they come out last).
    void PushBottom(const std::vector<IRecyclableObject*>& objects);

private:
    using Pool = std::map<std::string, std::vector<IRecyclableObject*>, std::less<>>;
    std::vector<IRecyclableObject*>& StackOf(std::string_view type);  // made empty when new
    Pool m_poolIdleObject;
    std::map<std::string, std::size_t, std::less<>> m_made;  // by type, made since Release
};

}  // namespace Vermio::Game::Entity::Factory
