// Registering export files: validation, global names, repeated registration and the logged error paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/texture.h"
#include "support/stage.h"

using arm_test::LogCapture;
using arm_test::ScratchDir;
using arm_test::Stage;
using eng::ArmatureDataCache;

namespace {

// Checks how the armature cache registers export files. Tests either use the shared fixture or
// write small files into a scratch folder, open a stage on it, call addFile, and then compare its
// result with what the cache can find and what was logged. They cover accepted files, repeated
// paths, clashing names, faulty content, files that appear later and a relative asset root.
ArmatureDataCache& cache() { return *ArmatureDataCache::getInstance(); }

// A one-armature file around the given bones and movements (JSON fragments).
std::string fileWith(const std::string& bones, const std::string& movements, const std::string& head = "") {
    return "{ \"format\": \"porcamo-armature\", \"version\": 1, \"frameRate\": 60," + head +
           " \"armatures\": [ { \"name\": \"x\", \"bones\": [" + bones + "], \"movements\": [" + movements + "] } ] }";
}

// The picture name is relative to the export file's own folder, so tests that use this bone copy a
// picture to p.png beside the file.
const std::string kBone = R"({ "name": "b", "displays": ["p.png"] })";

TEST(ArmatureLoading, RegistersTheFixtureWithItsBonesMovementsAndDrawOrder) {
    Stage stage;
    LogCapture log;
    // ASSERT stops the test here, since everything after it reads data that only a successful
    // registration provides.
    ASSERT_TRUE(cache().addFile("tiny/tiny.ExportJson")) << log.all();
    const eng::ArmatureData* d = cache().find("tiny");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frameRate, 30.0f);
    // The size has to be certain before bones[3] and bones[1] are indexed.
    ASSERT_EQ(d->bones.size(), 4u);
    EXPECT_EQ(d->bones[3].parent, 1);  // pivot hangs from arm
    EXPECT_EQ(d->bones[1].displays, std::vector<std::string>{"tiny/arm.png"});
    EXPECT_EQ(d->drawOrder, (std::vector<int>{2, 0, 3, 1}));  // hat (z −1), body, pivot (z 0), arm (z 1)
    // Checked for null first because the next line dereferences the same lookup.
    ASSERT_NE(d->findMovement("Idle"), nullptr);
    EXPECT_TRUE(d->findMovement("Idle")->loop);
    EXPECT_EQ(d->findMovement("Once")->blend, 4);
    EXPECT_EQ(d->findMovement("Nope"), nullptr);
    // A clean registration logs nothing, so a stray warning fails the test even when the data is
    // right.
    EXPECT_TRUE(log.lines.empty()) << log.all();
}

TEST(ArmatureLoading, ASecondRegistrationDoesNotReadTheFileAgain) {
    ScratchDir dir;
    dir.copyFixture("tiny/body.png", "a/p.png");
    dir.write("a/a.ExportJson", fileWith(kBone, R"({ "name": "M", "duration": 5 })"));
    Stage stage(dir.path());
    LogCapture log;
    ASSERT_TRUE(cache().addFile("a/a.ExportJson")) << log.all();
    dir.write("a/a.ExportJson", "garbage");  // would fail if it were read again
    EXPECT_TRUE(cache().addFile("a/a.ExportJson"));
    EXPECT_TRUE(cache().addFile("a//./a.ExportJson"));  // the same file, written differently
    // The movement from the first reading is still there, so the garbage did not replace it
    // either.
    EXPECT_NE(cache().find("x")->findMovement("M"), nullptr);
    EXPECT_TRUE(log.lines.empty()) << log.all();
}

TEST(ArmatureLoading, NamesAreGlobalAndTheFirstDefinitionWins) {
    ScratchDir dir;
    dir.copyFixture("tiny/body.png", "a/p.png");
    dir.copyFixture("tiny/body.png", "b/p.png");
    dir.write("a/a.ExportJson", fileWith(kBone, R"({ "name": "FromA", "duration": 5 })"));
    // Both files define an armature called "x", the name fileWith gives; only their movement names
    // differ, which later shows whose definition was kept.
    dir.write("b/b.ExportJson", fileWith(kBone, R"({ "name": "FromB", "duration": 5 })"));
    Stage stage(dir.path());
    LogCapture log;
    EXPECT_TRUE(cache().addFile("a/a.ExportJson"));
    // The file is well formed, yet registration reports failure because its only armature clashes
    // with one already known.
    EXPECT_FALSE(cache().addFile("b/b.ExportJson"));
    // The message has to name both the rejected file and the one that owns the name, so that the
    // clash can be traced.
    EXPECT_TRUE(log.has("armature", {"b/b.ExportJson", "\"x\"", "already defined by a/a.ExportJson"})) << log.all();
    EXPECT_NE(cache().find("x")->findMovement("FromA"), nullptr);
}

TEST(ArmatureLoading, AFaultyArmatureIsLeftOutWhileTheOthersInTheFileRegister) {
    ScratchDir dir;
    dir.copyFixture("tiny/body.png", "m/p.png");
    dir.write("m/m.ExportJson", R"({ "format": "porcamo-armature", "version": 1, "frameRate": 24, "armatures": [
        { "name": "good", "bones": [ { "name": "b", "displays": ["p.png"] } ] },
        { "name": "bad", "bones": [ { "name": "b", "displays": ["nothere.png"] } ] } ] })");
    Stage stage(dir.path());
    LogCapture log;
    // False means that something in the file was refused, not that nothing was registered: "good"
    // is found right after.
    EXPECT_FALSE(cache().addFile("m/m.ExportJson"));
    EXPECT_NE(cache().find("good"), nullptr);
    EXPECT_EQ(cache().find("bad"), nullptr);
    // The field path counts from 0, so armatures[1] is the second armature, and the missing
    // picture is reported with the export file's folder in front.
    EXPECT_TRUE(log.has("armature", {"m/m.ExportJson", "armatures[1].bones[0].displays[0]", "m/nothere.png"}))
        << log.all();
}

// One row of the table below: a label for the failure trace, the file's whole text and the
// fragments the log must contain.
struct BadFile {
    const char* what;
    std::string content;
    std::vector<std::string> logParts;  // besides the file name
};

TEST(ArmatureLoading, BadFilesAreLoggedWithTheFieldAndNotRegistered) {
    // The opening of a movement, left unclosed inside bone b's keyframe list. Each case that uses
    // it appends its keyframes and then " ] } }" to close the list, the bones and the movement.
    const std::string once = R"({ "name": "M", "duration": 10, "bones": { "b": [ )";
    // Each case carries one fault. Several sit just past a limit: frame 11 in a duration of 10,
    // event frame 4 in a duration of 3, and display 1 for a bone whose single display is 0. The
    // last has -1 as its lower limit, so -1 is a valid display.
    const std::vector<BadFile> cases = {
        {"malformed JSON", R"({ "format": "porcamo-armature", "version": 1,)", {"(document)", "malformed JSON"}},
        {"not an object", "[1, 2]", {"(document)", "not a JSON object"}},
        {"other format",
         R"({ "format": "something", "version": 1, "frameRate": 60, "armatures": [] })",
         {"format", "\"something\""}},
        {"newer version",
         R"({ "format": "porcamo-armature", "version": 2, "frameRate": 60, "armatures": [] })",
         {"version", "out of range"}},
        {"frame rate zero",
         R"({ "format": "porcamo-armature", "version": 1, "frameRate": 0, "armatures": [] })",
         {"frameRate", "out of range"}},
        {"frame rate text",
         R"({ "format": "porcamo-armature", "version": 1, "frameRate": "60", "armatures": [] })",
         {"frameRate", "not a number"}},
        {"unknown picture",
         fileWith(R"({ "name": "b", "displays": ["q.png"] })", ""),
         {"armatures[0].bones[0].displays[0]", "\"f/q.png\" not found"}},
        {"picture outside the assets",
         fileWith(R"({ "name": "b", "displays": ["../../etc/passwd"] })", ""),
         {"armatures[0].bones[0].displays[0]", "leaves the asset folder"}},
        {"later parent",
         fileWith(R"({ "name": "a", "parent": "b" }, )" + kBone, ""),
         {"armatures[0].bones[0].parent", "\"b\" is not an earlier bone"}},
        {"duplicate bone", fileWith(kBone + ", " + kBone, ""), {"armatures[0].bones[1].name", "used twice"}},
        {"bone name missing", fileWith(R"({ "x": 1 })", ""), {"armatures[0].bones[0].name", "missing"}},
        {"scale not a number",
         fileWith(R"({ "name": "b", "scaleX": true })", ""),
         {"armatures[0].bones[0].scaleX", "not a number"}},
        {"duration zero",
         fileWith(kBone, R"({ "name": "M", "duration": 0 })"),
         {"armatures[0].movements[0].duration", "out of range"}},
        {"fractional duration",
         fileWith(kBone, R"({ "name": "M", "duration": 2.5 })"),
         {"armatures[0].movements[0].duration", "not a whole number"}},
        {"opacity above 255",
         fileWith(kBone, once + R"({ "frame": 0, "opacity": 300 } ] } })"),
         {"armatures[0].movements[0].bones.b[0].opacity", "300 out of range (0 … 255)"}},
        {"frames not increasing",
         fileWith(kBone, once + R"({ "frame": 4 }, { "frame": 4 } ] } })"),
         {"armatures[0].movements[0].bones.b[1].frame", "does not follow frame 4"}},
        {"frame past the end",
         fileWith(kBone, once + R"({ "frame": 11 } ] } })"),
         {"armatures[0].movements[0].bones.b[0].frame", "out of range (0 … 10)"}},
        {"display out of range",
         fileWith(kBone, once + R"({ "frame": 0, "display": 1 } ] } })"),
         {"armatures[0].movements[0].bones.b[0].display", "out of range (-1 … 0)"}},
        {"keyframes of an unknown bone",
         fileWith(kBone, R"({ "name": "M", "duration": 3, "bones": { "c": [] } })"),
         {"armatures[0].movements[0].bones.c", "no bone of that name"}},
        {"event past the end",
         fileWith(kBone, R"({ "name": "M", "duration": 3, "events": [ { "frame": 4, "name": "e" } ] })"),
         {"armatures[0].movements[0].events[0].frame", "out of range"}},
        {"loop not a bool",
         fileWith(kBone, R"({ "name": "M", "duration": 3, "loop": 1 })"),
         {"armatures[0].movements[0].loop", "not true or false"}},
    };
    for (const BadFile& c : cases) {
        // All cases share one loop body, so the trace adds the case's label to a failure message.
        SCOPED_TRACE(c.what);
        // Folder, stage and log capture are made anew on each pass, so a message logged for one
        // case cannot satisfy the next.
        ScratchDir dir;
        // The picture that kBone names is present in every case; otherwise a missing picture could
        // be the reason for the refusal instead of the intended fault.
        dir.copyFixture("tiny/body.png", "f/p.png");
        dir.write("f/f.ExportJson", c.content);
        Stage stage(dir.path());
        LogCapture log;
        EXPECT_FALSE(cache().addFile("f/f.ExportJson"));
        // fileWith names its armature "x", so this shows that a file refused for a fault deep
        // inside a movement or bone does not leave its armature behind.
        EXPECT_EQ(cache().find("x"), nullptr);
        std::vector<std::string> parts = c.logParts;
        // The file name with its colon is required in every case, so it is added here and not
        // repeated in the table.
        parts.push_back("f/f.ExportJson: ");
        EXPECT_TRUE(log.has("armature", parts)) << log.all();
    }
}

TEST(ArmatureLoading, AMissingFileIsLoggedAndCanBeRegisteredOnceItExists) {
    ScratchDir dir;
    Stage stage(dir.path());
    LogCapture log;
    EXPECT_FALSE(cache().addFile("Rogo/Rogo.ExportJson"));
    EXPECT_TRUE(log.has("armature", {"Rogo/Rogo.ExportJson", "cannot read"})) << log.all();
    // A failed read must not mark the file as registered, or the second addFile would return early
    // without reading it.
    EXPECT_FALSE(cache().hasFile("Rogo/Rogo.ExportJson"));

    // The files are added while the same stage is still open, so the retry succeeds without
    // restarting anything.
    dir.copyFixture("tiny/body.png", "Rogo/p.png");
    dir.write("Rogo/Rogo.ExportJson", fileWith(kBone, ""));
    EXPECT_TRUE(cache().addFile("Rogo/Rogo.ExportJson")) << log.all();
    EXPECT_NE(cache().find("x"), nullptr);
}

// `--assets` may name the tree relative to where the game starts: the file and its pictures are found once.
TEST(ArmatureLoading, ARelativeAssetRootFindsTheFileAndItsPictures) {
    const std::filesystem::path fixtures(Stage::fixtureDir());
    const std::filesystem::path startDir = std::filesystem::current_path();
    // The working folder becomes the fixtures' parent, so the bare folder name given to the stage
    // below is a valid relative root.
    std::filesystem::current_path(fixtures.parent_path());
    {
        Stage stage(fixtures.filename().string());
        LogCapture log;
        // EXPECT is used in this block because a failed ASSERT would leave the test before the
        // working folder is restored.
        EXPECT_TRUE(cache().addFile("tiny/tiny.ExportJson")) << log.all();
        // Registration alone does not show that the picture loads, so the texture is fetched too
        // and must not be the placeholder.
        EXPECT_FALSE(eng::TextureCache::getInstance()->get("tiny/arm.png")->isPlaceholder()) << log.all();
    }
    // The working folder belongs to the whole process, so tests that run later would inherit the
    // change. The stage is destroyed first, while its relative root still resolves.
    std::filesystem::current_path(startDir);
}

}  // namespace
