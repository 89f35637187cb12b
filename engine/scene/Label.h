// A line (or lines) of text drawn with a TrueType font: a font file, or a system font name that
// maps to a bundled file ("Verdana-Bold" -> fonts/Verdana-Bold.ttf). A missing font is logged once
// and the label shows nothing; play goes on.
#pragma once

#include <string>

#include "engine/scene/Node.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);
    ~Label() override;

    bool initWithFont(const std::string& text, const std::string& fontPath, float fontSize);

    /// Text beyond this many characters (UTF-8 code points) is kept but not drawn: the rendered
    /// image of a label costs bounded memory, whatever a remote document puts in it.
    static constexpr size_t MAX_RENDERED_CHARACTERS = 256;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setTextColor(const Color4B& color);
    void setAlignment(TextHAlignment horizontal) { setAlignment(horizontal, _vAlignment); }
    void setAlignment(TextHAlignment horizontal, TextVAlignment vertical);
    void setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment alignment) { setAlignment(_hAlignment, alignment); }
    /// A fixed box for the text (0 x 0: the box fits the text).
    void setDimensions(float width, float height);
    float getFontSize() const { return _fontSize; }

    /// Where a system font name is looked for; for tests and the desktop program.
    static std::string resolveSystemFont(const std::string& fontName);

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    Label() = default;

protected:

private:
    void render(float pixelsPerPoint);
    void updateLayout();

    std::string _text;
    std::string _fontPath;
    float _fontSize = 12.f;
    TTF_Font* _font = nullptr;  // owned by the font cache
    Texture2D* _texture = nullptr;
    float _renderedScale = 0.f;
    Size _textSize;
    Size _dimensions;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    bool _dirty = true;
    bool _reportedClipped = false;  // the clipping warning is written once per label
};

}  // namespace engine
