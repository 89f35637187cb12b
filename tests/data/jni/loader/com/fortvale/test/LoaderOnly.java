// Reachable only through TestContext's class loader, never through the JVM's class path.
package com.fortvale.test;

public final class LoaderOnly {
    private LoaderOnly() {}

    public static String where() { return "loaded by " + LoaderOnly.class.getClassLoader().getClass().getSimpleName(); }
}
