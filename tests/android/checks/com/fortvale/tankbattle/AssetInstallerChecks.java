package com.fortvale.tankbattle;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.Arrays;

/**
 * Runs AssetInstaller's copy on a desktop JVM, in real folders, with a folder standing in for the
 * APK's assets. Takes the scratch folder as its argument; prints one "name: ok" or "name: FAIL why"
 * line per case.
 */
public final class AssetInstallerChecks {
    private AssetInstallerChecks() {}

    public static void main(String[] args) throws IOException {
        File scratch = new File(args[0]);
        run("a first install copies exactly the listed files", () -> {
            File apk = apk(new File(scratch, "first"), "a.plist\nmap/tank1.tmx\n", "a.plist", "map/tank1.tmx", "unlisted.png");
            File target = new File(scratch, "first/files/Resources");
            expect(AssetInstaller.copyAll(folder(apk), target) == 2, "two files reported");
            expect(read(new File(target, "map/tank1.tmx")).equals("map/tank1.tmx"), "content copied");
            expect(!new File(target, "unlisted.png").exists(), "an unlisted file is not copied");
            expect(Arrays.equals(list(target.getParentFile()), new String[] {"Resources"}), "no staging folder left");
        });
        run("a new version replaces the old assets whole", () -> {
            File apk = apk(new File(scratch, "update"), "b.png\n", "b.png");
            File target = new File(scratch, "update/files/Resources");
            write(new File(target, "stale.png"), "old");
            AssetInstaller.copyAll(folder(apk), target);
            expect(new File(target, "b.png").isFile() && !new File(target, "stale.png").exists(), "old files gone");
            expect(Arrays.equals(list(target.getParentFile()), new String[] {"Resources"}), "no old folder left");
        });
        for (String[] bad : new String[][] {
                {"a file the index lists is missing", "b.png\nmissing.png\n", "missing.png"},
                {"an index entry leaves the folder", "b.png\n../outside\n", "bad entry"},
                {"an empty index", "\n\n", "lists no files"}}) {
            run(bad[0] + " fails, naming why, and keeps the old assets", () -> {
                File root = new File(scratch, "bad-" + bad[2].replace(' ', '-').replace(".", ""));
                File apk = apk(root, bad[1], "b.png");
                File target = new File(root, "files/Resources");
                write(new File(target, "kept.png"), "previous");
                try {
                    AssetInstaller.copyAll(folder(apk), target);
                    expect(false, "no failure reported");
                } catch (IOException e) {
                    expect(String.valueOf(e.getMessage()).contains(bad[2]), "message '" + e.getMessage() + "'");
                }
                expect(read(new File(target, "kept.png")).equals("previous"), "the previous assets are kept");
                expect(Arrays.equals(list(target.getParentFile()), new String[] {"Resources"}), "nothing half-copied left");
            });
        }
    }

    private interface Case {
        void run() throws IOException;
    }

    private static void run(String name, Case check) {
        try {
            check.run();
            System.out.println(name + ": ok");
        } catch (IOException | AssertionError e) {
            System.out.println(name + ": FAIL " + e.getMessage());
        }
    }

    private static void expect(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    /** A folder holding `index` as asset-index.txt and each named file (its content is its path). */
    private static File apk(File root, String index, String... files) throws IOException {
        File apk = new File(root, "apk");
        write(new File(apk, AssetInstaller.INDEX), index);
        for (String file : files) write(new File(apk, file), file);
        return apk;
    }

    private static AssetInstaller.Source folder(File apk) {
        return path -> new FileInputStream(new File(apk, path));
    }

    private static void write(File file, String text) throws IOException {
        file.getParentFile().mkdirs();
        Files.write(file.toPath(), text.getBytes(StandardCharsets.UTF_8));
    }

    private static String read(File file) throws IOException {
        return new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
    }

    private static String[] list(File folder) {
        String[] names = folder.list();
        if (names == null) return new String[0];
        Arrays.sort(names);
        return names;
    }
}
