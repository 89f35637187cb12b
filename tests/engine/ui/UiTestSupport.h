// Helpers of the widget tests: solid-colour PNG files written with SDL_image, and a recorder of
// the touch events a widget reports.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/ui/Widget.h"

namespace engine::ui::testing {

/// Writes a `width` x `height` PNG filled with `color` to `fullPath`.
inline void writeSolidPng(const std::string& fullPath, int width, int height, const Color4B& color) {
    std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    ASSERT_EQ(IMG_SavePNG(surface, fullPath.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

inline const char* eventName(Widget::TouchEventType type) {
    switch (type) {
        case Widget::TouchEventType::BEGAN: return "BEGAN";
        case Widget::TouchEventType::MOVED: return "MOVED";
        case Widget::TouchEventType::ENDED: return "ENDED";
        case Widget::TouchEventType::CANCELED: return "CANCELED";
    }
    return "?";
}

/// Names of the events in the order they were reported, e.g. {"BEGAN", "MOVED", "ENDED"}.
struct EventRecorder {
    std::vector<std::string> events;
    Ref* lastSender = nullptr;

    void attach(Widget* widget) {
        widget->addTouchEventListener([this](Ref* sender, Widget::TouchEventType type) {
            lastSender = sender;
            events.push_back(eventName(type));
        });
    }
};

}  // namespace engine::ui::testing
