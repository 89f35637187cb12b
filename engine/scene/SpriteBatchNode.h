// A container for sprites that all show pieces of one texture, drawn as one batch.
// The renderer batches consecutive quads of a texture, so children draw in one call.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create(const std::string& imageFile, int capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = 29);
    bool initWithTexture(Texture2D* texture, int capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return _texture; }

private:
    Texture2D* _texture = nullptr;
};

}  // namespace engine
