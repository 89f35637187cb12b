/*
 * Runs tests against one real JVM and turns its complaints into test failures. The first Jvm::vm()
 * call creates the JVM with captureJvmOutput as its print hook, which gathers finished lines in a
 * shared, locked buffer; TearDown searches those lines for WARNING. RecordingHost's methods go
 * through callHost, which looks up the Java method, hands it to a lambda and reports a thrown
 * exception. SetUp clears the captured output after the host's reset, so that a test answers just
 * for what is printed from then on.
 */
#include "support/JvmFixture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "NativeUtils.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

namespace testsupport {
namespace {

// The mutex guards both text fields, because the JVM may print from threads of its own while a
// test reads.
struct JvmOutput {
    std::mutex mutex;
    std::string partial;  // text after the last newline
    std::vector<std::string> lines;
};

JvmOutput& jvmOutput() {
    static JvmOutput output;
    return output;
}

// The JVM prints everything (including -Xcheck:jni warnings) through this hook.
jint JNICALL captureJvmOutput(FILE* stream, const char* format, va_list args) {
    // Text past 4095 bytes is cut, while the returned length still counts all of it, as vfprintf's
    // would.
    char buffer[4096];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (length <= 0) return length;
    std::fputs(buffer, stderr);
    JvmOutput& output = jvmOutput();
    std::lock_guard<std::mutex> lock(output.mutex);
    output.partial += buffer;
    // Output can arrive in pieces: "WARN" followed by "ING: x\nab" stores the line "WARNING: x"
    // and keeps "ab" for the next call.
    for (std::size_t end; (end = output.partial.find('\n')) != std::string::npos;) {
        output.lines.push_back(output.partial.substr(0, end));
        output.partial.erase(0, end + 1);
    }
    return length;
}

JavaVM* createJvm() {
    JavaVM* existing = nullptr;
    jsize count = 0;
    // A JVM that already exists in the process is taken as it is, so none of the options below
    // apply to it.
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0) return existing;

    // Must outlive JNI_CreateJavaVM, since the option holds a pointer into this string.
    std::string classPath = "-Djava.class.path=" + Jvm::classesDir();
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        // Turns JNI misuse (unchecked exceptions, leaked local references, wrong types) into
        // warnings the fixture fails on, or into a crash.
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        // Leave SIGINT/SIGTERM/SIGQUIT to the test runner.
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-Xmx256m"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureJvmOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
    args.options = options;
    // An option the JVM doesn't know makes the creation fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint status = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed with " << status << " (class path " << Jvm::classesDir() << ")";
        return nullptr;
    }
    return vm;
}

// Calls a static method of RecordingHost with the given signature and Java arguments; fails the
// test when it is missing or throws.
template <typename Call>
void callHost(const char* method, const char* signature, Call call) {
    JNIEnv* env = Jvm::env();
    ASSERT_NE(env, nullptr);
    jclass host = env->FindClass(RecordingHost::kClassPath);
    ASSERT_NE(host, nullptr) << "RecordingHost is not on the class path " << Jvm::classesDir();
    jmethodID id = env->GetStaticMethodID(host, method, signature);
    if (!id) {
        // The failed lookup leaves a NoSuchMethodError pending. It is cleared and the class
        // reference freed before FAIL, which returns from this function.
        env->ExceptionClear();
        env->DeleteLocalRef(host);
        FAIL() << "RecordingHost." << method << signature << " is missing";
    }
    call(env, host, id);
    if (env->ExceptionCheck()) {
        // Printing the exception also clears it, so TearDown doesn't find it pending and report it
        // a second time.
        env->ExceptionDescribe();
        ADD_FAILURE() << "RecordingHost." << method << " threw";
    }
    env->DeleteLocalRef(host);
}

}  // namespace

// A failed creation is kept as well: later calls return nullptr without another attempt or another
// test failure.
JavaVM* Jvm::vm() {
    // A JVM cannot be created twice in a process, not even after DestroyJavaVM: keep the first.
    static JavaVM* const vm = createJvm();
    return vm;
}

// GetEnv looks the environment up but attaches nothing, so a thread unknown to the JVM gets
// nullptr.
JNIEnv* Jvm::env() {
    JavaVM* javaVm = vm();
    if (!javaVm) return nullptr;
    JNIEnv* env = nullptr;
    if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return env;
}

std::string Jvm::classesDir() { return FORTVALE_JAVA_TEST_CLASSES; }

std::string Jvm::loaderClassesDir() { return FORTVALE_JAVA_LOADER_CLASSES; }

// Returns a copy made under the lock. Text still waiting for its newline is left out.
std::vector<std::string> Jvm::output() {
    std::lock_guard<std::mutex> lock(jvmOutput().mutex);
    return jvmOutput().lines;
}

void Jvm::clearOutput() {
    std::lock_guard<std::mutex> lock(jvmOutput().mutex);
    jvmOutput().lines.clear();
    jvmOutput().partial.clear();
}

// Searches the unfinished last line too, unlike output(). Each line is searched alone, so a needle
// containing a newline is never found.
bool Jvm::outputContains(const std::string& needle) {
    std::lock_guard<std::mutex> lock(jvmOutput().mutex);
    for (const std::string& line : jvmOutput().lines)
        if (line.find(needle) != std::string::npos) return true;
    return jvmOutput().partial.find(needle) != std::string::npos;
}

// Goes through a byte array because NewStringUTF expects modified UTF-8, which encodes NUL and
// characters beyond U+FFFF differently: U+1F600 takes four bytes in UTF-8 but six there.
jstring Jvm::newString(JNIEnv* env, const std::string& utf8) {
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(utf8.size()));
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(utf8.size()), reinterpret_cast<const jbyte*>(utf8.data()));
    jclass stringClass = env->FindClass("java/lang/String");
    jmethodID init = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
    jstring charset = env->NewStringUTF("UTF-8");
    auto text = static_cast<jstring>(env->NewObject(stringClass, init, bytes, charset));
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        ADD_FAILURE() << "new String(bytes, \"UTF-8\") failed";
        env->ExceptionClear();
        text = nullptr;
    }
    env->DeleteLocalRef(charset);
    env->DeleteLocalRef(stringClass);
    env->DeleteLocalRef(bytes);
    return text;
}

std::string Jvm::toUtf8(JNIEnv* env, jstring text) {
    // Null and an empty Java string both come back as "", so a caller can't tell them apart.
    if (!text) return "";
    jclass stringClass = env->FindClass("java/lang/String");
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    jstring charset = env->NewStringUTF("UTF-8");
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, getBytes, charset));
    if (env->ExceptionCheck() || !bytes) {
        env->ExceptionDescribe();
        ADD_FAILURE() << "String.getBytes(\"UTF-8\") failed";
        env->ExceptionClear();
        env->DeleteLocalRef(charset);
        env->DeleteLocalRef(stringClass);
        return "";
    }
    // Sized in bytes, not characters ("é" takes two), so the region can be copied straight into
    // the string.
    std::string result(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    if (!result.empty())
        env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(result.size()), reinterpret_cast<jbyte*>(&result[0]));
    env->DeleteLocalRef(bytes);
    env->DeleteLocalRef(charset);
    env->DeleteLocalRef(stringClass);
    return result;
}

std::vector<std::string> RecordingHost::drainCalls() {
    // Stays empty when the class or method isn't found: the failed assertion leaves callHost
    // alone, and this function carries on.
    std::vector<std::string> calls;
    callHost("drainCalls", "()[Ljava/lang/String;", [&](JNIEnv* env, jclass host, jmethodID id) {
        auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(host, id));
        if (env->ExceptionCheck() || !array) return;  // callHost reports it
        const jsize count = env->GetArrayLength(array);
        for (jsize i = 0; i < count; ++i) {
            auto call = static_cast<jstring>(env->GetObjectArrayElement(array, i));
            // The exception stays pending for callHost to report; the calls read so far are kept.
            if (env->ExceptionCheck()) break;
            calls.push_back(Jvm::toUtf8(env, call));
            // Freed in each round, since a long record would pile up local references, and
            // -Xcheck:jni can warn about those.
            env->DeleteLocalRef(call);
        }
        env->DeleteLocalRef(array);
    });
    return calls;
}

void RecordingHost::setInstalled(const std::string& packageId, bool installed) {
    callHost("setInstalled", "(Ljava/lang/String;Z)V", [&](JNIEnv* env, jclass host, jmethodID id) {
        jstring name = Jvm::newString(env, packageId);
        env->CallStaticVoidMethod(host, id, name, installed ? JNI_TRUE : JNI_FALSE);
        // DeleteLocalRef is allowed while an exception is pending, so one thrown by the call above
        // still reaches callHost.
        env->DeleteLocalRef(name);
    });
}

void RecordingHost::setDeviceId(const std::string& id) {
    callHost("setDeviceId", "(Ljava/lang/String;)V", [&](JNIEnv* env, jclass host, jmethodID method) {
        jstring text = Jvm::newString(env, id);
        env->CallStaticVoidMethod(host, method, text);
        env->DeleteLocalRef(text);
    });
}

void RecordingHost::reset() {
    callHost("reset", "()V", [](JNIEnv* env, jclass host, jmethodID id) { env->CallStaticVoidMethod(host, id); });
}

void JvmFixture::SetUp() {
    JavaVM* vm = Jvm::vm();
    ASSERT_NE(vm, nullptr);
    engine::JniHelper::setJavaVM(vm);
    RecordingHost::reset();
    Jvm::clearOutput();
    engine::Log::clearCaptured();
    engine::Log::startCapture();
}

void JvmFixture::TearDown() {
    engine::Log::stopCapture();
    // A test may have changed the helper's class loader or JVM; both are put back for the next
    // test.
    engine::JniHelper::clearClassLoader();
    engine::JniHelper::setJavaVM(Jvm::vm());
    if (JNIEnv* env = Jvm::env()) {
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception is still pending";
        // EXPECT_FALSE doesn't stop the function, so the exception is cleared here and can't spill
        // into the next test.
        if (env->ExceptionCheck()) env->ExceptionClear();
    }
    for (const std::string& line : Jvm::output())
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << "the JVM reported: " << line;
}

// The result tells just whether a JVM exists: a failure inside reset() shows up as a test failure,
// not as false.
bool RecordingHost::attachAsGameHost() {
    JavaVM* vm = Jvm::vm();
    if (!vm) return false;
    engine::JniHelper::setJavaVM(vm);
    reset();
    NativeUtils::setHostClassPath(kClassPath);
    return true;
}

}  // namespace testsupport
