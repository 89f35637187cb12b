// Plays the Android context for class-loader tests: its getClassLoader() sees classes that are not
// on the JVM's class path.
package com.fortvale.test;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

public final class TestContext {
    private final ClassLoader loader;

    public TestContext(String classesDir) throws MalformedURLException {
        loader = new URLClassLoader(new URL[] {new File(classesDir).toURI().toURL()},
                                    TestContext.class.getClassLoader());
    }

    public ClassLoader getClassLoader() { return loader; }
}
