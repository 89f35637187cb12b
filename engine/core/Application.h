// The application the engine runs: a host creates exactly one (the game's delegate derives from
// it), then calls its hooks at fixed moments of the app's life.
#pragma once

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// The one application; nullptr before it is created.
    static Application* getInstance();

    /// Before the render surface is made: the surface attributes to ask for.
    virtual void initGLContextAttrs() {}
    /// Once, when the engine is ready. Returns false when launching failed.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app leaves the foreground.
    virtual void applicationDidEnterBackground() = 0;
    /// The app returns to the foreground.
    virtual void applicationWillEnterForeground() = 0;

private:
    static Application*& instance();
};

}  // namespace engine
