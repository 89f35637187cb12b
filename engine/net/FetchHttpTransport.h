// The browser build's transport: each transfer is an asynchronous browser request (emscripten's
// fetch API over XMLHttpRequest) reported from the browser's event loop, so no thread is needed.
// The browser owns TLS (its own trust store; a CA file cannot be added) and follows redirects
// itself; the scheme check, both time-outs and the body size limit are kept here.
// Compiled only under emscripten.
#pragma once

#ifdef __EMSCRIPTEN__

#include "engine/net/HttpTransport.h"

#include <unordered_map>

struct emscripten_fetch_t;

namespace engine {

class FetchHttpTransport final : public HttpTransport {
public:
    explicit FetchHttpTransport(Completion completion);
    ~FetchHttpTransport() override;

    void start(HttpTransferSpec spec) override;
    void cancel(std::uint64_t id) override;
    void shutdown() override;

    /// How often the time-outs of running transfers are checked, in milliseconds.
    static constexpr double kWatchIntervalMs = 100.0;

private:
    struct Transfer;

    static void onSuccess(emscripten_fetch_t* fetch);
    static void onError(emscripten_fetch_t* fetch);
    static void onProgress(emscripten_fetch_t* fetch);
    static void onReadyStateChange(emscripten_fetch_t* fetch);
    static void onWatch(void* self);

    /// Reports `transfer` (with `error` when it failed before completing) and closes its request.
    void finish(Transfer* transfer, emscripten_fetch_t* fetch, const char* error);
    void abort(Transfer* transfer, const std::string& reason);
    void updateWatch();

    Completion _completion;
    std::unordered_map<std::uint64_t, Transfer*> _active;  // owned
    long _watchId = 0;
    bool _shutDown = false;
};

}  // namespace engine

#endif  // __EMSCRIPTEN__
