/*
 * Reads a TMX tile map from a file or a memory buffer into a TMXMapInfo and answers lookups by
 * layer name and GID. createFromFile loads the bytes and hands them to createFromMemory, which
 * lets a TMXParser walk the XML and write straight into the new map. The walk collects tilesets
 * and layers in document order; finish then sorts the tilesets, settles open ranges and checks the
 * cells. The GID lookups search that sorted order, so they work only from finish onward. A failed
 * read logs its message and returns nullptr.
 */
#include "engine/tilemap/TMXMapInfo.h"

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXDataDecoder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Largest GID Tiled can store once the four flag bits are taken off.
constexpr uint32_t MAX_GID = 0x0FFFFFFFu;
// Tile and image dimensions beyond this are certainly not a tileset anyone drew.
constexpr long MAX_PIXELS = 1 << 16;
// Nesting limits keep hostile documents from recursing deeply.
constexpr int MAX_GROUP_DEPTH = 64;
constexpr int MAX_PROPERTY_DEPTH = 32;

// Names are resolved through FileUtils (search paths for relative names); the map's own folder is
// the base for every name it contains.
std::string resolveFile(const std::string& name) { return FileUtils::getInstance()->fullPathForFilename(name); }

bool readFile(const std::string& path, std::vector<uint8_t>& out) { return FileUtils::getInstance()->getContents(path, out); }

// Cuts the path before its last slash: "maps/a/level.tmx" gives "maps/a". A bare file name gives
// an empty string, which joinRelative takes as a base that adds nothing.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Joins a path written in a map or tileset to the folder of that file. Only relative paths are
// accepted, and ".." may not climb above the start of `base`, so a file can name its neighbours
// but never an arbitrary place on the device.
bool joinRelative(const std::string& base, const std::string& relative, std::string& out, std::string& why) {
    if (relative.empty()) {
        why = "empty path";
        return false;
    }
    // The ':' in second place catches drive letters such as "C:", and "://" catches URLs. Both
    // would otherwise pass as ordinary relative names.
    if (relative[0] == '/' || relative[0] == '\\' || (relative.size() > 1 && relative[1] == ':') ||
        relative.find("://") != std::string::npos) {
        why = "absolute path '" + relative + "' (only paths relative to the file are allowed)";
        return false;
    }
    // The split below drops empty parts and with them a leading slash, so it is remembered here
    // and put back when the path is rebuilt.
    bool absoluteBase = !base.empty() && base[0] == '/';
    std::vector<std::string> parts;
    // Appends the parts of `text` to the shared `parts`, so the second call continues from where
    // the base ended. Both slash kinds separate parts, while empty parts and "." vanish. Returns
    // false at a ".." that has nothing left to cancel, unless climbing is allowed.
    auto split = [&parts](const std::string& text, bool allowClimb) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of("/\\", start);
            if (end == std::string::npos) end = text.size();
            std::string part = text.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // A ".." cancels the part before it, but never another "..", since "../.." means
                // two levels up and must keep both.
                if (parts.empty() || parts.back() == "..") {
                    if (!allowClimb) return false;
                    parts.push_back(part);
                } else {
                    parts.pop_back();
                }
                continue;
            }
            parts.push_back(part);
        }
        return true;
    };
    // A relative base may itself start with ".." (a caller's choice); the file's own path may not
    // climb further.
    split(base, true);
    // The number of leading ".." parts the base brought along; the joined path may not have more.
    // With base "maps", "../tiles/a.png" becomes "tiles/a.png", while "../../a.png" is refused
    // because nothing remains to cancel.
    size_t floor = static_cast<size_t>(std::count(parts.begin(), parts.end(), std::string("..")));
    if (!split(relative, false) || static_cast<size_t>(std::count(parts.begin(), parts.end(), std::string(".."))) > floor) {
        why = "path '" + relative + "' leaves the folder tree of the file";
        return false;
    }
    out = absoluteBase ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return true;
}

// Accepts a decimal number only when it takes up the whole text and lies within the two bounds,
// both included. `out` keeps its old value on failure.
bool parseLong(const char* text, long minimum, long maximum, long& out) {
    if (!text || !*text) return false;
    // strtol reports overflow through errno but does not clear it on success, so a leftover error
    // from an earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

// Separate from parseLong because a GID with flip bits needs the full unsigned range: 2147483649
// (0x80000001) does not fit a 32-bit long. Only digits pass, so signs, spaces and an empty text
// are refused.
bool parseUnsigned(const char* text, uint32_t& out) {
    if (!text || *text < '0' || *text > '9') return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Tested after each digit, so `value` is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit sum cannot wrap, however long the text is.
        if (value > 0xFFFFFFFFull) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool parseFloat(const char* text, float& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    float value = std::strtof(text, &end);
    // strtof also reads "nan" and "inf" as numbers. The isfinite test keeps them out of opacities,
    // offsets and properties, where a NaN would slip through range tests such as `opacity < 0 ||
    // opacity > 1`.
    if (errno == ERANGE || end == text || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string quoted(const char* text) { return std::string("'") + text + "'"; }

}  // namespace

// Cuts the tile's rectangle out of the tileset image, counting ids row by row from the top left.
// With firstGid 1, 8 columns, 32x32 tiles, margin 1 and spacing 2, GID 11 is id 10, column 2, row
// 1, so x = 1 + 2 * 34 = 69 and y = 1 + 34 = 35. The GID must not be below firstGid, or the
// unsigned subtraction wraps.
Rect TMXTilesetInfo::getRectForGid(uint32_t gid) const {
    uint32_t id = (gid & MAX_GID) - firstGid;
    // An image collection may have 0 columns; using 1 instead avoids dividing by zero below.
    int cols = columns > 0 ? columns : 1;
    float x = static_cast<float>(margin) + static_cast<float>(id % static_cast<uint32_t>(cols)) * (tileSize.width + static_cast<float>(spacing));
    float y = static_cast<float>(margin) + static_cast<float>(id / static_cast<uint32_t>(cols)) * (tileSize.height + static_cast<float>(spacing));
    return Rect(x, y, tileSize.width, tileSize.height);
}

// Reads one document into a TMXMapInfo. The first failure is kept as the message and every
// step returns false from there on, so the caller logs once and discards the half-read map.
class TMXParser {
public:
    // Keeps a reference to the map, which must outlive the parser. `baseDirectory` is the folder
    // that names written in the map are joined to.
    TMXParser(TMXMapInfo& map, std::string baseDirectory) : _map(map), _baseDirectory(std::move(baseDirectory)) {}

    // Meant for one call per parser, since neither the stored error nor the running cell total is
    // reset.
    bool parseDocument(const void* data, size_t size);
    const std::string& error() const { return _error; }

private:
    // What the enclosing group layers add up to. It is copied for each nested group, so one
    // group's settings do not leak into its siblings.
    struct GroupState {
        bool visible = true;
        float opacity = 1.f;
        Vec2 offset;
    };

    // Returns false whatever happens, so a step can report and leave with `return fail(...)`. The
    // format attribute counts from 2 because the hidden `this` is argument 1.
    bool fail(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        if (_error.empty()) {
            char buffer[512];
            va_list args;
            va_start(args, format);
            // A message longer than the buffer is cut to 511 characters and still ends in a null,
            // so long names from the document cannot overrun it.
            std::vsnprintf(buffer, sizeof buffer, format, args);
            va_end(args);
            _error = buffer;
        }
        return false;
    }

    // A missing attribute gives `fallback` without a range check. Callers use this to pass a
    // marker outside the range, such as -1 for "not written", and test for required attributes
    // themselves. An attribute that is present but empty is an error, not a fallback.
    bool readInt(const pugi::xml_node& node, const char* name, long minimum, long maximum, long fallback, long& out,
                 const std::string& where) {
        pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) {
            out = fallback;
            return true;
        }
        if (!parseLong(attribute.value(), minimum, maximum, out))
            return fail("%s: %s=%s is not a whole number from %ld to %ld", where.c_str(), name, quoted(attribute.value()).c_str(),
                        minimum, maximum);
        return true;
    }

    // Same contract as readInt, but without a range: callers that need one, as for opacity, test
    // the result themselves.
    bool readFloat(const pugi::xml_node& node, const char* name, float fallback, float& out, const std::string& where) {
        pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) {
            out = fallback;
            return true;
        }
        if (!parseFloat(attribute.value(), out))
            return fail("%s: %s=%s is not a number", where.c_str(), name, quoted(attribute.value()).c_str());
        return true;
    }

    bool parseMap(const pugi::xml_node& root);
    bool parseChildren(const pugi::xml_node& parent, const GroupState& group, int depth);
    bool parseProperties(const pugi::xml_node& owner, ValueMap& out, const std::string& where, int depth = 0);
    bool parseMapTileset(const pugi::xml_node& node);
    bool parseTileset(const pugi::xml_node& node, const std::string& fileDirectory, const std::string& where,
                      TMXTilesetInfo& tileset);
    bool parseLayer(const pugi::xml_node& node, const GroupState& group);
    bool parseLayerData(const pugi::xml_node& data, const std::string& where, size_t cells, std::vector<uint32_t>& raw);
    bool finish();

    TMXMapInfo& _map;
    std::string _baseDirectory;
    std::string _error;
    // Cells of the layers read so far, added up across the whole document for the MAX_TOTAL_CELLS
    // limit.
    size_t _totalCells = 0;
};

// Parses the buffer, walks the tree, then runs finish, which needs the complete set of tilesets
// and layers. The XML tree is local, so whatever the map keeps has to be copied out of it before
// this returns.
bool TMXParser::parseDocument(const void* data, size_t size) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(data, size);
    if (!result) return fail("not well-formed XML at byte %ld: %s", static_cast<long>(result.offset), result.description());
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "map") != 0) return fail("the root element is <%s>, expected <map>", root.name());
    return parseMap(root) && finish();
}

bool TMXParser::parseMap(const pugi::xml_node& root) {
    // A map without the attribute counts as orthogonal.
    const char* orientation = root.attribute("orientation").as_string("orthogonal");
    if (std::strcmp(orientation, "orthogonal") != 0)
        return fail("orientation %s is not supported (only orthogonal maps)", quoted(orientation).c_str());
    long infinite = 0;
    if (!readInt(root, "infinite", 0, 1, 0, infinite, "map")) return false;
    if (infinite) return fail("infinite maps (chunked layer data) are not supported");

    long width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    // Presence is tested first because readInt would accept a missing attribute and return the
    // fallback 0, which is outside the allowed 1 and up.
    for (const char* name : {"width", "height", "tilewidth", "tileheight"})
        if (!root.attribute(name)) return fail("<map> has no %s", name);
    if (!readInt(root, "width", 1, TMXMapInfo::MAX_MAP_SIDE, 0, width, "map") ||
        !readInt(root, "height", 1, TMXMapInfo::MAX_MAP_SIDE, 0, height, "map") ||
        !readInt(root, "tilewidth", 1, MAX_PIXELS, 0, tileWidth, "map") ||
        !readInt(root, "tileheight", 1, MAX_PIXELS, 0, tileHeight, "map"))
        return false;
    // The size must be stored before parseChildren runs, because parseLayer uses it for layers
    // that state no size of their own.
    _map._width = static_cast<int>(width);
    _map._height = static_cast<int>(height);
    _map._tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    if (!parseProperties(root, _map._properties, "map")) return false;
    return parseChildren(root, GroupState(), 0);
}

// Walks the children in document order and recurses into groups. Layers from nested groups land in
// the same flat list, so their order there is the order in the file, and the group's settings
// survive only as merged into each layer.
bool TMXParser::parseChildren(const pugi::xml_node& parent, const GroupState& group, int depth) {
    for (pugi::xml_node child : parent.children()) {
        const char* name = child.name();
        if (std::strcmp(name, "tileset") == 0) {
            if (depth > 0) return fail("a <tileset> inside a group layer");
            if (!parseMapTileset(child)) return false;
        } else if (std::strcmp(name, "layer") == 0) {
            if (!parseLayer(child, group)) return false;
        } else if (std::strcmp(name, "objectgroup") == 0) {
            // Only the name of an object group is kept; its objects are not read.
            _map._objectGroupNames.emplace_back(child.attribute("name").as_string());
        } else if (std::strcmp(name, "group") == 0) {
            // The map itself is depth 0, so 64 groups inside one another pass and the 65th fails.
            if (depth + 1 > MAX_GROUP_DEPTH) return fail("group layers nested deeper than %d", MAX_GROUP_DEPTH);
            std::string where = std::string("group '") + child.attribute("name").as_string() + "'";
            GroupState inner = group;
            long visible = 1;
            float opacity = 1.f, offsetX = 0.f, offsetY = 0.f;
            if (!readInt(child, "visible", 0, 1, 1, visible, where) || !readFloat(child, "opacity", 1.f, opacity, where) ||
                !readFloat(child, "offsetx", 0.f, offsetX, where) || !readFloat(child, "offsety", 0.f, offsetY, where))
                return false;
            if (opacity < 0.f || opacity > 1.f) return fail("%s: opacity %g is outside 0..1", where.c_str(), static_cast<double>(opacity));
            // A hidden group hides what it holds whatever the inner layers say, opacities multiply
            // and offsets add. A group at 0.5 inside another at 0.5 passes on 0.25.
            inner.visible = inner.visible && visible != 0;
            inner.opacity *= opacity;
            inner.offset += Vec2(offsetX, offsetY);
            if (!parseChildren(child, inner, depth + 1)) return false;
        }
        // Image layers, editor settings and unknown elements carry nothing a tile map draws.
    }
    return true;
}

// Reads the <properties> of `owner` into `out`, converting each value by its declared type. When a
// name occurs twice, the later one replaces the earlier. `where` grows with each nesting level, so
// an error names the full path to the property.
bool TMXParser::parseProperties(const pugi::xml_node& owner, ValueMap& out, const std::string& where, int depth) {
    if (depth > MAX_PROPERTY_DEPTH) return fail("%s: class properties nested deeper than %d", where.c_str(), MAX_PROPERTY_DEPTH);
    for (pugi::xml_node properties : owner.children("properties")) {
        for (pugi::xml_node property : properties.children("property")) {
            pugi::xml_attribute nameAttribute = property.attribute("name");
            if (!nameAttribute) return fail("%s: a <property> has no name", where.c_str());
            std::string name = nameAttribute.value();
            std::string type = property.attribute("type").as_string();
            // Multi-line strings are written as element text instead of a value attribute.
            pugi::xml_attribute valueAttribute = property.attribute("value");
            const char* text = valueAttribute ? valueAttribute.value() : property.child_value();
            std::string what = where + " property '" + name + "'";
            if (type.empty() || type == "string" || type == "file" || type == "color") {
                out[name] = Value(std::string(text));
            } else if (type == "int" || type == "object") {
                // An empty value leaves 0. The 32-bit bounds make the cast to int below lossless
                // even where long has 64 bits.
                long value = 0;
                if (*text && !parseLong(text, INT32_MIN, INT32_MAX, value))
                    return fail("%s: %s is not a whole number", what.c_str(), quoted(text).c_str());
                out[name] = Value(static_cast<int>(value));
            } else if (type == "float") {
                float value = 0.f;
                if (*text && !parseFloat(text, value)) return fail("%s: %s is not a number", what.c_str(), quoted(text).c_str());
                out[name] = Value(value);
            } else if (type == "bool") {
                std::string value = text;
                // The text must be one of the accepted spellings; an empty value counts as false.
                if (value == "true" || value == "1") {
                    out[name] = Value(true);
                } else if (value.empty() || value == "false" || value == "0") {
                    out[name] = Value(false);
                } else {
                    return fail("%s: %s is not true or false", what.c_str(), quoted(text).c_str());
                }
            } else if (type == "class") {
                // The members of a class property sit in a <properties> element inside it, so the
                // same function reads them into a map of their own, one level deeper.
                ValueMap members;
                if (!parseProperties(property, members, what, depth + 1)) return false;
                out[name] = Value(std::move(members));
            } else {
                // A type from a newer Tiled: keep the text rather than lose the property.
                out[name] = Value(std::string(text));
            }
        }
    }
    return true;
}

// Reads a tileset written in the map itself or named by `source`. The firstgid comes from the
// map's element in both cases, because an external tileset can be used by several maps at
// different positions.
bool TMXParser::parseMapTileset(const pugi::xml_node& node) {
    long firstGid = 0;
    if (!node.attribute("firstgid")) return fail("a <tileset> has no firstgid");
    if (!readInt(node, "firstgid", 1, MAX_GID, 0, firstGid, "tileset")) return false;

    TMXTilesetInfo tileset;
    // Set before parseTileset, which adds it to the tile count to check the end of the range.
    tileset.firstGid = static_cast<uint32_t>(firstGid);
    pugi::xml_attribute source = node.attribute("source");
    if (!source) {
        std::string where = std::string("tileset '") + node.attribute("name").as_string() + "'";
        if (!parseTileset(node, _baseDirectory, where, tileset)) return false;
    } else {
        std::string where = std::string("tileset ") + quoted(source.value());
        std::string path, why;
        if (!joinRelative(_baseDirectory, source.value(), path, why)) return fail("%s: %s", where.c_str(), why.c_str());
        std::string fullPath = resolveFile(path);
        std::vector<uint8_t> bytes;
        // An empty resolved path is treated like a failed read, so both end in the same message.
        if (fullPath.empty() || !readFile(fullPath, bytes)) return fail("%s: file %s not found", where.c_str(), quoted(path.c_str()).c_str());
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
        if (!result)
            return fail("%s: not well-formed XML at byte %ld: %s", where.c_str(), static_cast<long>(result.offset), result.description());
        pugi::xml_node root = document.document_element();
        if (std::strcmp(root.name(), "tileset") != 0)
            return fail("%s: the root element is <%s>, expected <tileset>", where.c_str(), root.name());
        // Only one step from map to tileset file is followed, which also rules out files that name
        // each other in a circle.
        if (root.attribute("source")) return fail("%s: an external tileset names another external tileset", where.c_str());
        // Image names in an external tileset are relative to that tileset's own folder, not to the
        // map's, so the folder of the resolved file is passed on.
        if (!parseTileset(root, directoryOf(fullPath), where, tileset)) return false;
    }
    // Added in document order; finish sorts the list before any lookup by GID.
    _map._tilesets.push_back(std::move(tileset));
    return true;
}

// Fills `tileset` from its element; `fileDirectory` is the folder its image names are joined to.
// There are two kinds: one image cut into a grid, and a collection with an image per tile. They
// differ in how the number of tiles is found, which is why the <tile> elements are read before the
// count is worked out.
bool TMXParser::parseTileset(const pugi::xml_node& node, const std::string& fileDirectory, const std::string& where,
                             TMXTilesetInfo& tileset) {
    tileset.name = node.attribute("name").as_string();
    // For tileCount and columns, -1 means the file does not state them. It cannot come from the
    // file, since readInt accepts nothing below 0 for either.
    long tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, tileCount = -1, columns = -1;
    if (!node.attribute("tilewidth") || !node.attribute("tileheight"))
        return fail("%s: tilewidth and tileheight are required", where.c_str());
    if (!readInt(node, "tilewidth", 1, MAX_PIXELS, 0, tileWidth, where) ||
        !readInt(node, "tileheight", 1, MAX_PIXELS, 0, tileHeight, where) ||
        !readInt(node, "spacing", 0, MAX_PIXELS, 0, spacing, where) || !readInt(node, "margin", 0, MAX_PIXELS, 0, margin, where) ||
        !readInt(node, "tilecount", 0, MAX_GID, -1, tileCount, where) || !readInt(node, "columns", 0, MAX_PIXELS, -1, columns, where))
        return false;
    tileset.tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    tileset.spacing = static_cast<int>(spacing);
    tileset.margin = static_cast<int>(margin);

    if (pugi::xml_node offset = node.child("tileoffset")) {
        float x = 0.f, y = 0.f;
        if (!readFloat(offset, "x", 0.f, x, where) || !readFloat(offset, "y", 0.f, y, where)) return false;
        tileset.tileOffset = Vec2(x, y);
    }
    if (!parseProperties(node, tileset.properties, where)) return false;

    pugi::xml_node image = node.child("image");
    long imageWidth = 0, imageHeight = 0;
    if (image) {
        std::string why;
        // An <image> without a source gives an empty name here, which joinRelative refuses.
        if (!joinRelative(fileDirectory, image.attribute("source").as_string(), tileset.imageSource, why))
            return fail("%s: image: %s", where.c_str(), why.c_str());
        if (!readInt(image, "width", 0, MAX_PIXELS, 0, imageWidth, where) || !readInt(image, "height", 0, MAX_PIXELS, 0, imageHeight, where))
            return false;
        tileset.imageSize = Size(static_cast<float>(imageWidth), static_cast<float>(imageHeight));
        tileset.transparentColor = image.attribute("trans").as_string();
    }

    uint32_t maxTileId = 0;
    // Needed beside maxTileId because a collection whose only tile has id 0 would look the same as
    // one with no tiles.
    bool anyTile = false;
    for (pugi::xml_node tile : node.children("tile")) {
        uint32_t id = 0;
        // The id is local to the tileset, starting at 0. A missing attribute reads as empty text,
        // which parseUnsigned refuses.
        if (!parseUnsigned(tile.attribute("id").value(), id) || id > MAX_GID)
            return fail("%s: a <tile> has no valid id (%s)", where.c_str(), quoted(tile.attribute("id").value()).c_str());
        anyTile = true;
        maxTileId = std::max(maxTileId, id);
        std::string tileWhere = where + " tile " + std::to_string(id);
        ValueMap properties;
        if (!parseProperties(tile, properties, tileWhere)) return false;
        // Tiles without properties get no entry, so the map holds only ids with something to find.
        if (!properties.empty()) tileset.tileProperties[id] = std::move(properties);
        // Tiled 1.9 wrote the tile's class as `class`; every other version as `type`.
        const char* tileClass = tile.attribute("type") ? tile.attribute("type").value() : tile.attribute("class").as_string();
        if (*tileClass) tileset.tileClasses[id] = tileClass;
        if (pugi::xml_node tileImage = tile.child("image")) {
            std::string path, why;
            if (!joinRelative(fileDirectory, tileImage.attribute("source").as_string(), path, why))
                return fail("%s: image: %s", tileWhere.c_str(), why.c_str());
            tileset.tileImages[id] = path;
        }
    }

    if (image) {
        // Files from before tilecount/columns were written give only the image size.
        long stepX = tileWidth + spacing, stepY = tileHeight + spacing;
        // n tiles take 2 * margin + n * tile + (n - 1) * spacing pixels, which solved for n gives
        // this division. An image 265 wide with 32-pixel tiles, margin 1 and spacing 1 holds (265
        // - 2 + 1) / 33 = 8. The lower bound of 0 covers margins wider than the image; an unstated
        // size gives 0 as well.
        long fitX = imageWidth > 0 ? std::max(0L, (imageWidth - 2 * margin + spacing) / stepX) : 0;
        long fitY = imageHeight > 0 ? std::max(0L, (imageHeight - 2 * margin + spacing) / stepY) : 0;
        // Numbers written in the file win over those worked out from the image size.
        if (columns < 0) columns = fitX;
        if (tileCount < 0) {
            if (imageWidth > 0 && imageHeight > 0) {
                tileCount = fitX * fitY;
            } else {
                // Very old files state neither; the range is settled once all tilesets are known.
                tileset.sizedByImage = true;
                // Only a placeholder: finish replaces it with the distance to the next tileset. At
                // 0 it also passes the columns test below.
                tileCount = 0;
            }
        }
        // Tiles without a column count could not be placed in the image's grid.
        if (tileCount > 0 && columns <= 0) return fail("%s: columns must be at least 1 for a tileset image", where.c_str());
    } else {
        // An image collection: ids may have gaps, so the highest id bounds the range.
        if (columns < 0) columns = 0;
        if (tileCount < 0) tileCount = 0;
        // With tiles 0, 1 and 7 a file may state a tilecount of 3, but id 7 must still be
        // reachable, so the count becomes 8. The ids in the gaps fall inside the range without
        // having an image.
        if (anyTile) tileCount = std::max(tileCount, static_cast<long>(maxTileId) + 1);
        if (tileCount > 0 && tileset.tileImages.empty()) return fail("%s: has neither a tileset image nor tile images", where.c_str());
    }
    // The last GID is firstGid + tileCount - 1, so the sum may reach MAX_GID + 1 exactly. It is
    // taken in 64 bits to keep it from wrapping.
    if (static_cast<uint64_t>(tileset.firstGid) + static_cast<uint64_t>(tileCount) > static_cast<uint64_t>(MAX_GID) + 1)
        return fail("%s: firstgid %u + tilecount %ld runs past the largest GID", where.c_str(), tileset.firstGid, tileCount);
    tileset.tileCount = static_cast<uint32_t>(tileCount);
    tileset.columns = static_cast<int>(columns);
    return true;
}

// Reads one layer, merges the settings of its enclosing groups into it and appends it to the map.
// Its GIDs are not checked against the tilesets here; finish does that once all of them are known.
bool TMXParser::parseLayer(const pugi::xml_node& node, const GroupState& group) {
    TMXLayerInfo layer;
    layer.name = node.attribute("name").as_string();
    std::string where = "layer " + quoted(layer.name.c_str());
    long width = 0, height = 0, visible = 1;
    float opacity = 1.f, offsetX = 0.f, offsetY = 0.f;
    // A layer without its own width or height takes the map's.
    if (!readInt(node, "width", 1, TMXMapInfo::MAX_MAP_SIDE, _map._width, width, where) ||
        !readInt(node, "height", 1, TMXMapInfo::MAX_MAP_SIDE, _map._height, height, where) ||
        !readInt(node, "visible", 0, 1, 1, visible, where) || !readFloat(node, "opacity", 1.f, opacity, where) ||
        !readFloat(node, "offsetx", 0.f, offsetX, where) || !readFloat(node, "offsety", 0.f, offsetY, where))
        return false;
    if (opacity < 0.f || opacity > 1.f) return fail("%s: opacity %g is outside 0..1", where.c_str(), static_cast<double>(opacity));
    layer.width = static_cast<int>(width);
    layer.height = static_cast<int>(height);
    layer.visible = group.visible && visible != 0;
    layer.opacity = group.opacity * opacity;
    layer.offset = group.offset + Vec2(offsetX, offsetY);
    if (!parseProperties(node, layer.properties, where)) return false;

    size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Counted before the cell data is decoded, so a document over the limit is refused before
    // memory is set aside for this layer's cells.
    _totalCells += cells;
    if (_totalCells > TMXMapInfo::MAX_TOTAL_CELLS)
        return fail("%s: the layers hold more than %zu cells in all", where.c_str(), TMXMapInfo::MAX_TOTAL_CELLS);
    pugi::xml_node data = node.child("data");
    if (!data) return fail("%s: has no <data>", where.c_str());
    std::vector<uint32_t> raw;
    if (!parseLayerData(data, where, cells, raw)) return false;

    // Splits each raw value into tile number and flip flags: 0x80000005 becomes GID 5 with flag
    // 0x80000000. The two masks complement each other, so no bit is lost, and both vectors keep
    // the same index per cell.
    layer.gids.resize(cells);
    layer.flags.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        layer.gids[i] = raw[i] & MAX_GID;
        layer.flags[i] = raw[i] & TMX_FLAGS_MASK;
    }
    _map._layers.push_back(std::move(layer));
    return true;
}

// Decodes the cell data into `raw`, one value per cell with the flip bits still in place. The data
// is <tile> elements, csv text, or base64 with optional zlib or gzip compression. parseLayer reads
// `cells` entries afterwards, so each successful way out must leave that many.
bool TMXParser::parseLayerData(const pugi::xml_node& data, const std::string& where, size_t cells, std::vector<uint32_t>& raw) {
    if (data.child("chunk")) return fail("%s: chunked (infinite) layer data is not supported", where.c_str());
    std::string encoding = data.attribute("encoding").as_string();
    std::string compression = data.attribute("compression").as_string();
    std::string why;
    if (encoding.empty()) {
        if (!compression.empty()) return fail("%s: compression without base64 encoding", where.c_str());
        raw.reserve(cells);
        for (pugi::xml_node tile : data.children("tile")) {
            // Stops at the first surplus element, so `raw` never grows past the expected size.
            if (raw.size() == cells) return fail("%s: more than %zu <tile> elements", where.c_str(), cells);
            uint32_t gid = 0;
            pugi::xml_attribute attribute = tile.attribute("gid");
            // A <tile> without a gid is an empty cell and keeps the 0.
            if (attribute && !parseUnsigned(attribute.value(), gid))
                return fail("%s: <tile gid=%s> is not a GID", where.c_str(), quoted(attribute.value()).c_str());
            raw.push_back(gid);
        }
        if (raw.size() != cells) return fail("%s: %zu <tile> elements, expected %zu", where.c_str(), raw.size(), cells);
        return true;
    }
    if (encoding == "csv") {
        if (!compression.empty()) return fail("%s: compression %s with csv encoding", where.c_str(), quoted(compression.c_str()).c_str());
        if (!TMXDataDecoder::decodeCsv(data.child_value(), cells, raw, why)) return fail("%s: %s", where.c_str(), why.c_str());
        return true;
    }
    if (encoding != "base64") return fail("%s: unknown data encoding %s", where.c_str(), quoted(encoding.c_str()).c_str());

    std::vector<uint8_t> bytes;
    if (!TMXDataDecoder::decodeBase64(data.child_value(), bytes, why)) return fail("%s: %s", where.c_str(), why.c_str());
    // Each cell is stored as four bytes.
    size_t expected = cells * 4;
    if (compression == "zlib" || compression == "gzip") {
        std::vector<uint8_t> inflated;
        if (!TMXDataDecoder::inflate(bytes, compression == "gzip", expected, inflated, why))
            return fail("%s: %s data: %s", where.c_str(), compression.c_str(), why.c_str());
        bytes.swap(inflated);
    } else if (compression == "zstd") {
        return fail("%s: zstd-compressed layer data is not supported (save the map with zlib, gzip or csv)", where.c_str());
    } else if (!compression.empty()) {
        return fail("%s: unknown compression %s", where.c_str(), quoted(compression.c_str()).c_str());
    }
    // Covers both plain and inflated data. The loop below indexes four bytes for each cell and
    // relies on this exact size.
    if (bytes.size() != expected)
        return fail("%s: %zu bytes of cell data, expected %zu (%zu cells)", where.c_str(), bytes.size(), expected, cells);
    raw.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        const uint8_t* p = &bytes[i * 4];
        // The bytes are stored lowest first; putting them together by shifts gives the same result
        // on any processor. 05 00 00 80 becomes 0x80000005.
        raw[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    }
    return true;
}

// Does the work that needs the whole document. The order matters: sort, refuse duplicates, settle
// open ranges, and only then look up GIDs, since getTilesetForGid depends on all three.
bool TMXParser::finish() {
    std::vector<TMXTilesetInfo>& tilesets = _map._tilesets;
    // A file may list its tilesets in any order, but getTilesetForGid does a binary search by
    // firstGid.
    std::stable_sort(tilesets.begin(), tilesets.end(),
                     [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
    // After sorting, equal values are neighbours, so comparing each with the one before finds
    // every duplicate.
    for (size_t i = 1; i < tilesets.size(); ++i)
        if (tilesets[i].firstGid == tilesets[i - 1].firstGid) return fail("two tilesets have firstgid %u", tilesets[i].firstGid);

    for (size_t i = 0; i < tilesets.size(); ++i) {
        if (!tilesets[i].sizedByImage) continue;
        // A tileset of unknown size reaches up to the next one, and the last reaches up to the
        // largest GID. With firstgids 1 and 101 the first gets 100 tiles.
        uint32_t end = i + 1 < tilesets.size() ? tilesets[i + 1].firstGid : MAX_GID + 1;
        tilesets[i].tileCount = end - tilesets[i].firstGid;
    }

    for (const TMXTilesetInfo& tileset : tilesets) {
        for (const auto& entry : tileset.tileProperties) {
            // Turns the id within the tileset into a GID of the map. Ranges may overlap: if one
            // tileset covers 1 to 100 and the next starts at 51, id 60 of the first becomes GID
            // 61, which a lookup assigns to the second, so its properties are skipped.
            uint32_t gid = tileset.firstGid + entry.first;
            // A tile outside the tileset's range would shadow another tileset's GIDs; Tiled keeps
            // such leftovers when an image shrinks.
            if (!tileset.containsGid(gid) || _map.getTilesetForGid(gid) != &tileset) {
                ENGINE_LOG_WARNING("TMX %s: tileset '%s' tile %u lies outside the tileset; its properties are ignored",
                                   _map._sourceName.c_str(), tileset.name.c_str(), entry.first);
                continue;
            }
            // Keyed by GID for the whole map, so getPropertiesForGid needs one search and no
            // tileset.
            _map._tileProperties[gid] = entry.second;
        }
    }

    // Once this has passed, each nonzero GID read from the file has a tileset. The message turns
    // the index back into column and row: index 23 in a layer 10 wide is cell (3, 2).
    for (const TMXLayerInfo& layer : _map._layers) {
        for (size_t i = 0; i < layer.gids.size(); ++i) {
            uint32_t gid = layer.gids[i];
            if (gid != 0 && !_map.getTilesetForGid(gid))
                return fail("layer '%s' cell (%zu, %zu) has GID %u, which no tileset covers", layer.name.c_str(),
                            i % static_cast<size_t>(layer.width), i / static_cast<size_t>(layer.width), gid);
        }
    }
    return true;
}

std::unique_ptr<TMXMapInfo> TMXMapInfo::createFromFile(const std::string& tmxFile) {
    std::string fullPath = resolveFile(tmxFile);
    std::vector<uint8_t> bytes;
    if (fullPath.empty() || !readFile(fullPath, bytes)) {
        ENGINE_LOG_ERROR("TMX %s: file not found", tmxFile.c_str());
        return nullptr;
    }
    // The folder comes from the resolved path, so neighbouring files are looked for where the map
    // was really found, while messages carry the name the caller used.
    return createFromMemory(bytes.data(), bytes.size(), directoryOf(fullPath), tmxFile);
}

std::unique_ptr<TMXMapInfo> TMXMapInfo::createFromMemory(const void* data, size_t size, const std::string& baseDirectory,
                                                         const std::string& sourceName) {
    std::unique_ptr<TMXMapInfo> map(new TMXMapInfo());
    // Set before parsing, because the warnings in finish already print it.
    map->_sourceName = sourceName;
    TMXParser parser(*map, baseDirectory);
    if (!parser.parseDocument(data, size)) {
        ENGINE_LOG_ERROR("TMX %s: %s", sourceName.c_str(), parser.error().c_str());
        // The half-filled map is destroyed with the unique_ptr here.
        return nullptr;
    }
    return map;
}

// Returns the first layer with exactly this name, so of several with the same name the later ones
// cannot be reached this way. The pointer refers into the map and is valid only as long as the map
// is.
const TMXLayerInfo* TMXMapInfo::getLayer(const std::string& name) const {
    for (const TMXLayerInfo& layer : _layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

// Finds the tileset that covers `gid`, ignoring flip bits; nullptr for 0 and for a GID in no
// range. Needs `_tilesets` sorted by firstGid.
const TMXTilesetInfo* TMXMapInfo::getTilesetForGid(uint32_t gid) const {
    gid &= MAX_GID;
    if (gid == 0) return nullptr;
    // Finds the first tileset that starts beyond the GID; the one before it is the only candidate.
    // With firstgids 1 and 101, GID 100 leads to the first and 101 to the second. If even the
    // first starts beyond the GID, there is no candidate.
    auto after = std::upper_bound(_tilesets.begin(), _tilesets.end(), gid,
                                  [](uint32_t value, const TMXTilesetInfo& tileset) { return value < tileset.firstGid; });
    if (after == _tilesets.begin()) return nullptr;
    const TMXTilesetInfo& tileset = *(after - 1);
    // Ranges can have gaps between them, so starting at or below the GID is not enough.
    return tileset.containsGid(gid) ? &tileset : nullptr;
}

// Flip bits are ignored, so a flipped tile finds the same properties. nullptr means the tile has
// none or the GID is unknown; the two are not told apart.
const ValueMap* TMXMapInfo::getPropertiesForGid(uint32_t gid) const {
    auto found = _tileProperties.find(gid & MAX_GID);
    return found == _tileProperties.end() ? nullptr : &found->second;
}

}  // namespace engine
