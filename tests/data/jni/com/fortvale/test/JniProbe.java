// Static methods of every shape the JNI helper calls, each leaving a trace the test can check.
package com.fortvale.test;

public final class JniProbe {
    private static int pings = 0;
    private static String lastCall = "";

    private JniProbe() {}

    public static synchronized void ping() { ++pings; }

    public static synchronized int pingCount() { return pings; }

    public static synchronized void remember(String text, int number, boolean flag) {
        lastCall = text + "|" + number + "|" + flag;
    }

    public static synchronized String lastCall() { return lastCall; }

    public static synchronized void resetProbe() {
        pings = 0;
        lastCall = "";
    }

    public static boolean yes() { return true; }

    public static boolean isEven(int number) { return number % 2 == 0; }

    public static boolean isNull(String text) { return text == null; }

    public static int answer() { return 42; }

    public static int sum(int a, int b, boolean negate) { return negate ? -(a + b) : a + b; }

    /** Number of Unicode code points, so that a character outside the BMP counts once. */
    public static int codePoints(String text) { return text.codePointCount(0, text.length()); }

    /** The UTF-16 units of the text as hexadecimal, e.g. "0041,00e9". */
    public static String utf16Units(String text) {
        StringBuilder units = new StringBuilder();
        for (int i = 0; i < text.length(); ++i) {
            if (i > 0) units.append(',');
            units.append(String.format("%04x", (int) text.charAt(i)));
        }
        return units.toString();
    }

    public static String hello() { return "hello"; }

    public static String nothing() { return null; }

    public static String echo(String text) { return text; }

    public static String join(String a, String b, int times) {
        StringBuilder joined = new StringBuilder();
        for (int i = 0; i < times; ++i) joined.append(a).append(b);
        return joined.toString();
    }

    /** Text from UTF-16 units, to build strings native code cannot spell (lone surrogates). */
    public static String fromUnits(String hexUnits) {
        StringBuilder text = new StringBuilder();
        for (String unit : hexUnits.split(",")) text.append((char) Integer.parseInt(unit, 16));
        return text.toString();
    }

    public static String describe(CharSequence text) { return "chars:" + text.length(); }

    public static void fail() { throw new IllegalStateException("probe void failure"); }

    public static boolean failBoolean() { throw new IllegalArgumentException("probe boolean failure"); }

    public static int failInt() { throw new ArithmeticException("probe int failure"); }

    public static String failString(String text) { throw new UnsupportedOperationException("probe failure: " + text); }

    /** Live threads known to the JVM; an attached native thread counts until it detaches. */
    public static int liveThreads() { return Thread.getAllStackTraces().size(); }

    public void notStatic() {}
}
