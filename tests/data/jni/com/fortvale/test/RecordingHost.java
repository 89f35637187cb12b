// A stand-in for the host activity: every static method the game calls records "name(arg1,arg2,...)"
// so that a test can read the calls back in order; the answers are set by the test.
package com.fortvale.test;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public final class RecordingHost {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Boolean> installed = new HashMap<>();
    private static String deviceId = "";

    private RecordingHost() {}

    private static synchronized void record(String name, Object... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(',');
            line.append(args[i]);
        }
        calls.add(line.append(')').toString());
    }

    // --- the host activity's methods ---

    public static String getEmeiDevice() {
        record("getEmeiDevice");
        synchronized (RecordingHost.class) {
            return deviceId;
        }
    }

    public static void initTracker(String trackingId) { record("initTracker", trackingId); }

    public static void initOneSignal(String appId, String senderId, String country, String ip) {
        record("initOneSignal", appId, senderId, country, ip);
    }

    public static void initAds(String bannerId, String interstitialId, int adsType) {
        record("initAds", bannerId, interstitialId, adsType);
    }

    public static void showAd() { record("showAd"); }

    public static void showFullScreen() { record("showFullScreen"); }

    public static void openGooglePlus(String target) { record("openGooglePlus", target); }

    public static boolean checkAppInstalled(String packageId) {
        record("checkAppInstalled", packageId);
        synchronized (RecordingHost.class) {
            return installed.getOrDefault(packageId, false);
        }
    }

    public static void sendLog(String event, String label) { record("sendLog", event, label); }

    public static void getOtherApp(String packageId) { record("getOtherApp", packageId); }

    // --- test controls ---

    /** The calls recorded since the last drain, oldest first; the list is emptied. */
    public static synchronized String[] drainCalls() {
        String[] result = calls.toArray(new String[0]);
        calls.clear();
        return result;
    }

    public static synchronized void setInstalled(String packageId, boolean isInstalled) {
        installed.put(packageId, isInstalled);
    }

    public static synchronized void setDeviceId(String id) { deviceId = id; }

    /** Forgets recorded calls, installed packages and the device id. */
    public static synchronized void reset() {
        calls.clear();
        installed.clear();
        deviceId = "";
    }
}
