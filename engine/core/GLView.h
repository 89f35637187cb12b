// The render view: the output size in pixels and the design resolution that game positions use.
// With the exact-fit policy the design area fills the whole output, each axis scaled on its own.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT };

/// Surface attributes a host asks for when it makes its GL surface (bits per channel).
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView : public Ref {
public:
    /// A view of that name; its frame size is the design size until a host sets it.
    static GLView* create(const std::string& viewName);
    bool init(const std::string& viewName);

    const std::string& getViewName() const { return _viewName; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    /// Always the whole design area under exact fit.
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    /// Output pixels to design points (pixel rows run top-down).
    Vec2 convertPixelToDesign(float pixelX, float pixelY) const;

    static void setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
    static GLContextAttrs getGLContextAttrs() { return contextAttrs(); }

private:
    GLView() = default;
    template <typename T, typename... Args>
    friend T* createWithInit(Args&&... args);
    static GLContextAttrs& contextAttrs();

    std::string _viewName;
    Size _frameSize{800, 480};
    Size _designSize{800, 480};
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
};

}  // namespace engine
