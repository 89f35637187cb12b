#include "BulletCache.h"

#include <algorithm>

#include "Bullet.h"
#include "Entity.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {
// Key of the once-a-frame search for bullets that meet, among the pool's timers.
const char* const kMeetingKey = "meetings";
}  // namespace

BulletCache* BulletCache::createWithCount(int count) { return createWithInit<BulletCache>(count); }

bool BulletCache::init() { return init(kBulletCount); }

bool BulletCache::init(int count) {
    if (!Sprite::init() || count <= 0) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("bullet.png");
    if (!frame) {
        ENGINE_LOG_ERROR("BulletCache: the sprite sheet has no \"bullet.png\"; no bullets this stage");
        return false;
    }
    batch = SpriteBatchNode::createWithTexture(frame->getTexture(), kBatchCapacity);
    addChild(batch);
    bullets.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Bullet* bullet = Bullet::createBullet();
        if (!bullet) return false;
        bullet->setVisible(false);
        batch->addChild(bullet);
        bullets.push_back(bullet);
    }
    nextBullet = 0;
    const size_t n = bullets.size();
    airborne.reserve(n);
    sweep.reserve(n);
    listedAirborne.assign(n, 0);
    listedInSweep.assign(n, 0);
    boxes.assign(n, Rect::ZERO);
    players.assign(n, 0);
    meetings.reserve(n * (n - 1) / 2);  // every pair at once, the worst case
    // A timer, not a per-frame handler: timers run after every bullet's step of the frame.
    schedule([this](float) { cancelMeetingBullets(); }, 0.f, kMeetingKey);
    return true;
}

float BulletCache::headingFor(const Vec2& v, float previous) {
    // Later rules override earlier ones; shooters only ever pass one axis.
    float heading = previous;
    if (v.y > 0.f) heading = 0.f;
    if (v.y < 0.f) heading = 180.f;
    if (v.x > 0.f) heading = 90.f;
    if (v.x < 0.f) heading = 270.f;
    return heading;
}

void BulletCache::shootBulletFrom(const Vec2& start, const Vec2& velocity, const std::string& frameName,
                                  bool isPlayerBullet, Entity* owner) {
    if (bullets.empty()) return;
    if (nextBullet >= static_cast<int>(bullets.size())) nextBullet = 0;
    shootPooledBullet(nextBullet, start, velocity, frameName, isPlayerBullet, owner);
    if (++nextBullet >= static_cast<int>(bullets.size())) nextBullet = 0;
}

void BulletCache::shootPooledBullet(int index, const Vec2& start, const Vec2& velocity, const std::string& frameName,
                                    bool isPlayerBullet, Entity* owner) {
    if (index < 0 || index >= static_cast<int>(bullets.size())) return;
    Bullet* bullet = bullets[static_cast<size_t>(index)];
    bullet->setRotation(headingFor(velocity, bullet->getRotation()));
    bullet->shootBullet(start, velocity, frameName, isPlayerBullet, owner);
    if (listedAirborne[static_cast<size_t>(index)]) return;
    listedAirborne[static_cast<size_t>(index)] = 1;
    airborne.insert(std::lower_bound(airborne.begin(), airborne.end(), index), index);
}

bool BulletCache::isBulletCollidingWithRect(const Rect& rect, bool isPlayerBullet) {
    for (int index : airborne) {
        Bullet* bullet = bullets[static_cast<size_t>(index)];
        if (!bullet->isVisible() || bullet->getIsPlayerBullet() != isPlayerBullet) continue;
        if (!bullet->getBoundingBox().intersectsRect(rect)) continue;
        bullet->takeOutOfPlay();
        return true;
    }
    return false;
}

bool BulletCache::hasPlayerBulletInFlight() const {
    for (int index : airborne) {
        const Bullet* bullet = bullets[static_cast<size_t>(index)];
        if (bullet->isVisible() && bullet->getIsPlayerBullet()) return true;
    }
    return false;
}

bool BulletCache::isPlayerBulletCollidingWithRect(const Rect& rect) { return isBulletCollidingWithRect(rect, true); }

bool BulletCache::isEnemyBulletCollidingWithRect(const Rect& rect) { return isBulletCollidingWithRect(rect, false); }

void BulletCache::cancelMeetingBullets() {
    if (!syncSweep()) return;  // no player's bullet in flight: nothing can meet
    sortByLeftEdge();
    findMeetings();
    for (const Meeting& meeting : meetings) {
        Bullet* first = bullets[static_cast<size_t>(meeting.first)];
        Bullet* second = bullets[static_cast<size_t>(meeting.second)];
        if (!first->isVisible() || !second->isVisible()) continue;  // already met another
        first->vanish();
        second->vanish();
    }
}

// Out of play is hidden, however the flight ended; a bullet hidden and shot again since the last
// frame simply stays listed. Each bullet is read once, in pool order, into `boxes`.
bool BulletCache::syncSweep() {
    bool player = false;
    size_t kept = 0;
    for (int index : airborne) {
        const auto i = static_cast<size_t>(index);
        const Bullet* bullet = bullets[i];
        if (!bullet->isVisible()) {
            listedAirborne[i] = 0;
            continue;
        }
        airborne[kept++] = index;
        boxes[i] = bullet->getBoundingBox();
        players[i] = bullet->ownerIsPlayer();
        player = player || players[i];
        if (listedInSweep[i]) continue;
        listedInSweep[i] = 1;
        sweep.push_back({0.f, index});
    }
    airborne.resize(kept);
    kept = 0;
    for (const Flight& flight : sweep) {
        const auto i = static_cast<size_t>(flight.index);
        if (!listedAirborne[i]) {
            listedInSweep[i] = 0;
            continue;
        }
        sweep[kept++] = {boxes[i].getMinX(), flight.index};
    }
    sweep.resize(kept);
    return player;
}

// Insertion sort: bullets keep their order from one frame to the next but for the few that were
// shot, left play or passed each other, so this is linear in practice.
void BulletCache::sortByLeftEdge() {
    for (size_t k = 1; k < sweep.size(); ++k) {
        const Flight flight = sweep[k];
        size_t m = k;
        for (; m > 0 && sweep[m - 1].left > flight.left; --m) sweep[m] = sweep[m - 1];
        sweep[m] = flight;
    }
}

// Sweep along x: only boxes whose left edge lies within another's width are compared, so the
// search is linear in the bullets in flight rather than quadratic.
void BulletCache::findMeetings() {
    meetings.clear();
    const size_t n = sweep.size();
    for (size_t a = 0; a < n; ++a) {
        const int one = sweep[a].index;
        const Rect& box = boxes[static_cast<size_t>(one)];
        const bool onePlayer = players[static_cast<size_t>(one)];
        for (size_t b = a + 1; b < n && sweep[b].left <= box.getMaxX(); ++b) {
            const int other = sweep[b].index;
            const bool otherPlayer = players[static_cast<size_t>(other)];
            if ((!onePlayer && !otherPlayer) || !box.intersectsRect(boxes[static_cast<size_t>(other)])) continue;
            const bool oneFirst = onePlayer && (!otherPlayer || one < other);
            meetings.push_back(oneFirst ? Meeting{one, other} : Meeting{other, one});
        }
    }
    std::sort(meetings.begin(), meetings.end(), [](const Meeting& x, const Meeting& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
}
