// One finger on the screen, in design points (origin bottom left).
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& location) : _id(id), _location(location), _previous(location), _start(location) {}

    int getId() const { return _id; }
    const Vec2& getLocation() const { return _location; }
    const Vec2& getPreviousLocation() const { return _previous; }
    const Vec2& getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

    /// The same object as a new finger `id` put down at `location`.
    void restart(int id, const Vec2& location) {
        _id = id;
        _location = _previous = _start = location;
    }

    void moveTo(const Vec2& location) {
        _previous = _location;
        _location = location;
    }

private:
    int _id;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

/// What a touch handler is told besides the touch; reserved for later use.
class Event {
public:
    enum class TouchCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit Event(TouchCode code) : _code(code) {}
    TouchCode getEventCode() const { return _code; }

private:
    TouchCode _code;
};

}  // namespace engine
