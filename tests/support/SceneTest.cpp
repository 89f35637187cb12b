/*
 * Runs the director through offscreen frames and feeds it touches for tests. SetUp prepares the
 * folder, the view and then the host; TearDown starts with the director and ends with the folder.
 * Game time advances through runFrames, while touches go straight to the director without waiting
 * for a frame.
 */
#include "support/SceneTest.h"

#include <cmath>
#include <cstdlib>

#include "BuildSettings.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

void SceneTest::SetUp() {
    TempFolderTest::SetUp();
    // Has to follow the base SetUp, which empties the search paths.
    FileUtils::getInstance()->setSearchPaths({FORTVALE_RESOURCES_DIR});
    Director* director = Director::getInstance();
    director->reset();
    GLView* view = GLView::create("Fortvale");
    view->setDesignResolutionSize(800, 480, ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    director->setAnimationInterval(1.0 / 60.0);
    _host = std::make_unique<OffscreenHost>(800, 480);
    ASSERT_TRUE(_host->isValid());
    srand48(0);
}

void SceneTest::TearDown() {
    Director::getInstance()->reset();
    _host.reset();
    TempFolderTest::TearDown();
}

void SceneTest::runFrames(int count) { _host->runFrames(count); }

void SceneTest::runSeconds(float seconds) {
    // The small subtraction keeps float rounding from adding a frame: 0.5 s gives 29.999, so 30
    // frames, and 0.51 s gives 31.
    runFrames(static_cast<int>(std::ceil(seconds * 60.f - 1e-3f)));
}

void EmptySceneTest::SetUp() {
    SceneTest::SetUp();
    scene = Scene::create();
    runScene(scene);
}

void SceneTest::runScene(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    runFrames(1);
}

void SceneTest::touchDown(const Vec2& point, int id) {
    Director::getInstance()->dispatchTouch(Event::TouchCode::BEGAN, id, point);
}

void SceneTest::touchMove(const Vec2& point, int id) {
    Director::getInstance()->dispatchTouch(Event::TouchCode::MOVED, id, point);
}

void SceneTest::touchUp(const Vec2& point, int id) {
    Director::getInstance()->dispatchTouch(Event::TouchCode::ENDED, id, point);
}

void SceneTest::tap(const Vec2& point, int id) {
    touchDown(point, id);
    runFrames(1);
    touchUp(point, id);
}

void SceneTest::tapNode(const Node* node, int id) {
    ASSERT_NE(node, nullptr);
    // The centre is taken in the node's own coordinates, (50, 20) for a 100 x 40 node, then
    // converted to world space.
    const Size& size = node->getContentSize();
    tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)), id);
}

}  // namespace engine::testing
