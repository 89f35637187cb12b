// Colours: 8-bit RGB and RGBA as the game names them.
#pragma once

#include <cstdint>

namespace engine {

// Holds colours as plain 8-bit channels that default to 255, so a default colour is white, and
// opaque where there is an alpha. Equality compares each channel exactly.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }

    // The struct is still incomplete here, so its constants can only be declared, not given
    // values.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, ORANGE, GRAY, YELLOW;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Color3B has no alpha, so the caller must supply one.
    constexpr Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    static const Color4B WHITE, BLACK;
};

}  // namespace engine
