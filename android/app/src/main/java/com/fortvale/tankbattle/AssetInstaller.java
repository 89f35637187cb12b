package com.fortvale.tankbattle;

import android.content.Context;
import android.content.SharedPreferences;
import android.content.pm.PackageManager;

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
 * runs once per installed version of the app (the package's last-update time tells them apart),
 * on a worker thread: it is 6 MB of files.
 */
final class AssetInstaller {
    static final String INDEX = "asset-index.txt";
    private static final String PREFERENCES = "fortvale_host";
    private static final String KEY_INSTALLED_FOR = "assetsInstalledFor";

    /** Where the files come from: the APK's assets on a device. */
    interface Source {
        InputStream open(String path) throws IOException;
    }

    private AssetInstaller() {}

    /** Where the native side finds the assets. */
    static File assetsDir(Context context) {
        return new File(context.getFilesDir(), "Resources");
    }

    /**
     * Makes sure the assets of this version are in assetsDir and returns it. Throws, with the
     * reason in its message, when they are not in place; the game must not start then.
     */
    static File install(Context context) throws IOException {
        File target = assetsDir(context);
        String version = installedVersion(context);
        SharedPreferences preferences = context.getSharedPreferences(PREFERENCES, Context.MODE_PRIVATE);
        if (version.equals(preferences.getString(KEY_INSTALLED_FOR, "")) && target.isDirectory()) return target;
        copyAll(context.getAssets()::open, target);
        preferences.edit().putString(KEY_INSTALLED_FOR, version).apply();
        return target;
    }

    /**
     * Copies every file the index lists from `source` into `target`, through a staging folder
     * beside it that replaces `target` only once every file is in place; returns how many files.
     * On failure nothing half-copied is left and the previous `target` is kept as it was.
     */
    static int copyAll(Source source, File target) throws IOException {
        File parent = target.getAbsoluteFile().getParentFile();
        File staging = new File(parent, target.getName() + ".new");
        File old = new File(parent, target.getName() + ".old");
        deleteTree(staging);
        deleteTree(old);
        try {
            List<String> paths = readIndex(source);
            byte[] buffer = new byte[64 * 1024];
            for (String path : paths) copy(source, path, new File(staging, path), buffer);
            if (target.exists() && !target.renameTo(old)) throw new IOException("cannot move the old assets aside");
            if (!staging.renameTo(target)) throw new IOException("cannot move the new assets into place");
            deleteTree(old);
            return paths.size();
        } catch (IOException e) {
            deleteTree(staging);
            if (!target.exists() && old.exists() && !old.renameTo(target)) {
                throw new IOException(e.getMessage() + "; the previous assets could not be put back", e);
            }
            throw e;
        }
    }

    private static String installedVersion(Context context) {
        try {
            return Long.toString(context.getPackageManager().getPackageInfo(context.getPackageName(), 0).lastUpdateTime);
        } catch (PackageManager.NameNotFoundException e) {
            return "unknown";  // cannot happen for our own package; copying again is the safe side
        }
    }

    private static List<String> readIndex(Source source) throws IOException {
        List<String> paths = new ArrayList<>();
        try (BufferedReader reader = new BufferedReader(new InputStreamReader(source.open(INDEX), StandardCharsets.UTF_8))) {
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

    private static void copy(Source source, String path, File destination, byte[] buffer) throws IOException {
        File parent = destination.getParentFile();
        if (parent != null && !parent.isDirectory() && !parent.mkdirs()) throw new IOException("cannot create " + parent);
        try (InputStream in = source.open(path); OutputStream out = new FileOutputStream(destination)) {
            int count;
            while ((count = in.read(buffer)) > 0) out.write(buffer, 0, count);
        } catch (IOException e) {
            throw new IOException("cannot copy " + path + ": " + e.getMessage(), e);
        }
    }

    private static void deleteTree(File file) {
        File[] children = file.listFiles();
        if (children != null) {
            for (File child : children) deleteTree(child);
        }
        // A leftover is deleted again before the next copy; nothing depends on it being gone now.
        file.delete();
    }
}
