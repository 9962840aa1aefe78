// The host activity, as on the phone: loads the game's native library, calls its initialisation hook and
// hands this thread to the native frame loop until the game quits.
package org.gamehost.cpp;

public class AppActivity {
    private static native void nativeInit();
    private static native int nativeRun(String[] args);
    private static native void nativeLifecycle(boolean toBackground);

    public static void main(String[] args) {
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
    public static void onLifecycle(boolean toBackground) {
        nativeLifecycle(toBackground);
    }
}
