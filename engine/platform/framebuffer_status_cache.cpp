// The frame is drawn into a texture, and SDL asks for its framebuffer's completeness at every switch to it,
// once a frame. In a browser that question is a round trip to the GPU process that waits for all the work sent
// before it: measured in Chromium, it held a busy frame's step (the level 100 clear's confetti) at 15 to 22 ms
// where the rest of the step takes under 1 ms. Completeness depends only on a framebuffer's attachments and
// their images, so an answer of "complete" is kept until one of those may have changed.
#include <emscripten.h>

#include "engine/platform/framebuffer_status_cache.h"

namespace eng {
namespace {

// clang-format off
EM_JS(void, wrapStatusQueries, (), {
    const gl = typeof GLctx !== "undefined" ? GLctx : null;
    if (!gl || gl.porcamoStatusKept) return;  // the software renderer draws: no WebGL context
    gl.porcamoStatusKept = true;
    const FRAMEBUFFER = 0x8D40, DRAW_FRAMEBUFFER = 0x8CA9, COMPLETE = 0x8CD5;
    const complete = new Set();  // framebuffers found complete, none of whose attachments changed since
    const attached = new Map();  // a framebuffer's attachments as last set, "point:target:object:level"
    let bound = null;            // the framebuffer the status query is about (null: the canvas)
    const wrap = (name, before) => {
        const original = gl[name];
        if (typeof original !== "function") return;
        gl[name] = function () {
            before.apply(null, arguments);
            return original.apply(gl, arguments);
        };
    };
    wrap("bindFramebuffer", (target, framebuffer) => {
        if (target === FRAMEBUFFER || target === DRAW_FRAMEBUFFER) bound = framebuffer;
    });
    // Setting an attachment to what it already is changes nothing (SDL sets the target's texture at each
    // switch); an attachment set through another binding point drops every kept answer.
    const setAttachment = (target, point, what) => {
        if (target !== FRAMEBUFFER && target !== DRAW_FRAMEBUFFER) return complete.clear();
        if (!bound) return;
        const all = attached.get(bound) || new Map();
        if (all.get(point) !== what) complete.delete(bound);
        all.set(point, what);
        attached.set(bound, all);
    };
    const ids = new WeakMap();
    let lastId = 0;
    const id = (object) => {
        if (!object) return 0;
        if (!ids.has(object)) ids.set(object, ++lastId);
        return ids.get(object);
    };
    wrap("framebufferTexture2D", (target, point, textarget, texture, level) =>
        setAttachment(target, point, "t:" + textarget + ":" + id(texture) + ":" + level));
    wrap("framebufferRenderbuffer", (target, point, rbtarget, renderbuffer) =>
        setAttachment(target, point, "r:" + id(renderbuffer)));
    wrap("framebufferTextureLayer", () => complete.clear());
    wrap("deleteFramebuffer", (framebuffer) => { complete.delete(framebuffer); attached.delete(framebuffer); });
    // What may change an attached image's size or format, or take it away: rare (uploads, scene changes), so
    // every kept answer goes.
    for (const name of ["deleteTexture", "deleteRenderbuffer", "texImage2D", "texImage3D", "texStorage2D",
                        "texStorage3D", "copyTexImage2D", "renderbufferStorage",
                        "renderbufferStorageMultisample"]) {
        wrap(name, () => complete.clear());
    }
    const check = gl.checkFramebufferStatus;
    gl.checkFramebufferStatus = function (target) {
        const kept = bound && (target === FRAMEBUFFER || target === DRAW_FRAMEBUFFER) && !gl.isContextLost();
        if (kept && complete.has(bound)) return COMPLETE;
        const status = check.call(gl, target);
        if (kept && status === COMPLETE) complete.add(bound);
        return status;
    };
});
// clang-format on

}  // namespace

void keepFramebufferStatus() { wrapStatusQueries(); }

}  // namespace eng
