/*
 * Counts references and deletes the object when the last one is released.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace engine {

Ref::~Ref() {
    if (_alive) *_alive = false;
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    ENGINE_ASSERT(_referenceCount > 0, "reference count should be greater than 0");
    if (_referenceCount == 0) return;
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

std::shared_ptr<const bool> Ref::getAliveToken() {
    // Made on first request; later callers share the same flag, which outlives the object because
    // each token co-owns it.
    if (!_alive) _alive = std::make_shared<bool>(true);
    return _alive;
}

}  // namespace engine
