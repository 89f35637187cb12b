/*
 * Makes a listener through createWithInit, which the class befriends because its constructor is
 * private.
 */
#include "engine/core/EventListenerTouchOneByOne.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createWithInit<EventListenerTouchOneByOne>();
}

}  // namespace engine
