/*
 * Looks up handlers by walking the map chain from the object's own map towards its bases, so a
 * derived entry hides a base entry with the same key.
 */
#include "message_map.h"

namespace fw {

const MessageMap& CommandTarget::GetMessageMap() const {
    // Equal null bounds hold no entries, and the null base ends the walk.
    static constexpr MessageMap empty{nullptr, nullptr, nullptr};
    return empty;
}

const MessageMapEntry* CommandTarget::FindHandler(UINT message, UINT code, UINT id) const {
    for (const MessageMap* map = &GetMessageMap(); map != nullptr; map = map->base) {
        for (const MessageMapEntry* entry = map->first; entry != map->last; ++entry) {
            if (entry->message != message) continue;
            if (message == WM_COMMAND && (entry->code != code || entry->id != id)) continue;
            return entry;
        }
    }
    return nullptr;
}

}  // namespace fw
