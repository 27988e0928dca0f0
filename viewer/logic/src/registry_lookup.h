// The registry lookup: by key first, else by the object's own id, which follows a rename while the key stays.
#pragma once

#include "camera.h"
#include "card.h"

#include <string>

namespace viewerlogic {

inline std::string CameraOwnId(const Camera& camera)
{
    return camera.DisplayId();
}

inline std::string CardOwnId(const Card& card)
{
    return card.m_id;
}

template <typename Map, typename OwnId> typename Map::mapped_type* FindIn(Map& map, const std::string& id, OwnId ownId)
{
    if (auto it = map.find(id); it != map.end()) {
        return &it->second;
    }
    for (auto& [key, object] : map) {
        if (object && ownId(*object) == id) {
            return &object;
        }
    }
    return nullptr;
}

} // namespace viewerlogic
