package com.fortvale.tankbattle;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

/**
 * Runs the host activity's input checks on a desktop JVM (they use no Android class). Each line of
 * standard input is "kind text", the text as hex of its UTF-8 bytes ("-" for null); each line of
 * output is the check's answer, true or false.
 */
public final class HostInputChecks {
    private HostInputChecks() {}

    public static void main(String[] args) throws IOException {
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String line;
        while ((line = in.readLine()) != null) {
            String[] parts = line.split(" ", -1);
            String text = parts[1].equals("-") ? null : decode(parts[1]);
            boolean result;
            if (parts[0].equals("package")) result = AppActivity.isPackageName(text);
            else if (parts[0].equals("path")) result = AssetInstaller.isSafeRelativePath(text);
            else throw new IllegalArgumentException("unknown check " + parts[0]);
            System.out.println(result);
        }
    }

    private static String decode(String hex) {
        byte[] bytes = new byte[hex.length() / 2];
        for (int i = 0; i < bytes.length; ++i) bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        return new String(bytes, StandardCharsets.UTF_8);
    }
}
