#include "engine/net/HttpRequest.h"

namespace engine {

void HttpRequest::setResponseCallback(Ref* target, ResponseCallback callback) {
    _callback = std::move(callback);
    _hasTarget = target != nullptr;
    _targetAlive = target ? target->getAliveToken() : nullptr;
}

bool HttpRequest::isBoundTo(Ref* target) const {
    return target && _hasTarget && _targetAlive && _targetAlive == target->getAliveToken();
}

bool HttpRequest::deliverResponse(HttpClient* client, HttpResponse* response) const {
    if (!_callback) return false;
    if (_hasTarget && !(_targetAlive && *_targetAlive)) return false;
    _callback(client, response);
    return true;
}

}  // namespace engine
