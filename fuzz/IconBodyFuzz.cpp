// An icon body as a server sends it, through the check that decides whether it is written: the
// header reader must never read past the bytes, a body whose header announces more than the
// decoder's limit is never decoded, and whatever decodes has exactly the size its header gave.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/ImageDecoder.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, const std::string&) {});
    // SDL_image loads its PNG and JPEG libraries on first use and keeps them (and SDL its error
    // text) for the process: done once here, so that leak checking sees only what one input costs.
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    SDL_SetError("warm-up");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using engine::ImageDecoder;
    ImageDecoder::Header header;
    bool known = ImageDecoder::readHeader(data, size, header);
    if (known) check(header.width > 0 && header.height > 0 && header.format != ImageDecoder::Format::UNKNOWN);
    SDL_Surface* surface = ImageDecoder::decode(data, size, "icon");
    check(ImageDecoder::canDecode(data, size) == (surface != nullptr));
    if (surface) {
        check(known && surface->w == header.width && surface->h == header.height);
        check(header.width <= ImageDecoder::MAX_SIDE && header.height <= ImageDecoder::MAX_SIDE);
        SDL_FreeSurface(surface);
    }
    return 0;
}
