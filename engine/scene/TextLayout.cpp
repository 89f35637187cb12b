#include "engine/scene/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr char32_t kSwappedByteOrderMark = 0xFFFE;

// The byte length of the first `limit` code points of `text`.
size_t leadingBytes(std::string_view text, size_t limit, bool& cut) {
    size_t at = 0;
    for (size_t characters = 0; at < text.size(); ++characters) {
        if (characters == limit) {
            cut = true;
            return at;
        }
        GlyphAtlas::nextCodePoint(text, at);
    }
    cut = false;
    return at;
}

}  // namespace

TextLayout::TextLayout(size_t mostCharacters) : _mostCharacters(mostCharacters) {
    _glyphs.reserve(mostCharacters);
    _lines.reserve(mostCharacters + 1);
}

TextLayout::Box TextLayout::measure(GlyphAtlas& atlas, std::string_view text, bool place, int lineTop) {
    Box box;
    box.bottom = atlas.getHeight();
    const size_t firstGlyph = _glyphs.size();
    int pen = 0, lastAdvance = 0;
    bool first = true;
    char32_t previous = 0;
    for (size_t at = 0; at < text.size();) {
        char32_t character = GlyphAtlas::nextCodePoint(text, at);
        if (character == kByteOrderMark || character == kSwappedByteOrderMark) continue;
        const GlyphAtlas::Glyph& glyph = atlas.glyph(character);
        if (!first) pen += lastAdvance + atlas.kerning(previous, character);
        first = false;
        previous = character;
        lastAdvance = glyph.advance;
        const int rowTop = atlas.getAscent() - glyph.top;
        box.left = std::min(box.left, pen + glyph.left);
        box.right = std::max(box.right, pen + glyph.right);
        box.top = std::min(box.top, rowTop);
        box.bottom = std::max(box.bottom, rowTop + glyph.top - glyph.bottom);
        if (place && glyph.image.w > 0 && _glyphs.size() < _glyphs.capacity())
            _glyphs.push_back({&glyph, pen + glyph.offset.x, lineTop + glyph.offset.y});
    }
    // A line of spaces is as wide as its advances.
    box.right = std::max(box.right, pen + lastAdvance);
    // SDL_ttf moves a line right (down) by as much as a glyph reaches left of (above) its pen.
    for (size_t i = firstGlyph; i < _glyphs.size(); ++i) {
        _glyphs[i].x -= box.left;
        _glyphs[i].y -= box.top;
    }
    return box;
}

bool TextLayout::layOut(GlyphAtlas& atlas, std::string_view text, TextHAlignment alignment) {
    _glyphs.clear();
    _lines.clear();
    _width = _height = 0;
    bool cut = false;
    text = text.substr(0, text.find('\0'));  // SDL_ttf takes C strings: a NUL ends the text
    text = text.substr(0, leadingBytes(text, _mostCharacters, cut));
    // The whole text sized as one line gives the single line's width and every line's height.
    const Box whole = measure(atlas, text, false, 0);
    if (whole.right - whole.left == 0) return !cut;
    const int lineSkip = atlas.getLineSkip();
    int widest = 0;
    size_t begin = 0;
    do {
        size_t end = std::min(text.find('\n', begin), text.size());
        const int top = static_cast<int>(_lines.size()) * lineSkip;
        _lines.push_back({_glyphs.size(), 0});
        const Box line = measure(atlas, text.substr(begin, end - begin), true, top);
        _lines.back().width = line.right - line.left;
        widest = std::max(widest, _lines.back().width);
        begin = end + 1;
    } while (begin < text.size());  // a newline that ends the text starts no line
    _width = _lines.size() > 1 ? widest : whole.right - whole.left;
    _height = std::max(whole.bottom - whole.top, lineSkip) + lineSkip * static_cast<int>(_lines.size() - 1);
    for (size_t i = 0; i < _lines.size(); ++i) {
        const Line& line = _lines[i];
        const int shift = alignment == TextHAlignment::RIGHT    ? _width - line.width
                          : alignment == TextHAlignment::CENTER ? _width / 2 - line.width / 2
                                                                : 0;
        const size_t last = i + 1 < _lines.size() ? _lines[i + 1].firstGlyph : _glyphs.size();
        for (size_t g = line.firstGlyph; g < last; ++g) _glyphs[g].x += shift;
    }
    return !cut;
}

}  // namespace engine
