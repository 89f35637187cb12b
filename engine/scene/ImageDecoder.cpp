#include "engine/scene/ImageDecoder.h"

#include <SDL_image.h>

#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t bigEndian16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

// The signature, then the IHDR chunk, which the format requires to come first.
bool readPngSize(const uint8_t* p, std::size_t size, uint32_t& width, uint32_t& height) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    width = bigEndian32(p + 16);
    height = bigEndian32(p + 20);
    return true;
}

bool isStartOfFrame(uint8_t marker) {
    // SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments after SOI up to the first frame header; the scan data (SOS) before
// any frame header means there is none to read.
bool readJpegSize(const uint8_t* p, std::size_t size, uint32_t& width, uint32_t& height) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF) return false;
        uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of image, start of scan
        std::size_t length = bigEndian16(p + at + 2);
        if (length < 2) return false;
        if (isStartOfFrame(marker)) {
            // length, precision, height, width
            if (length < 7 || at + 9 > size) return false;
            height = bigEndian16(p + at + 5);
            width = bigEndian16(p + at + 7);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

SDL_Surface* decodeChecked(const void* data, std::size_t size, const std::string* name) {
    ImageDecoder::Header header;
    if (!ImageDecoder::readHeader(data, size, header)) {
        if (name) ENGINE_LOG_ERROR("Image '%s' is not a PNG or JPEG image", name->c_str());
        return nullptr;
    }
    if (header.width > ImageDecoder::MAX_SIDE || header.height > ImageDecoder::MAX_SIDE) {
        if (name)
            ENGINE_LOG_ERROR("Image '%s' is %d x %d, larger than %d x %d; not decoded", name->c_str(), header.width,
                             header.height, ImageDecoder::MAX_SIDE, ImageDecoder::MAX_SIDE);
        return nullptr;
    }
    if (size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!stream) return nullptr;
    // The format's own loader, so that a body announcing one format is never decoded as another:
    // IMG_LoadTyped_RW sniffs the bytes first and would, say, rasterise "<svg" found in them.
    SDL_Surface* surface =
        header.format == ImageDecoder::Format::PNG ? IMG_LoadPNG_RW(stream) : IMG_LoadJPG_RW(stream);
    SDL_RWclose(stream);
    if (!surface) {
        if (name) ENGINE_LOG_ERROR("Image '%s' cannot be decoded: %s", name->c_str(), IMG_GetError());
        return nullptr;
    }
    if (surface->w != header.width || surface->h != header.height) {
        // The decoder read a size other than the header's: the check above did not hold for it.
        SDL_FreeSurface(surface);
        if (name) ENGINE_LOG_ERROR("Image '%s' decodes to another size than its header says", name->c_str());
        return nullptr;
    }
    return surface;
}

}  // namespace

bool ImageDecoder::readHeader(const void* data, std::size_t size, Header& header) {
    header = Header();
    if (!data) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t width = 0, height = 0;
    Format format = Format::UNKNOWN;
    if (readPngSize(bytes, size, width, height)) {
        format = Format::PNG;
    } else if (readJpegSize(bytes, size, width, height)) {
        format = Format::JPEG;
    } else {
        return false;
    }
    if (width == 0 || height == 0) return false;
    // Clamped so that an absurd size still compares as too large.
    const uint32_t clamp = 1u << 30;
    header.format = format;
    header.width = static_cast<int>(width < clamp ? width : clamp);
    header.height = static_cast<int>(height < clamp ? height : clamp);
    return true;
}

SDL_Surface* ImageDecoder::decode(const void* data, std::size_t size, const std::string& name, bool logFailure) {
    return decodeChecked(data, size, logFailure ? &name : nullptr);
}

bool ImageDecoder::canDecode(const void* data, std::size_t size) {
    SDL_Surface* surface = decodeChecked(data, size, nullptr);
    if (!surface) return false;
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace engine
