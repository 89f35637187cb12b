// A page for the browser tests of the HTTP client: the engine's real HttpClient over the fetch
// transport, driven from the page. http_check_get() sends a request; each response is handed to
// the page's Module.httpResults as {tag, succeeded, code, body (bytes), error}.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

using namespace engine;

namespace {
// clang-format off
EM_JS(void, http_check_report, (const char* tag, int succeeded, int code, const char* body, int size, const char* error), {
    (Module.httpResults = Module.httpResults || []).push({
        tag: UTF8ToString(tag), succeeded: !!succeeded, code: code,
        body: Array.from(HEAPU8.subarray(body, body + size)), error: UTF8ToString(error)});
});
// clang-format on
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void http_check_get(const char* url, const char* tag, int maxBodyBytes,
                                                    int connectSeconds, int readSeconds) {
    HttpClient* client = HttpClient::getInstance();
    client->setMaxBodySize(static_cast<std::size_t>(maxBodyBytes));
    client->setTimeoutForConnect(connectSeconds);
    client->setTimeoutForRead(readSeconds);
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setTag(tag);
    request->setResponseCallback(nullptr, [](HttpClient*, HttpResponse* response) {
        const std::vector<char>& body = *response->getResponseData();
        http_check_report(response->getHttpRequest()->getTag().c_str(), response->isSucceed(),
                          static_cast<int>(response->getResponseCode()), body.data(), static_cast<int>(body.size()),
                          response->getErrorBuffer().c_str());
    });
    client->send(request);
    request->release();
}

/// Requests sent and not yet delivered.
extern "C" EMSCRIPTEN_KEEPALIVE int http_check_pending() {
    return static_cast<int>(HttpClient::getInstance()->getPendingCount());
}

/// Drops the client with whatever is in flight; nothing sent before is reported afterwards.
extern "C" EMSCRIPTEN_KEEPALIVE void http_check_destroy() { HttpClient::destroyInstance(); }

int main() {
    // The director delivers responses once per frame; here the page's frames do it.
    emscripten_set_main_loop([] { HttpClient::getInstance()->dispatchResponses(); }, 0, true);
}
