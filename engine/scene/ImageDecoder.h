// Decodes the images the engine draws (PNG and JPEG) from bytes in memory, refusing before any
// pixel is decoded an image whose header announces more than MAX_SIDE pixels a side: a few hundred
// KB of compressed data may otherwise expand to gigabytes. SDL_image has no header-only call, so
// the size comes from the PNG IHDR chunk or the JPEG frame header read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Surface;

namespace engine {

class ImageDecoder {
public:
    ImageDecoder() = delete;

    /// Largest width and height accepted. The game's own images are at most 800 x 480; a promoted
    /// game's icon is drawn at 100 x 100.
    static constexpr int MAX_SIDE = 1024;

    enum class Format { UNKNOWN, PNG, JPEG };
    struct Header {
        Format format = Format::UNKNOWN;
        int width = 0;
        int height = 0;
    };

    /// The format and size the bytes announce; false when they are neither a PNG nor a JPEG whose
    /// size can be read (truncated before it, or zero).
    static bool readHeader(const void* data, std::size_t size, Header& header);

    /// The decoded image, or nullptr with one log line naming `name` (unless `logFailure` is
    /// false) when it is not a PNG or JPEG, larger than MAX_SIDE, or undecodable. The caller owns
    /// the surface.
    static SDL_Surface* decode(const void* data, std::size_t size, const std::string& name, bool logFailure = true);

    /// Whether decode() would give an image; nothing is logged.
    static bool canDecode(const void* data, std::size_t size);
};

}  // namespace engine
