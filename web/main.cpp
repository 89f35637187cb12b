// The browser program: the game in a canvas that fills the page, standing in for the engine's
// Android glue like the desktop program does. It calls the library's entry point and the
// delegate's hooks, hands the frame loop to the browser, turns mouse and touch on the canvas into
// touches (WindowHost) and keys and gamepads into the controls shared with the desktop program,
// keeps the picture at its 5:3 shape with bars, and keeps the writable folder
// in the browser's storage.
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "BackButton.h"
#include "KeyboardControls.h"
#include "StateSnapshot.h"
#include "engine/backend/BrowserMainLoop.h"
#include "engine/backend/WindowHost.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/storage/BrowserStorage.h"
#include "engine/storage/FileUtils.h"

using namespace engine;

namespace {
// web/pre.js preloads Resources/ here (the --preload-file mapping in cmake/Web.cmake).
constexpr const char* kResourcesFolder = "/Resources/";
}  // namespace

// The page's window onto the game, for the page's own scripts and its tests: the state snapshot
// of the desktop program's --state option, as JSON text valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fortvale_state_json() {
    static std::string json;
    json = StateSnapshot::toJson(BrowserMainLoop::getFrameCount());
    return json.c_str();
}

int main() {
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({kResourcesFolder});
    files->setWritablePath(BrowserStorage::kMountPoint);

    fortvale_app_init(nullptr);
    Application* app = Application::getInstance();
    app->initGLContextAttrs();
    Director* director = Director::getInstance();
    director->setOpenGLView(GLView::create("Fortvale"));
    // The canvas fills the page; the game keeps its shape in it, with bars.
    director->getOpenGLView()->setLetterboxed(true);

    // Never destroyed: the page ends without unwinding.
    static WindowHost window;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 ||
        !window.open("Fortvale", 800, 480)) {
        std::fprintf(stderr, "fortvale: the canvas cannot be drawn on (%s)\n", SDL_GetError());
        return 1;
    }
    app->applicationDidFinishLaunching();

    static KeyboardControls controls(
        [director](Event::TouchCode code, int id, const Vec2& point) { director->queueTouch(code, id, point); },
                // Back from the main menu leaves nothing: a page has nothing to quit to.
        {[] { BackButton::press(); }, [] { window.toggleFullscreen(); }});

    auto handleWindowEvent = [app](const SDL_Event& event) {
        if (controls.handleEvent(event) || event.type != SDL_WINDOWEVENT) return;
        // The tab was hidden or shown again.
        if (event.window.event == SDL_WINDOWEVENT_HIDDEN) app->applicationDidEnterBackground();
        if (event.window.event == SDL_WINDOWEVENT_SHOWN) app->applicationWillEnterForeground();
    };

    BrowserMainLoop::run(&window, [handleWindowEvent](unsigned long long) {
        controls.beginFrame();
        window.pollEvents(handleWindowEvent);
    });
}
