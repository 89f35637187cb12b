// The HTTP client against a real server on 127.0.0.1: outcomes per route, delivery rules (order,
// weak targets, retained requests, shutdown) and the safety limits.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "support/HttpTestServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

struct Outcome {
    bool delivered = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
};

void record(Outcome& outcome, HttpResponse* response) {
    outcome.delivered = true;
    outcome.succeed = response->isSucceed();
    outcome.code = response->getResponseCode();
    const std::vector<char>* data = response->getResponseData();
    outcome.body.assign(data->begin(), data->end());
    outcome.error = response->getErrorBuffer();
    outcome.tag = response->getHttpRequest()->getTag();
}

// Runs frames (dispatchResponses, then a short sleep) until `done` holds or 20 s have passed.
bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        HttpClient::getInstance()->dispatchResponses();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void sendGet(const std::string& url, engine::Ref* target, HttpRequest::ResponseCallback callback,
             HttpRequest* request = nullptr) {
    if (!request) request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(url);
    request->setResponseCallback(target, std::move(callback));
    HttpClient::getInstance()->send(request);
    request->release();  // the client keeps it until the response is delivered
}

Outcome fetch(const std::string& url) {
    Outcome outcome;
    sendGet(url, nullptr, [&outcome](HttpClient*, HttpResponse* response) { record(outcome, response); });
    EXPECT_TRUE(pumpUntil([&] { return outcome.delivered; })) << "no response for " << url;
    return outcome;
}

// A response target whose destruction can be observed.
class Target : public engine::Ref {
public:
    explicit Target(bool* destroyed = nullptr) : _destroyed(destroyed) {}
    ~Target() override {
        if (_destroyed) *_destroyed = true;
    }
    void onResponse(HttpClient*, HttpResponse* response) { record(outcome, response); }
    Outcome outcome;

private:
    bool* _destroyed;
};

class TrackedRequest : public HttpRequest {
public:
    explicit TrackedRequest(bool* destroyed) : _destroyed(destroyed) {}
    ~TrackedRequest() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

// A TCP port bound on 127.0.0.1 but not listening: connections to it are refused.
class RefusingPort {
public:
    RefusingPort() {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(_socket, reinterpret_cast<sockaddr*>(&address), length);
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(_socket); }
    int port() const { return _port; }

private:
    int _socket = -1;
    int _port = 0;
};

constexpr std::size_t kBigBody = 5u << 20;  // over the 4 MiB default limit

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new HttpTestServer();
        HttpTestServer::Route route;
        route.body = "hello";
        server->setRoute("/ok", route);
        route = {};
        route.status = 404;
        route.body = "no such page";
        server->setRoute("/missing", route);
        route = {};
        route.status = 500;
        route.body = "broken";
        server->setRoute("/error", route);
        route = {};
        route.status = 204;
        server->setRoute("/empty", route);
        route = {};
        route.body = std::string("ab\0cd", 5);
        server->setRoute("/zero", route);
        route = {};
        route.redirect = "/ok";
        server->setRoute("/redirect", route);
        route = {};
        route.redirect = "file:///etc/passwd";
        server->setRoute("/redirect-file", route);
        route = {};
        route.redirect = "/loop";
        server->setRoute("/loop", route);
        route = {};
        route.repeatCount = kBigBody;
        server->setRoute("/big", route);
        route.chunked = true;
        server->setRoute("/big-chunked", route);
        route = {};
        route.repeatCount = 1024;
        server->setRoute("/kib", route);
        route = {};
        route.delaySeconds = 8;
        route.body = "late";
        server->setRoute("/stall-headers", route);
        route = {};
        route.stallSeconds = 8;
        route.body = "late";
        server->setRoute("/stall-body", route);
        route.stallSeconds = 25;  // longer than the shutdown test would wait
        server->setRoute("/stall-long", route);
        route = {};
        route.delaySeconds = 0.5;
        route.body = "slow";
        server->setRoute("/slow", route);
        route = {};
        route.body = std::string(40, 't');
        route.trickleSeconds = 0.1;  // 10 bytes/s: a byte well within every stall limit
        server->setRoute("/trickle", route);
        route.body = std::string(4000, 't');
        route.trickleSeconds = 0.001;  // about 1 KB/s for four seconds
        server->setRoute("/steady", route);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->isRunning());
        HttpClient* client = HttpClient::getInstance();
        client->setTimeoutForConnect(2);
        client->setTimeoutForRead(1);
        client->setMinimumSpeed(64);
    }
    // Every test starts from a fresh client with its default settings.
    void TearDown() override { HttpClient::destroyInstance(); }

    static HttpTestServer* server;
    static RefusingPort refusing;
};

HttpTestServer* HttpClientTest::server = nullptr;
RefusingPort HttpClientTest::refusing;

struct RouteCase {
    const char* name;
    std::string address;      // a path on the test server, or "refused:<path>", or a literal URL
    std::size_t maxBody;      // 0 keeps the default
    bool succeed;
    long code;
    std::string body;         // checked when it is not "*"
    std::string errorPart;    // checked when not empty
};

std::ostream& operator<<(std::ostream& out, const RouteCase& c) { return out << c.name; }

class HttpClientRouteTest : public HttpClientTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(HttpClientRouteTest, DeliversTheOutcomeOfTheRoute) {
    const RouteCase& c = GetParam();
    std::string url = c.address;
    if (url.rfind("/", 0) == 0) {
        url = server->getUrl(url);
    } else if (url.rfind("refused:", 0) == 0) {
        url = "http://127.0.0.1:" + std::to_string(refusing.port()) + url.substr(8);
    } else if (url.find("{port}") != std::string::npos) {
        url.replace(url.find("{port}"), 6, std::to_string(server->getPort()));
    }
    if (c.maxBody) HttpClient::getInstance()->setMaxBodySize(c.maxBody);

    Outcome outcome = fetch(url);
    ASSERT_TRUE(outcome.delivered);
    EXPECT_EQ(outcome.succeed, c.succeed) << outcome.error;
    EXPECT_EQ(outcome.code, c.code);
    if (c.body != "*") {
        EXPECT_EQ(outcome.body.size(), c.body.size());
        EXPECT_EQ(outcome.body, c.body);
    }
    if (!c.errorPart.empty()) {
        EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(outcome.succeed, outcome.error.empty()) << "an error text exactly when it failed: " << outcome.error;
    EXPECT_EQ(outcome.tag, url);
}

const std::string kKib(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Routes, HttpClientRouteTest,
    ::testing::Values(
        RouteCase{"ok", "/ok", 0, true, 200, "hello", ""},
        RouteCase{"not_found_fails_but_keeps_code_and_body", "/missing", 0, false, 404, "no such page", "404"},
        RouteCase{"server_error_fails", "/error", 0, false, 500, "broken", "500"},
        RouteCase{"no_content_succeeds_empty", "/empty", 0, true, 204, "", ""},
        RouteCase{"zero_byte_kept", "/zero", 0, true, 200, std::string("ab\0cd", 5), ""},
        RouteCase{"redirect_followed", "/redirect", 0, true, 200, "hello", ""},
        RouteCase{"redirect_to_file_refused", "/redirect-file", 0, false, 302, "", ""},
        RouteCase{"redirect_loop_stops", "/loop", 0, false, 302, "", ""},
        RouteCase{"body_over_limit", "/big", 0, false, 200, "", "body larger than"},
        RouteCase{"chunked_body_over_limit", "/big-chunked", 0, false, 200, "", "body larger than"},
        RouteCase{"body_at_limit", "/kib", 1024, true, 200, kKib, ""},
        RouteCase{"body_one_over_limit", "/kib", 1023, false, 200, "", "body larger than"},
        RouteCase{"stall_before_headers", "/stall-headers", 0, false, -1, "", ""},
        RouteCase{"stall_after_headers", "/stall-body", 0, false, 200, "", ""},
        RouteCase{"trickle_below_the_minimum_speed_fails", "/trickle", 0, false, 200, "", "too slow"},
        RouteCase{"refused_connection", "refused:/ok", 0, false, -1, "", ""},
        RouteCase{"file_scheme_refused", "file:///etc/passwd", 0, false, -1, "", ""},
        RouteCase{"other_scheme_refused", "dict://127.0.0.1:{port}/ok", 0, false, -1, "", ""},
        RouteCase{"malformed_address", "not a url", 0, false, -1, "", ""}),
    [](const ::testing::TestParamInfo<RouteCase>& param) { return std::string(param.param.name); });

TEST_F(HttpClientTest, KeepsTheRequestUntilItsResponseIsDeliveredThenReleasesIt) {
    bool requestDestroyed = false;
    Outcome outcome;
    auto* request = new TrackedRequest(&requestDestroyed);
    request->setUrl(server->getUrl("/slow"));
    request->setTag("/writable/icon.png");
    request->setResponseCallback(nullptr, [&](HttpClient*, HttpResponse* response) { record(outcome, response); });
    HttpClient::getInstance()->send(request);
    request->release();
    EXPECT_FALSE(requestDestroyed);
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 1u);

    ASSERT_TRUE(pumpUntil([&] { return outcome.delivered; }));
    EXPECT_TRUE(outcome.succeed);
    EXPECT_EQ(outcome.tag, "/writable/icon.png");
    EXPECT_EQ(outcome.body, "slow");
    EXPECT_TRUE(requestDestroyed);
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(HttpClientTest, DeliversResponsesInCompletionOrder) {
    HttpClient::getInstance()->setTimeoutForRead(5);
    std::vector<std::string> order;
    auto note = [&order](HttpClient*, HttpResponse* response) { order.push_back(response->getHttpRequest()->getTag()); };
    sendGet(server->getUrl("/slow"), nullptr, note);
    sendGet(server->getUrl("/ok"), nullptr, note);
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{server->getUrl("/ok"), server->getUrl("/slow")}));
}

TEST_F(HttpClientTest, SkipsTheCallbackOfADestroyedTargetAndStillReleasesTheRequest) {
    bool targetDestroyed = false;
    bool requestDestroyed = false;
    auto* gone = new Target(&targetDestroyed);
    auto* alive = new Target();
    bool goneCalled = false;
    sendGet(server->getUrl("/slow"), gone, [&goneCalled](HttpClient*, HttpResponse*) { goneCalled = true; },
            new TrackedRequest(&requestDestroyed));
    auto* aliveRequest = new HttpRequest();
    aliveRequest->setUrl(server->getUrl("/slow"));
    aliveRequest->setResponseCallback(alive, &Target::onResponse);
    HttpClient::getInstance()->send(aliveRequest);
    aliveRequest->release();

    gone->release();
    ASSERT_TRUE(targetDestroyed);
    ASSERT_TRUE(pumpUntil([] { return HttpClient::getInstance()->getPendingCount() == 0; }));
    EXPECT_FALSE(goneCalled);
    EXPECT_TRUE(requestDestroyed);
    EXPECT_TRUE(alive->outcome.delivered);
    EXPECT_EQ(alive->outcome.body, "slow");
    alive->release();
}

TEST_F(HttpClientTest, DestroyInstanceAbortsTransfersInFlightAndDeliversNothing) {
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForConnect(30);
    client->setTimeoutForRead(30);
    bool requestDestroyed = false;
    bool called = false;
    std::size_t seen = server->getRequestTargets().size();
    sendGet(server->getUrl("/stall-long"), nullptr, [&called](HttpClient*, HttpResponse*) { called = true; },
            new TrackedRequest(&requestDestroyed));
    sendGet(server->getUrl("/ok"), nullptr, [&called](HttpClient*, HttpResponse*) { called = true; });
    // Both requests reach the server; the quick one has likely completed, the other is stalled.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto reached = [&] { return server->getRequestTargets().size() >= seen + 2; };
    while (!reached() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(reached());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    auto before = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    auto took = std::chrono::steady_clock::now() - before;
    // Not a speed goal: the server holds the body back for 25 s and the time-outs are 30 s, so
    // only an aborted transfer lets shutdown return within 10 s.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(requestDestroyed);

    HttpClient::getInstance()->dispatchResponses();
    EXPECT_FALSE(called);
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(HttpClientTest, DestroyInstanceFromACallbackStopsTheRestOfThatDispatch) {
    int calls = 0;
    auto destroyer = [&calls](HttpClient*, HttpResponse*) {
        ++calls;
        HttpClient::destroyInstance();
    };
    std::size_t seen = server->getRequestTargets().size();
    sendGet(server->getUrl("/ok"), nullptr, destroyer);
    sendGet(server->getUrl("/ok"), nullptr, destroyer);
    // Let both complete so that one dispatch holds both responses.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->getRequestTargets().size() < seen + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    HttpClient::getInstance()->dispatchResponses();
    EXPECT_EQ(calls, 1);

    // The next client is a fresh one that works.
    EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_TRUE(fetch(server->getUrl("/ok")).succeed);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, SettingsApplyToRequestsSentAfterThem) {
    HttpClient* client = HttpClient::getInstance();
    Outcome limited;
    Outcome unlimited;
    client->setMaxBodySize(1023);
    sendGet(server->getUrl("/kib"), nullptr, [&](HttpClient*, HttpResponse* r) { record(limited, r); });
    client->setMaxBodySize(1024);
    sendGet(server->getUrl("/kib"), nullptr, [&](HttpClient*, HttpResponse* r) { record(unlimited, r); });
    ASSERT_TRUE(pumpUntil([&] { return limited.delivered && unlimited.delivered; }));
    EXPECT_FALSE(limited.succeed);
    EXPECT_TRUE(unlimited.succeed);
    EXPECT_EQ(unlimited.body.size(), 1024u);
}

TEST_F(HttpClientTest, TheTotalTimeOutEndsATransferThatKeepsMoving) {
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForRead(2);
    Outcome steady = fetch(server->getUrl("/steady"));
    EXPECT_TRUE(steady.succeed) << "above the minimum speed and never stalled: " << steady.error;
    client->setTimeoutForTotal(1);
    Outcome cut = fetch(server->getUrl("/steady"));
    EXPECT_FALSE(cut.succeed);
    EXPECT_NE(cut.error.find("timed out"), std::string::npos) << cut.error;
}

TEST_F(HttpClientTest, CancelledRequestsStopAndNeverCallBack) {
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForRead(30);
    bool destroyed = false;
    bool requestDestroyed = false;
    auto* waiting = new Target(&destroyed);
    auto* other = new Target();
    sendGet(server->getUrl("/stall-long"), waiting, [waiting](HttpClient* c, HttpResponse* r) { waiting->onResponse(c, r); },
            new TrackedRequest(&requestDestroyed));
    sendGet(server->getUrl("/slow"), other, [other](HttpClient* c, HttpResponse* r) { other->onResponse(c, r); });
    client->cancelRequestsFor(waiting);
    EXPECT_TRUE(requestDestroyed) << "the client let go of the cancelled request";
    EXPECT_EQ(client->getPendingCount(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return other->outcome.delivered; }));
    EXPECT_TRUE(other->outcome.succeed) << "requests of other targets go on";
    EXPECT_FALSE(waiting->outcome.delivered);
    EXPECT_EQ(client->getPendingCount(), 0u);
    waiting->release();
    other->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(HttpClientTest, RedirectLimitZeroFollowsNoRedirect) {
    HttpClient::getInstance()->setMaxRedirects(0);
    Outcome outcome = fetch(server->getUrl("/redirect"));
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, 302);
}

TEST_F(HttpClientTest, ACallbackCanSendTheNextRequestOfAChain) {
    std::vector<std::string> bodies;
    std::function<void(HttpClient*, HttpResponse*)> step = [&](HttpClient* client, HttpResponse* response) {
        const std::vector<char>* data = response->getResponseData();
        bodies.emplace_back(data->begin(), data->end());
        EXPECT_EQ(client, HttpClient::getInstance());
        if (bodies.size() < 3) sendGet(server->getUrl(bodies.size() == 1 ? "/missing" : "/ok"), nullptr, step);
    };
    sendGet(server->getUrl("/ok"), nullptr, step);
    ASSERT_TRUE(pumpUntil([&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"hello", "no such page", "hello"}));
}

TEST_F(HttpClientTest, FailureReportsKeepTheQueryAndCredentialsOutOfTextAndLogs) {
    engine::Log::startCapture();
    engine::Log::clearCaptured();
    std::string url = "http://agent:hunter2@127.0.0.1:" + std::to_string(refusing.port()) +
                      "/rest/config?lib=1&di=SECRET-DEVICE-ID";
    Outcome outcome = fetch(url);
    engine::Log::stopCapture();
    EXPECT_FALSE(outcome.succeed);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(outcome.error.find("SECRET-DEVICE-ID"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.error.find("hunter2"), std::string::npos) << outcome.error;
    EXPECT_TRUE(engine::Log::capturedContains("/rest/config"));
    EXPECT_FALSE(engine::Log::capturedContains("SECRET-DEVICE-ID"));
    EXPECT_FALSE(engine::Log::capturedContains("hunter2"));
}

class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new HttpTestServer(HttpTestServer::Scheme::HTTPS);
        HttpTestServer::Route route;
        route.body = "secure hello";
        server->setRoute("/ok", route);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->isRunning());
        HttpClient::getInstance()->setTimeoutForConnect(2);
        HttpClient::getInstance()->setTimeoutForRead(2);
    }
    void TearDown() override { HttpClient::destroyInstance(); }
    static HttpTestServer* server;
};

HttpTestServer* HttpsClientTest::server = nullptr;

TEST_F(HttpsClientTest, TrustsACertificateSignedByTheGivenCa) {
    HttpClient::getInstance()->setCaFile(server->getCaFile());
    Outcome outcome = fetch(server->getUrl("/ok"));
    EXPECT_TRUE(outcome.succeed) << outcome.error;
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, "secure hello");
}

TEST_F(HttpsClientTest, RefusesAServerItCannotVerify) {
    Outcome unknownCa = fetch(server->getUrl("/ok"));
    EXPECT_FALSE(unknownCa.succeed);
    EXPECT_EQ(unknownCa.code, -1);
    EXPECT_TRUE(unknownCa.body.empty());

    // Trusted CA, but the certificate names "localhost", not the address used.
    HttpClient::getInstance()->setCaFile(server->getCaFile());
    Outcome wrongName = fetch("https://127.0.0.1:" + std::to_string(server->getPort()) + "/ok");
    EXPECT_FALSE(wrongName.succeed);
    EXPECT_EQ(wrongName.code, -1);
}

}  // namespace
