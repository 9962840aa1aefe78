// The script driver: a bad line is named and nothing runs; the dump has its fields and the records since the
// previous dump; the same script gives the same dumps and the same frames.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/platform/driver.h"
#include "engine/platform/run_settings.h"
#include "engine/platform/runner.h"
#include "engine/render/label.h"
#include "engine/render/menu.h"
#include "engine/render/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/host_calls.h"
#include "stage.h"
#include "support/disk_conditions.h"

namespace {

using nlohmann::json;

struct ScriptRun {
    int status;
    std::string out, err;
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.picture("back/field.png", 100, 60, {20, 120, 40, 255});
        assets.picture("btn.png", 80, 80, {0, 0, 255, 255});
        assets.picture("btn_push.png", 80, 80, {255, 0, 0, 255});
        const std::string font = rtest::fixtureFont();
        rtest::setBuild([font](eng::Scene&, rtest::StageLayer& layer) {
            auto field = eng::Sprite::create("back/field.png");
            field->setPosition(240, 300);
            layer.addChild(field, 1, 7);
            auto label = eng::Label::createWithTTF("8", font, 28);
            label->setPosition(100, 700);
            layer.addChild(label, 4);
            auto item = eng::MenuItem::create("btn.png", "btn_push.png", [](eng::Node*) {
                eng::AudioEngine::getInstance()->playEffect("sound/button1.ogg");
                eng::host_calls::reportHostCall("showBanner", {"1"});
                eng::log::debug("test", "tapped");
            });
            item->setPosition(240, 480);
            auto menu = eng::Menu::create({item});
            layer.addChild(menu, 2);
            field->runAction(eng::MoveBy::create(1.0, {100, 0}));
        });
    }
    void TearDown() override { rtest::setBuild(nullptr); }

    ScriptRun run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        eng::headless::Config base;
        base.assetRoot = assets.dir();
        const int status = eng::driver::runScript(in, out, err, rtest::initHook, base);
        return {status, out.str(), err.str()};
    }
    rtest::Scratch assets, scratch;
};

TEST_F(DriverTest, ABadLineIsNamedAndStopsTheScriptBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* line;
    };
    const Case cases[] = {
        {"launch\nfly 1 2\n", "line 2"},          {"screen 1080\nlaunch\n", "line 1"},
        {"screen 1080 wide\n", "line 1"},         {"# comment\n\ntap 10 10\n", "line 3"},
        {"launch\nadvance -1\n", "line 2"},       {"launch\nadvance soon\n", "line 2"},
        {"launch\nlanguage ja\n", "line 2"},      {"launch\nlaunch\n", "line 2"},
        {"set SOUNDFLG 99999999999\n", "line 1"}, {"server ftp://example\n", "line 1"},
        {"launch\nmultitap 1 2 3\n", "line 2"},   {"launch\ndump now\n", "line 2"},
        {"launch\ntap 1e30 5\n", "line 2"},  // no float holds it
    };
    for (const Case& c : cases) {
        const ScriptRun r = run(c.script);
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << c.script << " gave: " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.script;
    }
    // Checked before running: the capture above the bad line was never written.
    const std::string shot = scratch.dir() + "never.png";
    const ScriptRun r = run("launch\ncapture " + shot + "\ndump\nadvance 1 2\n");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(shot));
    EXPECT_TRUE(r.out.empty());
    // A number the check takes is read the same way when it runs, however odd it looks.
    EXPECT_EQ(run("launch\ntap 1e-310 5\ndump\n").status, 0);
}

TEST_F(DriverTest, DumpHasItsFieldsAndWhatHappenedSinceThePreviousOne) {
    const ScriptRun r =
        run("screen 1080 1920\n"
            "set HIGHSCORE 7\n"
            "launch\n"
            "advance 0.5   # half the move\n"
            "tap 240 480\n"
            "dump\n"
            "dump\n"
            "quit\n"
            "advance 10\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, extra));  // nothing ran after quit
    const json d = json::parse(first);

    EXPECT_NEAR(d["t"].get<double>(), 32.0 / 60.0, 1e-3);  // 30 frames, then the tap's two
    EXPECT_EQ(d["scene"], "StageLayer");
    EXPECT_EQ(d["transition"], false);
    EXPECT_EQ(d["visible"][0], 480.0);
    EXPECT_NEAR(d["visible"][1].get<double>(), 853.333, 1e-3);
    EXPECT_EQ(d["store"]["HIGHSCORE"], 7);

    // Draw order: scene, layer, then the layer's children by z.
    std::vector<std::string> types;
    for (const auto& n : d["nodes"]) {
        for (const char* key : {"type", "tag", "z", "x", "y", "box", "visible", "opacity"})
            EXPECT_TRUE(n.contains(key)) << key << " missing in " << n.dump();
        types.push_back(n["type"]);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"scene", "layer", "sprite", "menu", "menuitem", "label"}));
    const json& field = d["nodes"][2];
    EXPECT_EQ(field["image"], "back/field.png");
    EXPECT_EQ(field["tag"], 7);
    EXPECT_EQ(field["z"], 1);
    EXPECT_NEAR(field["x"].get<double>(), 240 + 100 * 32.0 / 60.0, 0.01);  // moving by 100 over 1 s
    EXPECT_EQ(field["y"], 300.0);
    EXPECT_NEAR(field["box"][0].get<double>(), field["x"].get<double>() - 25, 0.01);  // 100 px = 50 units
    EXPECT_EQ(field["box"][1], 285.0);
    EXPECT_EQ(field["box"][2], 50.0);
    EXPECT_EQ(field["box"][3], 30.0);
    EXPECT_EQ(d["nodes"][4]["image"], "btn.png");
    EXPECT_EQ(d["nodes"][5]["text"], "8");

    ASSERT_EQ(d["audio"].size(), 1u);
    EXPECT_EQ(d["audio"][0]["op"], "playEffect");
    EXPECT_EQ(d["audio"][0]["path"], "sound/button1.ogg");
    EXPECT_EQ(d["audio"][0]["loop"], false);
    // Input is handled between frames: the tap ended after frame 31, before frame 32's updates.
    EXPECT_NEAR(d["audio"][0]["t"].get<double>(), 31.0 / 60.0, 1e-3);
    ASSERT_EQ(d["host"].size(), 1u);
    EXPECT_EQ(d["host"][0]["method"], "showBanner");
    EXPECT_EQ(d["host"][0]["args"], json::array({"1"}));
    bool logged = false;
    for (const auto& l : d["log"]) logged |= l["tag"] == "test" && l["text"] == "tapped";
    EXPECT_TRUE(logged);
    EXPECT_TRUE(d["http"].is_array());

    const json again = json::parse(second);
    EXPECT_TRUE(again["audio"].empty());
    EXPECT_TRUE(again["host"].empty());
    EXPECT_TRUE(again["log"].empty());
}

TEST_F(DriverTest, TheSameScriptGivesTheSameDumpsAndFrames) {
    auto script = [this](const std::string& shot) {
        return "seed 42\nlaunch\nadvance 0.25\ndump\ntap 240 480\nmultitap 10 10 240 480\nadvance 0.3\n"
               "capture " +
               scratch.dir() + shot + "\ndump\n";
    };
    const ScriptRun a = run(script("a.png"));
    const ScriptRun b = run(script("b.png"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    auto bytes = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream all;
        all << f.rdbuf();
        return all.str();
    };
    const std::string pa = bytes(scratch.dir() + "a.png");
    EXPECT_FALSE(pa.empty());
    EXPECT_EQ(pa, bytes(scratch.dir() + "b.png"));
}

TEST_F(DriverTest, BackgroundReachesTheApplicationAndStopsGameTimeUntilForeground) {
    const ScriptRun r = run("launch\nadvance 1\nbackground\nadvance 2\ndump\nforeground\nadvance 1\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string away, back;
    ASSERT_TRUE(std::getline(lines, away));
    ASSERT_TRUE(std::getline(lines, back));
    EXPECT_NEAR(json::parse(away)["t"].get<double>(), 1.0, 1e-3);  // the test app stops the loop
    EXPECT_NEAR(json::parse(back)["t"].get<double>(), 2.0, 1e-3);  // and no jump on return
}

// The driver keeps what the game registers for the whole process: the captures below are shared, never
// references to this test's locals.
TEST_F(DriverTest, GameCommandsAndSectionsTakePart) {
    auto level = std::make_shared<int>(0);
    eng::driver::addPreLaunchCommand("level", [level](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 1 || args[0].find_first_not_of("0123456789") != std::string::npos) return "level wants N";
        *level = std::stoi(args[0]);
        return {};
    });
    eng::driver::addDumpSection("game", [level] { return json{{"level", *level}}; });
    eng::driver::addDumpSection("common", [] { return json(); });  // left out when null
    auto seedSeen = std::make_shared<unsigned long long>(0);
    eng::driver::addAfterLaunchHook([seedSeen] { *seedSeen = eng::driver::seed(); });

    const ScriptRun ok = run("seed 9\nlevel 12\nlaunch\ndump\n");
    ASSERT_EQ(ok.status, 0) << ok.err;
    const json d = json::parse(ok.out);
    EXPECT_EQ(d["game"]["level"], 12);
    EXPECT_FALSE(d.contains("common"));
    EXPECT_EQ(*seedSeen, 9u);

    const ScriptRun bad = run("level twelve\nlaunch\n");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("line 1: level wants N"), std::string::npos) << bad.err;
    const ScriptRun late = run("launch\nlevel 3\n");
    EXPECT_NE(late.err.find("line 2"), std::string::npos) << late.err;

    eng::driver::addDumpSection("game", [] { return json(); });
}

// A setting the game registers is a line before launch and a --NAME option, read by the game during its
// launch; each session sees only its own script's value, the command line's otherwise.
TEST_F(DriverTest, GameSettingsAreScriptLinesAndOptionsTheEngineOnlyNames) {
    eng::run_settings::add("colour", [](const std::string& v) { return v == "red" ? "refuses red" : ""; });
    auto seen = std::make_shared<std::vector<std::string>>();
    eng::driver::addAfterLaunchHook([seen] { seen->push_back(eng::run_settings::value("colour")); });

    ASSERT_EQ(run("colour blue\nlaunch\n").status, 0);
    ASSERT_EQ(run("launch\n").status, 0);
    EXPECT_EQ(*seen, (std::vector<std::string>{"blue", ""})) << "no value carried into the next session";

    const ScriptRun refused = run("colour red\nlaunch\n");
    EXPECT_NE(refused.err.find("line 1: colour refuses red"), std::string::npos) << refused.err;
    EXPECT_NE(run("launch\ncolour blue\n").err.find("line 2"), std::string::npos);
    EXPECT_NE(run("colour\nlaunch\n").err.find("line 1"), std::string::npos);
    EXPECT_NE(run("paint blue\nlaunch\n").err.find("unknown command"), std::string::npos) << "only what is registered";

    eng::RunOptions options;
    EXPECT_TRUE(eng::parseRunOptions({"--colour", "green"}, options));
    EXPECT_EQ(options.settings["colour"], "green");
    eng::RunOptions bad;
    EXPECT_FALSE(eng::parseRunOptions({"--colour", "red"}, bad));
    EXPECT_FALSE(eng::parseRunOptions({"--colour"}, bad));
    EXPECT_FALSE(eng::parseRunOptions({"--paint", "blue"}, bad));

    // The command line's value is the session's default; the script's line wins.
    seen->clear();
    for (const char* script : {"launch\n", "colour blue\nlaunch\n"}) {
        std::istringstream in(script);
        std::ostringstream out, err;
        eng::headless::Config base;
        base.assetRoot = assets.dir();
        base.settings = options.settings;
        ASSERT_EQ(eng::driver::runScript(in, out, err, rtest::initHook, base), 0) << err.str();
    }
    EXPECT_EQ(*seen, (std::vector<std::string>{"green", "blue"}));
    seen->clear();  // the hook stays for the process: it keeps recording into this vector only
}

// A wide screen shows the 3 : 4 picture centred between black bars, touches landing through the same
// transform: the button in the middle of the picture still answers a tap at its design point.
TEST_F(DriverTest, AWideScreenIsPillarboxedAndStillPlayable) {
    const std::string shot = scratch.dir() + "wide.png";
    const ScriptRun r = run("screen 1920 1080\nlaunch\ntap 240 480\ncapture " + shot + "\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const json d = json::parse(r.out);
    EXPECT_EQ(d["visible"], json::array({480.0, 640.0}));
    EXPECT_EQ(d["host"].size(), 1u) << "the button was tapped";
    const rtest::Picture p = rtest::readPng(shot);
    ASSERT_EQ(p.width, 1920);
    for (const int x : {10, 554, 1366, 1910}) {
        const rtest::Rgb bar = p.at(x, 540);
        EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "bar at x " << x;
    }
    // The field: design (240 + its move, 300) is pixel (555 + x × 1.6875, 1080 − 300 × 1.6875).
    const rtest::Rgb field = p.at(555 + static_cast<int>(250 * 1.6875), 1080 - static_cast<int>(300 * 1.6875));
    EXPECT_EQ(field.g, 120);
}

// A step that cannot do its work fails the run, naming its line in a short error that is safe to print,
// and leaves no half-written file behind.
TEST_F(DriverTest, FailuresAreShortSafeErrorsNamingTheirLine) {
    const std::string dir = scratch.dir();
    std::ofstream(dir + "plain") << "x";
    svc_test::DiskConditions full(dir), readOnly(dir + "ro/");
    full.fill();
    const bool haveReadOnly = readOnly.makeDirectoryReadOnly();
    struct Case {
        std::string script, line;
    };
    std::vector<Case> cases = {
        {"launch\ncapture /dev/full\n", "line 2"},
        {"launch\ncapture " + dir + "\n", "line 2"},
        {"launch\nadvance 1\ncapture " + full.path() + "shot.png\n", "line 3"},
        {"datadir " + dir + "plain\nlaunch\ndump\n", "line 1"},
        {"screen 480 640\ndatadir " + dir + "plain/below\nlaunch\n", "line 2"},
        {"launch\n" + std::string(10 << 20, 'w') + " 1\n", "line 2"},
        {"launch\nkey f1\n", "line 2"},
        {"launch\ntap \x1b]0;owned\x07\x1b[31m 5\n", "line 2"},
        {"\x1b[2J\xc2\x9b\xff\n", "line 1"},
    };
    if (haveReadOnly) cases.push_back({"datadir " + readOnly.path() + "\nlaunch\n", "line 1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 60));
        const ScriptRun r = run(c.script);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.rfind("script " + c.line + ": ", 0), 0u) << r.err;
        EXPECT_LT(r.err.size(), 200u);
        for (const unsigned char ch : r.err.substr(0, r.err.size() - 1)) {
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << "raw control byte " << int(ch) << " in " << r.err;
        }
        EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos);
        EXPECT_TRUE(r.out.empty()) << "nothing ran before the bad datadir";
    }
    // Readable text stays readable: UTF-8 is kept whole, a long word is cut at 80 characters, never inside one.
    std::string cats;
    for (int i = 0; i < 100; ++i) cats += "\xE7\x8C\xAB";  // 猫
    EXPECT_NE(run("\xE7\x8C\xAB\xF0\x9F\x98\x80\n").err.find("\"\xE7\x8C\xAB\xF0\x9F\x98\x80\""), std::string::npos);
    EXPECT_NE(run(cats + "\n").err.find("\"" + cats.substr(0, 240) + "\"... (300 bytes)"), std::string::npos);

    full.restore();
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(full.path())) left.push_back(e.path().filename());
    EXPECT_TRUE(left.empty()) << left.front();  // no truncated picture, no temporary file
}

// Only a file or a pipe is read as a script: anything else (a folder, an endless device, a huge file) fails
// at once with one line and a non-zero status, having run nothing.
TEST_F(DriverTest, WhatIsNotAScriptIsRefusedInOneLineBeforeAnythingRuns) {
    const std::string dir = scratch.dir();
    const std::string huge = dir + "huge.txt";
    std::ofstream(huge) << "launch\ndump\n";
    std::filesystem::resize_file(huge, eng::driver::kMaxScriptBytes + 1);  // sparse: costs no disk
    const std::string atCap = dir + "at-cap.txt";
    {
        std::ofstream f(atCap);
        f << "launch\ndump\n";
        f << std::string(eng::driver::kMaxScriptBytes - 12, '#');
    }
    std::ofstream(dir + "good.txt") << "launch\ndump\n";
    const std::string socketPath = dir + "sock";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool haveSocket = ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const std::string fifo = dir + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "launch\ndump\n"; });  // a script another program writes

    struct Case {
        std::string path;
        int status;
        const char* says;  // in the error line
    };
    std::vector<Case> cases = {
        {dir, 2, "is a folder"},
        {"/dev/zero", 2, "is a device"},
        {"/dev/urandom", 2, "is a device"},
        {huge, 2, "is over 16 MiB"},
        {dir + "missing.txt", 2, "cannot be read"},
        {fifo, 0, ""},
        {dir + "good.txt", 0, ""},
        {atCap, 0, ""},
    };
    if (haveSocket) cases.push_back({socketPath, 2, "is not a file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::ostringstream out, err;
        eng::headless::Config base;
        base.assetRoot = assets.dir();
        const auto start = std::chrono::steady_clock::now();
        const int status = eng::driver::runScriptFile(c.path, out, err, rtest::initHook, base);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(status, c.status) << err.str();
        if (c.status == 0) {
            const std::string dumps = out.str();
            EXPECT_EQ(std::count(dumps.begin(), dumps.end(), '\n'), 1) << "the script's one dump";
            continue;
        }
        EXPECT_TRUE(out.str().empty());
        const std::string line = err.str();
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    }
    writer.join();
    ::close(sock);
    // Standard input is a stream of unknown kind: it is held to the same cap while it is read.
    std::istringstream endless(std::string(eng::driver::kMaxScriptBytes + 1, '\0'));
    std::ostringstream out, err;
    EXPECT_EQ(eng::driver::runScript(endless, out, err), 2);
    EXPECT_EQ(err.str(), "the script is over 16 MiB\n");
}

// The store's trouble at launch is in the first dump's log, and a store that cannot be written is still
// read and played with: its progress shows in both launches, the changes of the first only in the first.
TEST_F(DriverTest, StoreTroubleAtLaunchIsInTheFirstDumpAndProgressStays) {
    auto storeLog = [](const json& dump) {
        std::string lines;
        for (const auto& l : dump["log"]) {
            if (l["tag"] == "store") lines += l["text"].get<std::string>() + "\n";
        }
        return lines;
    };
    const std::string data = scratch.dir() + "data/";
    std::filesystem::create_directories(data);
    std::ofstream(data + "store.sqlite") << std::string(5000, 'x');
    const ScriptRun damaged = run("datadir " + data + "\nlaunch\ndump\n");
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    EXPECT_NE(storeLog(json::parse(damaged.out)).find("moved aside"), std::string::npos) << damaged.out;
    ASSERT_EQ(run("datadir " + data + "\nset UDSTAR001 3\nlaunch\n").status, 0);

    svc_test::DiskConditions disk(scratch.dir());
    if (!disk.makeFileReadOnly(data + "store.sqlite")) GTEST_SKIP() << "cannot make a read-only file here";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        const ScriptRun r = run("datadir " + data + "\nset SOUNDFLG 1\nlaunch\ndump\ndump\n");
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::string first, second;
        ASSERT_TRUE(std::getline(lines, first));
        ASSERT_TRUE(std::getline(lines, second));
        const json d = json::parse(first);
        EXPECT_NE(storeLog(d).find("progress is not being saved"), std::string::npos) << storeLog(d);
        EXPECT_EQ(d["store"], (json{{"SOUNDFLG", 1}, {"UDSTAR001", 3}}));
        EXPECT_EQ(storeLog(json::parse(second)), "");
    }
}

// A test driving a session itself starts the game the way a script does: the hooks run once, after the
// launch steps (the first scene is already running), in both cases.
TEST_F(DriverTest, AfterLaunchHooksRunOnceAfterTheLaunchStepsScriptedOrNot) {
    auto seen = std::make_shared<std::vector<bool>>();
    eng::driver::addAfterLaunchHook(
        [seen] { seen->push_back(eng::Director::getInstance()->getRunningScene() != nullptr); });
    {
        eng::headless::Session session(rtest::config(assets, 1080, 1920));
        ASSERT_TRUE(session.launch(rtest::initHook));
        EXPECT_EQ(*seen, std::vector<bool>{true});
    }
    const ScriptRun r = run("launch\nadvance 0.1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(*seen, (std::vector<bool>{true, true}));
}

}  // namespace

TEST_F(DriverTest, BackPressesTheBackKeyAndRunsOneFrame) {
    int presses = 0;
    rtest::setBuild([&presses](eng::Scene&, rtest::StageLayer& layer) {
        eng::Director::getInstance()->touchDispatcher().addBackKeyHandler([&presses] { ++presses; }, &layer);
    });
    const ScriptRun r = run("launch\nadvance 1\nback\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(presses, 1);
    EXPECT_NEAR(json::parse(r.out)["t"].get<double>(), 1.0 + 1.0 / 60.0, 1e-3);
}
