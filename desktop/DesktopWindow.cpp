/*
 * Shows a frame and, when a capture path is pending, first copies the whole renderer output into a
 * PNG at that path; the base class's present runs afterwards whether or not the capture worked.
 */
#include "DesktopWindow.h"

#include <SDL_image.h>

#include "engine/base/Log.h"

void DesktopWindow::present() {
    if (!capturePath.empty()) {
        SDL_Renderer* renderer = getSdlRenderer();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, getOutputWidth(), getOutputHeight(), 32,
                                                              SDL_PIXELFORMAT_RGBA32);
        // The whole window, bars included: reading goes by the viewport, so lift it meanwhile.
        SDL_Rect viewport;
        SDL_RenderGetViewport(renderer, &viewport);
        SDL_RenderSetViewport(renderer, nullptr);
        // The surface is tested first, so a failed allocation skips the read and lands in the
        // error branch below.
        const bool read = surface && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                                          surface->pitch) == 0;
        SDL_RenderSetViewport(renderer, &viewport);
        if (read) {
            if (IMG_SavePNG(surface, capturePath.c_str()) != 0)
                ENGINE_LOG_ERROR("Cannot write screenshot '%s': %s", capturePath.c_str(), IMG_GetError());
        } else {
            ENGINE_LOG_ERROR("Cannot read the window for screenshot '%s': %s", capturePath.c_str(), SDL_GetError());
        }
        if (surface) SDL_FreeSurface(surface);
        // Cleared on failure too, so one request gives one attempt.
        capturePath.clear();
    }
    WindowHost::present();
}
