// Where each glyph of a text lands, laid out as SDL_ttf lays out a text it renders whole
// (TTF_RenderUTF8_Blended_Wrapped with no wrap length): lines broken at '\n', each aligned within
// the widest, pens moved by each glyph's advance and the font's kerning, the box grown to take in
// every glyph. In pixels, origin at the top left, y down. Kerning is the font's kern table, as
// SDL_ttf gives it per pair; the ligatures and GPOS kerning that SDL_ttf's HarfBuzz shaping adds
// to whole texts on the desktop are not applied (the game's own texts have none, and the web
// build's SDL_ttf has no HarfBuzz).
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/GlyphAtlas.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class TextLayout {
public:
    struct PlacedGlyph {
        const GlyphAtlas::Glyph* glyph;  // in the atlas laid out with; lives as long as it
        int x, y;                        // the glyph's image's top-left corner
    };

    /// Room for texts of up to `mostCharacters` code points is taken now, so that laying out
    /// allocates nothing (glyphs new to the atlas aside).
    explicit TextLayout(size_t mostCharacters);

    /// Lays out the first `mostCharacters` code points of `text` with the glyphs of `atlas`;
    /// false when the text had more (the rest is left out).
    bool layOut(GlyphAtlas& atlas, std::string_view text, TextHAlignment alignment);

    /// The glyphs that draw something, in text order.
    const std::vector<PlacedGlyph>& getGlyphs() const { return _glyphs; }
    /// The whole text's box in pixels; 0 x 0 when the text has no width (SDL_ttf renders nothing).
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

private:
    struct Line {
        size_t firstGlyph;
        int width;
    };
    struct Box {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    // The box of `text` as one line, from the pen on the line's top, as SDL_ttf sizes a line;
    // newlines in it count as glyphs (SDL_ttf sizes the whole text so). With `place`, its glyphs
    // are added to _glyphs, the box's top-left corner at (0, `lineTop`).
    Box measure(GlyphAtlas& atlas, std::string_view text, bool place, int lineTop);

    size_t _mostCharacters;
    std::vector<PlacedGlyph> _glyphs;
    std::vector<Line> _lines;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine
