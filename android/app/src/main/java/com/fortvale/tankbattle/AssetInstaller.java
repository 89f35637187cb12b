package com.fortvale.tankbattle;

import android.content.Context;
import android.content.SharedPreferences;
import android.content.pm.PackageManager;
import android.content.res.AssetManager;
import android.util.Log;

import java.io.BufferedReader;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Copies the game's assets out of the APK into the app's files folder, because the engine reads
 * plain files. The build writes asset-index.txt, one asset path per line; exactly those files are
 * copied, into a fresh folder that replaces the old one only when every file is in place. This
 * runs once per installed version of the app (the package's last-update time tells them apart).
 */
final class AssetInstaller {
    private static final String TAG = "AssetInstaller";
    private static final String INDEX = "asset-index.txt";
    private static final String PREFERENCES = "fortvale_host";
    private static final String KEY_INSTALLED_FOR = "assetsInstalledFor";

    private AssetInstaller() {}

    /** Where the native side finds the assets. */
    static File assetsDir(Context context) {
        return new File(context.getFilesDir(), "Resources");
    }

    /** Makes sure the assets of this version are in assetsDir; returns it. Failures are logged. */
    static File install(Context context) {
        File target = assetsDir(context);
        String version = installedVersion(context);
        SharedPreferences preferences = context.getSharedPreferences(PREFERENCES, Context.MODE_PRIVATE);
        if (version.equals(preferences.getString(KEY_INSTALLED_FOR, "")) && target.isDirectory()) return target;

        File staging = new File(context.getFilesDir(), "Resources.new");
        File old = new File(context.getFilesDir(), "Resources.old");
        deleteTree(staging);
        deleteTree(old);
        AssetManager assets = context.getAssets();
        try {
            List<String> paths = readIndex(assets);
            byte[] buffer = new byte[64 * 1024];
            for (String path : paths) copy(assets, path, new File(staging, path), buffer);
            if (target.exists() && !target.renameTo(old)) throw new IOException("cannot move the old assets aside");
            if (!staging.renameTo(target)) throw new IOException("cannot move the new assets into place");
            deleteTree(old);
            preferences.edit().putString(KEY_INSTALLED_FOR, version).apply();
            Log.i(TAG, "Installed " + paths.size() + " asset files");
        } catch (IOException e) {
            Log.e(TAG, "Assets could not be installed: " + e.getMessage());
            deleteTree(staging);
            if (!target.exists() && old.exists() && !old.renameTo(target)) Log.e(TAG, "The old assets are lost");
        }
        return target;
    }

    private static String installedVersion(Context context) {
        try {
            return Long.toString(context.getPackageManager().getPackageInfo(context.getPackageName(), 0).lastUpdateTime);
        } catch (PackageManager.NameNotFoundException e) {
            return "unknown";  // cannot happen for our own package; copying again is the safe side
        }
    }

    private static List<String> readIndex(AssetManager assets) throws IOException {
        List<String> paths = new ArrayList<>();
        try (BufferedReader reader =
                     new BufferedReader(new InputStreamReader(assets.open(INDEX), StandardCharsets.UTF_8))) {
            String line;
            while ((line = reader.readLine()) != null) {
                line = line.trim();
                if (line.isEmpty()) continue;
                if (!isSafeRelativePath(line)) throw new IOException("bad entry in " + INDEX + ": " + line);
                paths.add(line);
            }
        }
        if (paths.isEmpty()) throw new IOException(INDEX + " lists no files");
        return paths;
    }

    /** A relative path that stays inside the folder it is resolved against. */
    static boolean isSafeRelativePath(String path) {
        if (path.startsWith("/") || path.contains("\\") || path.indexOf('\0') >= 0) return false;
        for (String part : path.split("/", -1)) {
            if (part.isEmpty() || part.equals(".") || part.equals("..")) return false;
        }
        return true;
    }

    private static void copy(AssetManager assets, String path, File destination, byte[] buffer) throws IOException {
        File parent = destination.getParentFile();
        if (parent != null && !parent.isDirectory() && !parent.mkdirs()) throw new IOException("cannot create " + parent);
        try (InputStream in = assets.open(path); OutputStream out = new FileOutputStream(destination)) {
            int count;
            while ((count = in.read(buffer)) > 0) out.write(buffer, 0, count);
        }
    }

    private static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null) {
            for (File child : children) deleteTree(child);
        }
        if (file.exists() && !file.delete()) Log.w(TAG, "Could not delete " + file);
    }
}
