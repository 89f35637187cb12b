// The game's only way into the host activity: advertising, analytics, push notifications, store
// links and device facts, each one static Java method called over JNI. A host that lacks a method
// (or no JVM at all) is not an error: void calls do nothing, checkInstall answers false and text
// calls answer empty text.
#pragma once

#include <string>

class NativeUtils {
public:
    NativeUtils() = delete;

    /// The host activity's JNI class path ("com/example/AppActivity"); the build setting until set.
    static void setHostClassPath(const std::string& classPath);
    static const std::string& getHostClassPath();

    /// The device identifier the host reads; may be empty.
    static std::string getDeviceId();
    static void initTracker(const std::string& trackingId);
    static void initOneSignal(const std::string& appId, const std::string& senderId, const std::string& country,
                              const std::string& ip);
    static void initAd(const std::string& bannerId, const std::string& interId, int adsType);
    static void showAd();
    static void showFullScreen();
    static void openGooglePlus(const std::string& target);
    /// True exactly when the host says that package is installed.
    static bool checkInstall(const std::string& packageId);
    static void sendLog(const std::string& event, const std::string& label);
    static void getOtherApp(const std::string& packageId);
};
