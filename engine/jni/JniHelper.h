// Calls from native code into static Java methods: method look-up, argument conversion, result
// conversion and clean-up. Used with the JVM of the Android host and, in tests, with a desktop JVM.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// A resolved static method. `classID` is a local reference that the caller deletes
/// (`env->DeleteLocalRef(info.classID)`); `env` belongs to the calling thread only.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

/// An explicit JNI method signature such as "(Ljava/lang/CharSequence;)V", for when the one derived
/// from the argument types is not the one the Java side declares.
struct JniSignature {
    explicit JniSignature(std::string signatureText) : text(std::move(signatureText)) {}
    std::string text;
};

namespace jnidetail {

enum class ArgKind : char { INT = 'I', BOOLEAN = 'Z', STRING = 's' };
enum class ReturnKind : char { VOID = 'V', BOOLEAN = 'Z', INT = 'I', STRING = 's' };

/// One native argument before conversion; string views point into the caller's arguments, which
/// outlive the call.
struct CallArg {
    ArgKind kind;
    jint intValue;
    jboolean booleanValue;
    const char* text;  // nullptr: a Java null string
    std::size_t textLength;
};

struct CallResult {
    jboolean booleanValue = JNI_FALSE;
    jint intValue = 0;
    std::string text;
};

/// A compile-time string: the pieces of a JNI signature are joined without any run-time work.
template <std::size_t N>
struct FixedString {
    char data[N + 1] = {};
    constexpr FixedString() = default;
    constexpr FixedString(const char (&text)[N + 1]) {  // NOLINT: implicit from a literal on purpose
        for (std::size_t i = 0; i <= N; ++i) data[i] = text[i];
    }
};
template <std::size_t M>
FixedString(const char (&)[M]) -> FixedString<M - 1>;

template <std::size_t... Ns>
constexpr FixedString<(Ns + ... + 0)> join(const FixedString<Ns>&... parts) {
    FixedString<(Ns + ... + 0)> result;
    std::size_t at = 0;
    auto append = [&](const auto& part, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) result.data[at++] = part.data[i];
    };
    (append(parts, Ns), ...);
    result.data[at] = '\0';
    return result;
}

template <typename T>
struct AlwaysFalse : std::false_type {};

/// What a native argument type becomes in Java: int -> int, bool -> boolean, text -> String.
template <typename T, typename = void>
struct ArgTraits {
    static_assert(AlwaysFalse<T>::value,
                  "JniHelper arguments must be int, bool, const char*, std::string or std::string_view");
};
template <>
struct ArgTraits<int> {
    static constexpr FixedString signature{"I"};
    static CallArg pack(int value) { return {ArgKind::INT, static_cast<jint>(value), JNI_FALSE, nullptr, 0}; }
};
template <>
struct ArgTraits<bool> {
    static constexpr FixedString signature{"Z"};
    static CallArg pack(bool value) {
        return {ArgKind::BOOLEAN, 0, static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE), nullptr, 0};
    }
};
struct StringArgTraits {
    static constexpr FixedString signature{"Ljava/lang/String;"};
    static CallArg pack(const char* value) {
        return {ArgKind::STRING, 0, JNI_FALSE, value, value ? std::char_traits<char>::length(value) : 0};
    }
    static CallArg pack(std::string_view value) {
        // A view's data may be nullptr for an empty view; that is still an empty string, not null.
        return {ArgKind::STRING, 0, JNI_FALSE, value.data() ? value.data() : "", value.size()};
    }
};
template <>
struct ArgTraits<const char*> : StringArgTraits {};
template <>
struct ArgTraits<char*> : StringArgTraits {};
template <>
struct ArgTraits<std::string> : StringArgTraits {};
template <>
struct ArgTraits<std::string_view> : StringArgTraits {};

template <ReturnKind R>
struct ReturnTraits;
template <>
struct ReturnTraits<ReturnKind::VOID> {
    static constexpr FixedString signature{"V"};
};
template <>
struct ReturnTraits<ReturnKind::BOOLEAN> {
    static constexpr FixedString signature{"Z"};
};
template <>
struct ReturnTraits<ReturnKind::INT> {
    static constexpr FixedString signature{"I"};
};
template <>
struct ReturnTraits<ReturnKind::STRING> {
    static constexpr FixedString signature{"Ljava/lang/String;"};
};

template <ReturnKind R, typename... Args>
struct DerivedSignature {
    static constexpr auto value = join(FixedString{"("}, ArgTraits<Args>::signature..., FixedString{")"},
                                       ReturnTraits<R>::signature);
};

template <typename T>
using ArgType = std::decay_t<T>;

/// Looks up and calls the method, converting `args` (count `argCount`) and the result. With
/// `checkSignature`, the signature is first checked against the argument and return kinds.
CallResult invoke(ReturnKind returnKind, const std::string& classPath, const std::string& methodName,
                  const char* signature, bool checkSignature, const CallArg* args, std::size_t argCount);

template <ReturnKind R, typename... Args>
CallResult call(const std::string& classPath, const std::string& methodName, const Args&... args) {
    const CallArg packed[sizeof...(Args) + 1] = {ArgTraits<ArgType<Args>>::pack(args)...,
                                                 CallArg{ArgKind::INT, 0, JNI_FALSE, nullptr, 0}};
    return invoke(R, classPath, methodName, DerivedSignature<R, ArgType<Args>...>::value.data, false, packed,
                  sizeof...(Args));
}

template <ReturnKind R, typename... Args>
CallResult callWithSignature(const std::string& classPath, const std::string& methodName,
                             const JniSignature& signature, const Args&... args) {
    const CallArg packed[sizeof...(Args) + 1] = {ArgTraits<ArgType<Args>>::pack(args)...,
                                                 CallArg{ArgKind::INT, 0, JNI_FALSE, nullptr, 0}};
    return invoke(R, classPath, methodName, signature.text.c_str(), true, packed, sizeof...(Args));
}

}  // namespace jnidetail

/// The bridge to Java. Every call is safe without a JVM, with a missing class or method, with a
/// mismatched signature and with a throwing method: it logs one line and returns the default
/// (nothing / false / 0 / empty text). Class paths use slashes ("com/example/Host") and are given at
/// run time. Calls may come from any thread; a thread is attached to the JVM on first use and
/// detached when it ends.
class JniHelper {
public:
    /// Sets the JVM to call into (nullptr: none, every call does nothing). Android: from JNI_OnLoad.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    /// The calling thread's JNI environment, attaching the thread if needed; nullptr without a JVM.
    static JNIEnv* getEnv();

    /// Caches `activityOrContext.getClassLoader()` and from then on finds classes through its
    /// `loadClass`, so that threads other than the main Java thread see the app's classes (their
    /// FindClass would use the system class loader). False (and one log line) when that fails.
    static bool setClassLoaderFrom(jobject activityOrContext);
    /// Goes back to FindClass.
    static void clearClassLoader();

    /// Resolves a static method; false (after clearing the Java exception and logging the class,
    /// method and signature) when the class or method does not exist.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    /// UTF-8 text of a Java string; empty for null. Lone surrogates (not valid UTF-16) become '?'.
    static std::string jstring2string(jstring text);
    /// A new local Java string from UTF-8 text, including characters outside the BMP and NUL bytes
    /// (NewStringUTF would take modified UTF-8); malformed UTF-8 becomes U+FFFD. The caller deletes
    /// the reference. nullptr without a JVM.
    static jstring newStringUTF(std::string_view utf8);
    /// As above; a null pointer gives nullptr (a Java null) without a log line.
    static jstring newStringUTF(const char* utf8) { return utf8 ? newStringUTF(std::string_view(utf8)) : nullptr; }

    // Static calls. The JNI signature is derived from the argument types: int -> I, bool -> Z,
    // const char* / std::string / std::string_view -> Ljava/lang/String; (a null const char* is
    // passed as a Java null). Text arguments become new Java strings in argument order and are
    // deleted again after the call.

    template <typename... Args>
    static void callStaticVoidMethod(const std::string& classPath, const std::string& methodName,
                                     const Args&... args) {
        jnidetail::call<jnidetail::ReturnKind::VOID>(classPath, methodName, args...);
    }
    template <typename... Args>
    static bool callStaticBooleanMethod(const std::string& classPath, const std::string& methodName,
                                        const Args&... args) {
        return jnidetail::call<jnidetail::ReturnKind::BOOLEAN>(classPath, methodName, args...).booleanValue !=
               JNI_FALSE;
    }
    template <typename... Args>
    static int callStaticIntMethod(const std::string& classPath, const std::string& methodName,
                                   const Args&... args) {
        return jnidetail::call<jnidetail::ReturnKind::INT>(classPath, methodName, args...).intValue;
    }
    /// Empty text for a null result.
    template <typename... Args>
    static std::string callStaticStringMethod(const std::string& classPath, const std::string& methodName,
                                              const Args&... args) {
        return jnidetail::call<jnidetail::ReturnKind::STRING>(classPath, methodName, args...).text;
    }

    // The same with an explicit signature. It must fit the arguments and the result: int -> I,
    // bool -> Z, text -> Ljava/lang/String; Ljava/lang/CharSequence; or Ljava/lang/Object;, and the
    // return type of the call; otherwise nothing is called and one line is logged.

    template <typename... Args>
    static void callStaticVoidMethod(const std::string& classPath, const std::string& methodName,
                                     const JniSignature& signature, const Args&... args) {
        jnidetail::callWithSignature<jnidetail::ReturnKind::VOID>(classPath, methodName, signature, args...);
    }
    template <typename... Args>
    static bool callStaticBooleanMethod(const std::string& classPath, const std::string& methodName,
                                        const JniSignature& signature, const Args&... args) {
        return jnidetail::callWithSignature<jnidetail::ReturnKind::BOOLEAN>(classPath, methodName, signature,
                                                                            args...)
                   .booleanValue != JNI_FALSE;
    }
    template <typename... Args>
    static int callStaticIntMethod(const std::string& classPath, const std::string& methodName,
                                   const JniSignature& signature, const Args&... args) {
        return jnidetail::callWithSignature<jnidetail::ReturnKind::INT>(classPath, methodName, signature, args...)
            .intValue;
    }
    template <typename... Args>
    static std::string callStaticStringMethod(const std::string& classPath, const std::string& methodName,
                                              const JniSignature& signature, const Args&... args) {
        return jnidetail::callWithSignature<jnidetail::ReturnKind::STRING>(classPath, methodName, signature,
                                                                           args...)
            .text;
    }

    /// The signature the calls above derive for these argument types, e.g. "(Ljava/lang/String;I)V"
    /// for `signatureFor<void, std::string, int>()`. R is void, bool, int or std::string.
    template <typename R, typename... Args>
    static constexpr const char* signatureFor() {
        return jnidetail::DerivedSignature<returnKindOf<R>(), jnidetail::ArgType<Args>...>::value.data;
    }

private:
    template <typename R>
    static constexpr jnidetail::ReturnKind returnKindOf() {
        using jnidetail::ReturnKind;
        static_assert(std::is_same_v<R, void> || std::is_same_v<R, bool> || std::is_same_v<R, int> ||
                          std::is_same_v<R, std::string>,
                      "JniHelper results are void, bool, int or std::string");
        if constexpr (std::is_same_v<R, bool>) return ReturnKind::BOOLEAN;
        else if constexpr (std::is_same_v<R, int>) return ReturnKind::INT;
        else if constexpr (std::is_same_v<R, std::string>) return ReturnKind::STRING;
        else return ReturnKind::VOID;
    }
};

}  // namespace engine
