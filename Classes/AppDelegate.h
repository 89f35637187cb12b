// The application delegate and the library's entry point. The engine's glue (the Android glue, or
// the desktop program standing in for it) calls the entry point once and then the hooks below.
#pragma once

// JNIEnv only by that name: its struct is _JNIEnv in the NDK and JNIEnv_ in the desktop JDK.
#include <jni.h>

#include "engine/core/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    /// Asks for 8-bit RGBA, 24-bit depth and 8-bit stencil on every render surface.
    void initGLContextAttrs() override;
    /// Sets up the 800 x 480 exact-fit design view at 60 frames per second and runs the loading scene.
    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop; nothing else.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop; nothing else.
    void applicationWillEnterForeground() override;
};

/// The library entry point: logs its name under the tag "main" and creates the delegate, which
/// lives until the process ends. A second call finds the delegate made and does nothing.
extern "C" void fortvale_app_init(JNIEnv* env);
