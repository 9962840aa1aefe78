// The Java host activity (the phone's, and the desktop's JVM launcher): its static methods, called over JNI on
// the calling thread. Only a process with a Java VM has one; a page never does.
#pragma once
#include <string>

namespace HostBridge::java_activity {

// True when the process has a Java VM: the activity then takes every request, ahead of an installed host.
bool present();
// False when the calling thread could not get a JNI environment.
bool openURL(const std::string& url);
void openTweetDialog(const std::string& text, const std::string& imagePath);
// One of the five advertisement requests; dropped (with a log line) when the activity lacks the method.
void advertisement(const char* method);

}  // namespace HostBridge::java_activity
