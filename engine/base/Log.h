// Logging and the assertion facility. Assertions log the message and the source file and let the
// program go on; tests can capture every line to check what was reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { DEBUG, INFO, WARNING, ERROR };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    /// printf-style; one line per call (a trailing newline is added by the sink).
    static void write(LogLevel level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    /// Reports a failed expectation: "Assert failed: <message> (<source>)" at ERROR level.
    static void assertFailed(const char* message, const char* sourceFile, int line);

    /// Replaces where lines go (stderr by default; the desktop program adds a file). Lines below
    /// `lowest` are not even formatted unless captured (debug lines come from per-frame paths).
    /// Not thread-safe: set it before worker threads start.
    static void setSink(Sink sink, LogLevel lowest = LogLevel::DEBUG);
    static void resetSink();

    /// Keeps a copy of every line written from now on (for tests).
    static void startCapture();
    static void stopCapture();
    static const std::vector<std::string>& captured();
    static bool capturedContains(const std::string& needle);
    static void clearCaptured();
};

}  // namespace engine

#define ENGINE_LOG(...) ::engine::Log::write(::engine::LogLevel::INFO, __VA_ARGS__)
#define ENGINE_LOG_DEBUG(...) ::engine::Log::write(::engine::LogLevel::DEBUG, __VA_ARGS__)
#define ENGINE_LOG_WARNING(...) ::engine::Log::write(::engine::LogLevel::WARNING, __VA_ARGS__)
#define ENGINE_LOG_ERROR(...) ::engine::Log::write(::engine::LogLevel::ERROR, __VA_ARGS__)

/// Logs `message` with the source name when `condition` is false; never aborts.
#define ENGINE_ASSERT(condition, message)                                  \
    do {                                                                   \
        if (!(condition)) ::engine::Log::assertFailed((message), __FILE__, __LINE__); \
    } while (0)
