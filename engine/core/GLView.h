// The render view: the output size in pixels and the design resolution that game positions use.
// With the exact-fit policy the design area fills the whole output, each axis scaled on its own.
// A host may letterbox instead (desktop windows, browser canvases): the design area keeps its
// shape, scaled evenly and centred, with bars on the rest; pixels map to design points through it.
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
    /// Keeps the design area's shape inside the frame, with bars (false: fill it, the default).
    void setLetterboxed(bool value) { _letterboxed = value; }
    bool isLetterboxed() const { return _letterboxed; }
    /// Where the design area is drawn, in output pixels from the top left: the whole frame
    /// unless letterboxed.
    Rect getViewportRect() const;
    /// Output pixels (rows run top-down) to design points, through the bars when letterboxed; a
    /// pixel on a bar maps outside the design area.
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
    bool _letterboxed = false;
};

}  // namespace engine
