// Intrusive reference counting with an autorelease pool, the ownership model of every engine object.
// A new Ref starts with one reference held by its creator; `create` factories hand it to the pool.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    /// Drops one reference; deletes the object when none is left.
    void release();
    /// Hands one reference to the current autorelease pool, which releases it when drained.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    /// A token that turns false when this object is destroyed; lets late callbacks (HTTP responses)
    /// find out that their target is gone without keeping it alive.
    std::shared_ptr<const bool> getAliveToken();

protected:
    Ref() = default;

private:
    unsigned int _referenceCount = 1;
    std::shared_ptr<bool> _alive;
};

/// Retains a new value and releases the old one; the usual setter body for owned Ref fields.
template <typename T>
void assignRetained(T*& field, T* value) {
    if (field == value) return;
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

/// Two-phase construction: allocates T, runs its `init(args...)`, and returns it autoreleased,
/// or nullptr (and nothing leaked) when `init` fails.
template <typename T, typename... Args>
T* createWithInit(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine

/// Declares `static T* create()` that runs `init()`; the game's classes use it like the engine's.
#define ENGINE_CREATE_FUNC(T) \
    static T* create() { return ::engine::createWithInit<T>(); }
