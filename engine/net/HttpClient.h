// The shared HTTP client. Requests run on a worker thread; their responses wait in a queue until
// the engine thread collects them with dispatchResponses(), once per frame, in completion order.
#pragma once

#include "engine/net/HttpTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class HttpRequest;
class Ref;

class HttpClient {
public:
    /// The process-wide client, made on first use. Engine thread only, like every member here.
    static HttpClient* getInstance();
    /// Stops the worker (aborting transfers in flight) and drops undelivered responses: no callback
    /// runs for a request sent before this call. The next getInstance() makes a fresh client.
    static void destroyInstance();

    /// Starts `request`, retaining it until its response has been delivered (or the client is
    /// destroyed). The settings below are copied now: changing them later does not affect it.
    void send(HttpRequest* request);

    /// Seconds allowed to establish the connection (TCP and TLS). Default 30.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return _connectTimeoutSeconds; }
    /// Seconds without any received byte, once the request is out, after which it fails. Default 60.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return _readTimeoutSeconds; }
    /// Seconds the whole request may take, connection included. Default 60.
    void setTimeoutForTotal(int seconds);
    int getTimeoutForTotal() const { return _totalTimeoutSeconds; }
    /// Average bytes per second below which a transfer fails once it has been that slow for the
    /// read time-out: a server that trickles a byte now and then cannot hold a request. Default 1.
    void setMinimumSpeed(long bytesPerSecond);
    long getMinimumSpeed() const { return _minBytesPerSecond; }
    /// A CA bundle file (PEM) trusted besides the system's CA directory; empty for none. Peer and
    /// host verification are always on.
    void setCaFile(const std::string& path) { _caFile = path; }
    const std::string& getCaFile() const { return _caFile; }
    /// Largest body accepted, in bytes; a larger one fails the request. Default 4 MiB.
    void setMaxBodySize(std::size_t bytes) { _maxBodySize = bytes; }
    std::size_t getMaxBodySize() const { return _maxBodySize; }
    /// Redirects followed before the request fails; 0 follows none. Default 5.
    void setMaxRedirects(int count);
    int getMaxRedirects() const { return _maxRedirects; }

    /// Delivers every response completed since the last call, in completion order, on the calling
    /// (engine) thread. The director calls it once per frame before the scheduler runs. A response
    /// whose callback target has been destroyed is dropped. Requests sent from a callback are
    /// delivered in a later call.
    void dispatchResponses();

    /// Abandons every request whose response is bound to `target`: transfers stop, no callback
    /// runs, and they no longer count as pending. For a target that is done waiting (a deadline).
    void cancelRequestsFor(Ref* target);

    /// Requests sent and not yet delivered.
    std::size_t getPendingCount() const { return _inFlight.size(); }

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void onTransferDone(HttpTransferResult&& result);  // any thread
    void releasePending();

    std::unique_ptr<HttpTransport> _transport;
    std::unordered_map<std::uint64_t, HttpRequest*> _inFlight;  // retained
    std::uint64_t _nextId = 1;
    std::mutex _doneMutex;
    std::vector<HttpTransferResult> _done;  // guarded by _doneMutex
    bool _dispatching = false;
    bool _destroyWhenDispatched = false;

    int _connectTimeoutSeconds = 30;
    int _readTimeoutSeconds = 60;
    int _totalTimeoutSeconds = 60;
    long _minBytesPerSecond = 1;
    std::string _caFile;
    std::size_t _maxBodySize = 4u << 20;
    int _maxRedirects = 5;
};

}  // namespace engine
