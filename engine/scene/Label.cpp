#include "engine/scene/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

// Fonts by file and pixel size; opened once, kept for the run (never destroyed, so they stay
// reachable until the process ends).
TTF_Font* openFont(const std::string& path, int pixelSize) {
    static auto& fonts = *new std::map<std::pair<std::string, int>, TTF_Font*>();
    static std::set<std::string> reported;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (reported.insert("").second) ENGINE_LOG_ERROR("Fonts unavailable: %s", TTF_GetError());
        return nullptr;
    }
    auto key = std::make_pair(path, pixelSize);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        if (reported.insert(path).second) ENGINE_LOG_ERROR("Font '%s' cannot be opened: %s", path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts[key] = font;
    return font;
}

std::string resolveFontFile(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        static std::set<std::string> reported;
        if (reported.insert(file).second) ENGINE_LOG_ERROR("Font not found: '%s'", file.c_str());
    }
    return path;
}

}  // namespace

std::string Label::resolveSystemFont(const std::string& fontName) {
    FileUtils* files = FileUtils::getInstance();
    // A font file given where a system font is expected is taken as a file.
    if (fontName.size() > 4 && fontName.compare(fontName.size() - 4, 4, ".ttf") == 0) return resolveFontFile(fontName);
    std::string bundled = files->fullPathForFilename("fonts/" + fontName + ".ttf");
    if (!bundled.empty()) return bundled;
    const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (files->isFileExist(fallback)) return fallback;
    static std::set<std::string> reported;
    if (reported.insert(fontName).second) ENGINE_LOG_ERROR("System font not found: '%s'", fontName.c_str());
    return "";
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = new Label();
    label->initWithFont(text, resolveFontFile(fontFile), fontSize);
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize) {
    Label* label = new Label();
    label->initWithFont(text, resolveSystemFont(fontName), fontSize);
    label->autorelease();
    return label;
}

Label::~Label() {
    if (_texture) _texture->release();
}

bool Label::initWithFont(const std::string& text, const std::string& fontPath, float fontSize) {
    Node::init();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _text = text;
    _fontPath = fontPath;
    _fontSize = fontSize > 0 ? fontSize : 12.f;
    _dirty = true;
    render(1.f);
    return !_fontPath.empty();
}

void Label::setString(const std::string& text) {
    // The same text again (a display refreshed every frame) costs nothing.
    if (text == _text) return;
    _text = text;
    _dirty = true;
    render(_renderedScale > 0 ? _renderedScale : 1.f);
}

void Label::setTextColor(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

void Label::setAlignment(TextHAlignment horizontal, TextVAlignment vertical) {
    if (horizontal == _hAlignment && vertical == _vAlignment) return;
    _hAlignment = horizontal;
    _vAlignment = vertical;
    _dirty = true;
    render(_renderedScale > 0 ? _renderedScale : 1.f);
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    updateLayout();
}

namespace {
// The first `limit` UTF-8 code points of `text` (continuation bytes do not count as starts).
std::string leadingCharacters(const std::string& text, size_t limit) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters++ == limit) return text.substr(0, i);
    }
    return text;
}
}  // namespace

void Label::render(float pixelsPerPoint) {
    if (!_dirty && pixelsPerPoint == _renderedScale) return;
    _dirty = false;
    _renderedScale = pixelsPerPoint;
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    _font = _fontPath.empty() ? nullptr : openFont(_fontPath, static_cast<int>(std::lround(_fontSize * pixelsPerPoint)));
    _textSize = Size(0, _fontSize);
    if (_font) {
        _textSize.height = static_cast<float>(TTF_FontLineSkip(_font)) / pixelsPerPoint;
        if (!_text.empty()) {
            TTF_SetFontWrappedAlign(_font, _hAlignment == TextHAlignment::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
                                           : _hAlignment == TextHAlignment::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                  : TTF_WRAPPED_ALIGN_LEFT);
            // Rendered white; the node's colour tints it when drawn.
            std::string shown = leadingCharacters(_text, MAX_RENDERED_CHARACTERS);
            if (shown.size() < _text.size() && !_reportedClipped) {
                _reportedClipped = true;
                ENGINE_LOG_WARNING("Label text of %zu bytes drawn up to its first %zu characters", _text.size(),
                                   MAX_RENDERED_CHARACTERS);
            }
            SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(_font, shown.c_str(), SDL_Color{255, 255, 255, 255}, 0);
            if (surface) {
                _textSize = Size(static_cast<float>(surface->w) / pixelsPerPoint, static_cast<float>(surface->h) / pixelsPerPoint);
                _texture = Texture2D::createWithSurface(surface, shown);
                if (_texture) _texture->retain();
            }
        }
    }
    updateLayout();
}

void Label::updateLayout() {
    bool fixedBox = _dimensions.width > 0 && _dimensions.height > 0;
    setContentSize(fixedBox ? _dimensions : _textSize);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    // Text is rendered at the output's pixel density so that it stays sharp when stretched.
    float pixelsPerPoint = std::max(1.f, std::ceil(std::max(renderer.getScaleX(), renderer.getScaleY()) * 2.f) / 2.f);
    if (pixelsPerPoint != _renderedScale) render(pixelsPerPoint);
    if (!_texture) return;
    const Size& box = getContentSize();
    float x = 0, y = 0;
    if (box.width != _textSize.width) {
        if (_hAlignment == TextHAlignment::CENTER) x = (box.width - _textSize.width) / 2;
        if (_hAlignment == TextHAlignment::RIGHT) x = box.width - _textSize.width;
    }
    if (box.height != _textSize.height) {
        if (_vAlignment == TextVAlignment::TOP) y = box.height - _textSize.height;
        if (_vAlignment == TextVAlignment::CENTER) y = (box.height - _textSize.height) / 2;
    }
    Rect textureRect(0, 0, static_cast<float>(_texture->getPixelsWide()), static_cast<float>(_texture->getPixelsHigh()));
    renderer.drawTexturedQuad(_texture, textureRect, false, transform, Rect(x, y, _textSize.width, _textSize.height),
                              Color4B(getColor(), opacity));
}

}  // namespace engine
