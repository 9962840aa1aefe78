// The page's sound starts at the player's first gesture. Browsers count a touch's end, a click or a key as one,
// never a touch's start, which is all the stock resume helper listens for: on a phone the sound never started.
// This one listens for the gestures that count, on the whole page and for as long as the context lives, so a
// context the browser holds back again (a call, another tab's sound) comes back at the next tap too.
mergeInto(LibraryManager.library, {
  $autoResumeAudioContext: function(context) {
    var gestures = ["pointerup", "touchend", "mousedown", "keydown"];
    var resume = function() {
      if (context.state !== "suspended") return;
      context.resume().catch(function(e) {
        // The game closing its sound (the toggle) while a resume waits is no fault.
        if (context.state !== "closed") console.warn("sound: the browser did not start the audio: " + e);
      });
    };
    gestures.forEach(function(kind) { document.addEventListener(kind, resume, true); });
    context.addEventListener("statechange", function() {
      if (context.state !== "closed") return;
      gestures.forEach(function(kind) { document.removeEventListener(kind, resume, true); });
    });
  },
});
