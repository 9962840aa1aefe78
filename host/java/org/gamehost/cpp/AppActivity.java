// The host activity, as on the phone: loads the game's native library, calls its initialisation hook and
// hands this thread to the native frame loop until the game quits. The game's requests (links, the share
// dialog, advertisements) arrive as the static on... methods below.
package org.gamehost.cpp;

import java.io.IOException;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

public class AppActivity {
    private static native void nativeInit();
    private static native int nativeRun(String[] args);
    private static native void nativeLifecycle(boolean toBackground);

    // The desktop's web share page; the text travels in its query.
    private static final String SHARE_PAGE = "https://twitter.com/intent/tweet?text=";

    // Headless (a scripted run, or the property porcamo.headless) nothing is opened: each request is only
    // kept here, in the order it came.
    private static volatile boolean headless = Boolean.getBoolean("porcamo.headless");
    private static final List<String[]> calls = new ArrayList<>();

    public static void main(String[] args) {
        for (String a : args) {
            if (a.equals("--headless") || a.equals("--script")) headless = true;
        }
        String libraryPath = System.getProperty("porcamo.library");
        if (libraryPath != null && !libraryPath.isEmpty()) {
            System.load(libraryPath);
        } else {
            System.loadLibrary("porcamo");
        }
        nativeInit();
        int status = nativeRun(args);
        System.out.flush();
        System.exit(status);
    }

    // The window's lifecycle (minimised or focus lost, and back) comes up from the native loop and goes
    // back down through the same path an Android activity's onPause/onResume would take.
    public static void onLifecycle(boolean toBackground) { nativeLifecycle(toBackground); }

    // Every request received so far, as {method, arguments...}; what a headless run can check.
    public static synchronized String[][] recordedCalls() { return calls.toArray(new String[0][]); }

    private static synchronized void record(String... call) { calls.add(call); }

    // Standard output carries the driver's dumps, so the host speaks on standard error.
    private static void say(String text) { System.err.println("porcamo host: " + text); }

    // Only what the address rule allows is kept or opened: a hostile address reaches no browser or store.
    public static void onOpenURL(String url) {
        if (!AddressRule.isOpenableAddress(url)) {
            say("refused to open an address that is not a safe web or store link");
            return;
        }
        record("onOpenURL", url);
        if (headless) return;
        openInBrowser(url);
    }

    public static void onOpenTweetDialog(String text, String imagePath) {
        record("onOpenTweetDialog", text, imagePath);
        if (headless) return;
        say("share picture saved at " + imagePath);
        openInBrowser(SHARE_PAGE + URLEncoder.encode(text == null ? "" : text, StandardCharsets.UTF_8));
    }

    // There is no advertising service on the desktop: the requests are only noted.
    public static void onLaunchInterstitial() { advertisement("onLaunchInterstitial"); }
    public static void onVisibleBanner() { advertisement("onVisibleBanner"); }
    public static void onDisableBanner() { advertisement("onDisableBanner"); }
    public static void onVisibleRect() { advertisement("onVisibleRect"); }
    public static void onDisableRect() { advertisement("onDisableRect"); }

    private static void advertisement(String method) {
        record(method);
        if (!headless) say(method + ": no advertising service on the desktop");
    }

    // The address is one argument of xdg-open, never a shell's text, so nothing in it is interpreted.
    private static void openInBrowser(String url) {
        ProcessBuilder builder = new ProcessBuilder("xdg-open", url);
        builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        builder.redirectError(ProcessBuilder.Redirect.INHERIT);
        try {
            builder.start();
        } catch (IOException e) {
            say("cannot open " + url + ": " + e.getMessage());
        }
    }
}
