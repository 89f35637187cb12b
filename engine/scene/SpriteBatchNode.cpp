#include "engine/scene/SpriteBatchNode.h"

#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, int capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(imageFile), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    SpriteBatchNode* batch = new SpriteBatchNode();
    batch->initWithTexture(texture, capacity);
    batch->autorelease();
    return batch;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    if (!Node::init()) return false;
    // Without a texture the batch still holds its children; they draw from their own textures.
    if (texture) assignRetained(_texture, texture);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (_texture) _texture->release();
}

}  // namespace engine
