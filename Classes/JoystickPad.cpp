#include "JoystickPad.h"

#include <cmath>

#include "PlayerEntity.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/input/Controls.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

JoystickPad* JoystickPad::createWithFrameName(const std::string& frameName, float radius) {
    JoystickPad* pad = new JoystickPad();
    if (pad->initWithFrameName(frameName, radius)) {
        pad->autorelease();
        return pad;
    }
    delete pad;
    return nullptr;
}

bool JoystickPad::initWithFrameName(const std::string& frameName, float radius) {
    if (!Sprite::initWithSpriteFrameName(frameName)) return false;
    touchRadius = radius;
    pressed = false;
    scheduleUpdate();
    return true;
}

JoystickPad::~JoystickPad() { removeListener(); }

void JoystickPad::onEnterTransitionDidFinish() {
    Sprite::onEnterTransitionDidFinish();
    if (listener) return;
    listener = EventListenerTouchOneByOne::create();
    listener->retain();
    // Not swallowed: the scene's other listeners still see touches that begin on the pad.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, Event*) { return touchBegan(touch->getLocation()); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { updateDirectionFoTouchLocation(touch->getLocation()); };
    listener->onTouchEnded = [this](Touch*, Event*) { pressed = false; };
    // A cancelled touch releases the pad like an ended one, so a lost finger never keeps driving.
    listener->onTouchCancelled = [this](Touch*, Event*) { pressed = false; };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    // A finger held on the pad through the fade began where nothing listened: take it over now, so
    // it steers from the first frame the pad listens, as a held key does.
    for (Touch* touch : Director::getInstance()->getActiveTouches())
        if (touchBegan(touch->getLocation())) dispatcher->claimTouch(listener, touch->getId());
}

void JoystickPad::onExit() {
    removeListener();
    Sprite::onExit();
}

void JoystickPad::removeListener() {
    if (!listener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    listener->release();
    listener = nullptr;
}

bool JoystickPad::touchBegan(const Vec2& location) {
    if (location.distanceSquared(getPosition()) > touchRadius * touchRadius) return false;
    updateDirectionFoTouchLocation(location);
    pressed = true;
    return true;
}

float JoystickPad::headingForAngle(float a) {
    if (a > -45.f && a <= 45.f) return 90.f;
    if (a > -135.f && a <= -45.f) return 0.f;
    if (a > 45.f && a <= 135.f) return 180.f;
    return 270.f;
}

void JoystickPad::updateDirectionFoTouchLocation(const Vec2& location) {
    Vec2 d = location - getPosition();
    float a = -std::atan2(d.y, d.x) * 57.29578f;
    heading = headingForAngle(a);
}

bool JoystickPad::headingForAction(InputAction action, float& degrees) {
    switch (action) {
        case InputAction::UP: degrees = 0.f; return true;
        case InputAction::RIGHT: degrees = 90.f; return true;
        case InputAction::DOWN: degrees = 180.f; return true;
        case InputAction::LEFT: degrees = 270.f; return true;
        default: return false;
    }
}

void JoystickPad::update(float) {
    // Held keys and gamepads count from the frame the pad listens, as a finger does; a finger on the
    // pad wins over them.
    if (!player || !listener) return;
    InputAction held;
    if (!pressed && !(Controls::getInstance()->getDirection(held) && headingForAction(held, heading))) return;
    // Between lives the tank waits hidden at its spawn point, so it re-enters where the star shows.
    if (!player->isVisible()) return;
    player->setRotation(heading);
    player->updatePosition(player->getPosition() + player->getVelocity());
}
