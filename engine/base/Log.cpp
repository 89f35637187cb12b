/*
 * Formats log lines and passes them to one replaceable sink, with an optional copy in memory.
 * write and assertFailed each format into a stack buffer and end in emit, which keeps the line if
 * capturing and then calls the sink. The sink, its lowest level and the captured lines sit in one
 * shared state, paired with one mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace engine {
namespace {

// Log lines may come from the HTTP worker thread; the mutex keeps captured lines whole.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void defaultSink(LogLevel level, const std::string& line) {
#if defined(__ANDROID__)
    // Indexed by the LogLevel value, so the order must match the enum.
    static const int priorities[] = {ANDROID_LOG_DEBUG, ANDROID_LOG_INFO, ANDROID_LOG_WARN, ANDROID_LOG_ERROR};
    __android_log_print(priorities[static_cast<int>(level)], "fortvale", "%s", line.c_str());
#else
    static const char* prefixes[] = {"debug", "info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", prefixes[static_cast<int>(level)], line.c_str());
#endif
}

struct LogState {
    Log::Sink sink = defaultSink;
    LogLevel lowest = LogLevel::DEBUG;  // the least level the sink wants
    bool capturing = false;
    std::vector<std::string> captured;
};

LogState& state() {
    static LogState instance;
    return instance;
}

void emit(LogLevel level, const char* text) {
    // Held while the sink runs, so a sink must not log: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(logMutex());
    LogState& s = state();
    // One reused buffer: a debug line in a per-frame path costs no allocation.
    static std::string line;
    line.assign(text);
    // Captured whatever the level; `lowest` limits only the sink.
    if (s.capturing) s.captured.push_back(line);
    if (s.sink && level >= s.lowest) s.sink(level, line);
}

// Keeps only the file name, so that reports read "(GameScene.cpp)" wherever the tree was built.
const char* baseName(const char* path) {
    // A path without a separator comes back whole.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

}  // namespace

void Log::write(LogLevel level, const char* format, ...) {
    {
        // This lock ends before formatting starts, and must be gone by the time emit locks the
        // same mutex.
        std::lock_guard<std::mutex> lock(logMutex());
        const LogState& s = state();
        if (!s.capturing && (!s.sink || level < s.lowest)) return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    emit(level, buffer);
}

void Log::assertFailed(const char* message, const char* sourceFile, int line) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "Assert failed: %s (%s:%d)", message ? message : "", baseName(sourceFile), line);
    emit(LogLevel::ERROR, buffer);
}

void Log::setSink(Sink sink, LogLevel lowest) {
    std::lock_guard<std::mutex> lock(logMutex());
    state().sink = std::move(sink);
    state().lowest = lowest;
}

// The default argument also puts the lowest level back to DEBUG.
void Log::resetSink() { setSink(defaultSink); }

void Log::startCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    state().capturing = true;
}

void Log::stopCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    // Lines already captured stay until clearCaptured.
    state().capturing = false;
}

const std::vector<std::string>& Log::captured() { return state().captured; }

bool Log::capturedContains(const std::string& needle) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const std::string& line : state().captured)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

void Log::clearCaptured() {
    std::lock_guard<std::mutex> lock(logMutex());
    state().captured.clear();
}

}  // namespace engine
