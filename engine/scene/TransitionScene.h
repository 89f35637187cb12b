// A scene that leads from the running scene to a new one. The new scene is entered (and runs)
// from the start; the old one stops at once and is drawn until it is covered.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* inScene);
    ~TransitionScene() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

protected:
    /// The new scene's pictures too: it is not a child, but it is drawn.
    void prepareOwnTextures(Renderer& renderer, uint8_t opacity) override;
    /// Progress 0..1 of the transition.
    float getProgress() const { return _duration > 0 ? _elapsed / _duration : 1.f; }

private:
    void finish();

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.f;
    float _elapsed = 0.f;
    bool _finished = false;
};

/// Fades the old scene into a colour over the first half, then the colour away from the new scene.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    using TransitionScene::init;
    bool init(float duration, Scene* scene, const Color3B& color);

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

private:
    Color3B _fadeColor;
};

}  // namespace engine
