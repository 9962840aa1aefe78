// The preview's stage: one armature centred on a scene, stepped on a virtual clock, drawn into any renderer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/core/clock.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"

namespace armpreview {

struct Options {
    std::string file;               // the export file: an asset path, or a path on disk
    std::string assetRoot;          // empty: the build's asset tree
    std::string armature;           // empty: the file's first armature
    std::string movement;           // empty: the armature's first movement
    int loop = -1;                  // as play(): −1 the file's setting
    float scale = 0;                // 0: fit the view
    int width = 480, height = 854;  // view in design units (PNG frames are this many pixels × pixelScale)
    float pixelScale = 1;
    float contentScale = 2;  // picture pixels per design unit (the game's pictures are baked at 2)
    std::string pngDir;      // set: write PNG frames headless instead of opening a window
    int frames = 0;          // PNG: director frames to run (0: one pass of the movement)
    int every = 1;           // PNG: write every n-th frame
    bool showBounds = false;
    bool list = false;  // print the file's armatures and movements, then quit
};

// Parses the command line; false (after printing why and the usage) when it cannot be used.
bool parseOptions(const std::vector<std::string>& args, Options& out);

class Preview {
public:
    explicit Preview(const Options& options);
    ~Preview();
    // False (after printing why) when the file or the armature cannot be shown.
    bool load();
    void printList() const;

    void play(const std::string& movement);
    // Switches to the next (+1) or previous (−1) movement of the armature.
    void cycleMovement(int direction);
    void togglePause();
    void toggleBounds();
    void step();  // one director frame of 1/60 s
    void draw(eng::Renderer& renderer);
    // Director frames of one pass of the current movement (at least 1).
    int framesPerPass() const;
    std::string title() const;

private:
    Options options_;
    std::string path_;  // the file as registered
    eng::VirtualClock clock_;
    std::shared_ptr<eng::Scene> scene_;
    std::shared_ptr<eng::Armature> armature_;
    std::vector<std::string> movements_;
    size_t movementIndex_ = 0;
    bool paused_ = false;
};

}  // namespace armpreview
