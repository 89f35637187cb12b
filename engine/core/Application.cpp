/*
 * Keeps one process-wide pointer to the current application.
 */
#include "engine/core/Application.h"

#include "engine/base/Log.h"

namespace engine {

Application*& Application::instance() {
    static Application* current = nullptr;
    return current;
}

Application::Application() {
    ENGINE_ASSERT(instance() == nullptr, "only one application may exist");
    instance() = this;
}

Application::~Application() {
    // The constructor's assert only logs, so a later instance may have taken the pointer; it must
    // then stay.
    if (instance() == this) instance() = nullptr;
}

Application* Application::getInstance() { return instance(); }

}  // namespace engine
