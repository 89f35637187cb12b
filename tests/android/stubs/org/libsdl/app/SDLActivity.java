package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

public class SDLActivity extends Activity {
    public static boolean mBrokenLibraries;
    protected static android.view.ViewGroup mLayout;

    public static native void onNativeKeyDown(int keycode);
    public static native void onNativeKeyUp(int keycode);

    protected String[] getLibraries() { throw new RuntimeException("Stub!"); }
    protected String[] getArguments() { throw new RuntimeException("Stub!"); }
    @Override protected void onCreate(Bundle savedInstanceState) { throw new RuntimeException("Stub!"); }
    @Override protected void onDestroy() { throw new RuntimeException("Stub!"); }
}
