// A real JVM for tests: one per test process (a process cannot create a second), with the compiled
// test classes on its class path and -Xcheck:jni on, handed to engine::JniHelper.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

namespace testsupport {

/// The process's JVM. Created on first use from the main test thread; it lives until the process ends.
class Jvm {
public:
    /// nullptr (and one test failure) when the JVM cannot be created.
    static JavaVM* vm();
    /// The calling thread's environment; the main test thread is attached by creation.
    static JNIEnv* env();
    /// Folder on the JVM's class path (tests/data/jni/com/** compiled).
    static std::string classesDir();
    /// Folder that is not on the class path (tests/data/jni/loader/** compiled).
    static std::string loaderClassesDir();

    /// Lines the JVM printed since the last clear, -Xcheck:jni warnings among them. The lines are
    /// also passed on to stderr.
    static std::vector<std::string> output();
    static void clearOutput();
    static bool outputContains(const std::string& needle);

    /// UTF-8 <-> Java strings through String.getBytes / new String(bytes, UTF_8), independent of
    /// the engine's helper so that tests can check it. The returned reference is local.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    static std::string toUtf8(JNIEnv* env, jstring text);
};

/// The Java host class whose static methods record each call as "name(arg1,arg2,...)"; it has every
/// static method of the game's host activity. EmptyHost has none of them.
class RecordingHost {
public:
    static constexpr const char* kClassPath = "com/fortvale/test/RecordingHost";
    static constexpr const char* kEmptyClassPath = "com/fortvale/test/EmptyHost";

    /// The calls since the last drain, oldest first; empties the record.
    static std::vector<std::string> drainCalls();
    /// What checkAppInstalled answers for `packageId` (false until set).
    static void setInstalled(const std::string& packageId, bool installed);
    /// What getEmeiDevice answers ("" until set).
    static void setDeviceId(const std::string& id);
    /// Forgets calls, installed packages and the device id.
    static void reset();
    /// Sets the process's JVM on the JNI helper, resets the record and makes this class the game's
    /// host activity; false (and one test failure) when there is no JVM.
    static bool attachAsGameHost();
};

/// Base fixture of JVM tests: the JVM is set on the helper, the recording host is reset and the
/// log is captured. After each test no JNI misuse may have been reported by the JVM and no Java
/// exception may be pending. Name suites that use it with Jni, Jvm or NativeUtils in the name (the
/// build gives those tests the sanitizer options a JVM needs).
class JvmFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    JNIEnv* env() const { return Jvm::env(); }
};

}  // namespace testsupport
