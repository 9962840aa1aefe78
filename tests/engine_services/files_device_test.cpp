// Asset paths, the writable directory and the device language, driven through the environment.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/device.h"
#include "engine/services/files.h"
#include "support/scratch.h"

using svc_test::ScopedEnv;
using svc_test::ScratchDir;

namespace {

// Leaves the module as the process found it: default asset root and writable directory.
struct FilesReset {
    // Both settings are shared by the whole process, so they are emptied in a destructor, which
    // also runs when a failed ASSERT leaves the test early. The tests declare this guard first, so
    // it is destroyed last, after the scratch directory and the environment guard.
    ~FilesReset() {
        eng::files::setAssetRoot("");
        eng::files::setWritableDir("");
    }
};

TEST(Files, AssetPathsResolveUnderTheRootAndReadWholeFiles) {
    FilesReset reset;
    ScratchDir dir;
    std::filesystem::create_directories(dir / "back");
    // The length is given because the literal holds a NUL: 1 + 3 + 1 + 4 = 9 bytes. Built without
    // it, the string would stop after four.
    svc_test::writeFile(dir / "back/field.png", std::string("\x89PNG\0data", 9));

    // The root is given without its slash, so the next check passes only if the slash is put back
    // when a path is joined.
    eng::files::setAssetRoot(dir.path().substr(0, dir.path().size() - 1));  // without the trailing slash
    EXPECT_EQ(eng::files::fullPath("back/field.png"), dir / "back/field.png");
    EXPECT_EQ(eng::files::fullPath("/abs/x.png"), "/abs/x.png");

    // The vector starts with three bytes in it: a read that appended would leave 12, not 9.
    std::vector<unsigned char> bytes{1, 2, 3};
    ASSERT_TRUE(eng::files::readFile("back/field.png", bytes));
    EXPECT_EQ(bytes.size(), 9u);
    EXPECT_EQ(bytes[4], 0);  // binary-safe
    ASSERT_TRUE(eng::files::readFile(dir / "back/field.png", bytes));
    EXPECT_EQ(bytes.size(), 9u);

    EXPECT_TRUE(eng::files::exists("back/field.png"));
    EXPECT_FALSE(eng::files::exists("back"));  // a directory is not a file
    EXPECT_FALSE(eng::files::exists("back/none.png"));
    EXPECT_FALSE(eng::files::readFile("back/none.png", bytes));
    // The vector still held nine bytes from the last good read, so a failed read has to empty it.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(eng::files::readFile("back", bytes));
}

// The installed tree, then the build's, then the environment's folder: the first that exists.
TEST(Files, AssetRootIsTheFirstExistingOfInstalledBuildAndEnvironment) {
    ScratchDir dir;
    for (const char* d : {"installed", "build", "env"}) std::filesystem::create_directories(dir / d);
    const std::string installed = dir / "installed", build = dir / "build", env = dir / "env";
    const std::string none = dir / "none", none2 = dir / "none2";
    struct Case {
        std::string installed, build, env, expected;
    };
    // The last two rows are the fallback when no folder exists: the environment's path if one is
    // named, else the build's, returned although it is missing. An empty installed path is passed
    // over like a missing one.
    const Case cases[] = {
        {installed, build, env, installed},
        {none, build, env, build},
        {none, none2, env, env},
        {"", build, env, build},
        {none, none2, "", none2},
        {none, none2, dir / "envless", dir / "envless"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed + " | " + c.build + " | " + c.env);
        EXPECT_EQ(eng::files::findAssetRoot(c.installed, c.build, c.env), c.expected);
    }
}

TEST(Files, AssetRootSetWinsAndTheBuildTreeComesBeforeTheEnvironment) {
    FilesReset reset;
    ScopedEnv env;
    ScratchDir dir;
    // The environment names a folder that does exist, so the second half of the test proves an
    // order and not merely a fallback.
    env.set("PORCAMO_ASSETS", dir.path());
    eng::files::setAssetRoot("/given");
    // "/given" need not exist: a root set by hand is taken as it stands.
    EXPECT_EQ(eng::files::fullPath("a.ogg"), "/given/a.ogg");
    // This test runs from the build folder, whose asset tree exists: it is found before the environment's.
    eng::files::setAssetRoot("");
    EXPECT_EQ(eng::files::assetRoot(), std::string(PORCAMO_DEFAULT_ASSET_DIR) + "/");
}

TEST(Files, WritableDirFollowsOverridesThenEnvironmentAndIsCreated) {
    FilesReset reset;
    ScratchDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> porcamoData, xdg, home;
        std::string expected;  // relative to the scratch directory
    };
    // PORCAMO_DATA is used as the directory itself, while the XDG and HOME paths get "porcamo/"
    // added below them. A relative or empty XDG_DATA_HOME counts as unset, and HOME decides.
    const Case cases[] = {
        {"PORCAMO_DATA wins", dir / "pd", dir / "xdg", dir / "home", "pd/"},
        {"XDG_DATA_HOME", std::nullopt, dir / "xdg", dir / "home", "xdg/porcamo/"},
        {"relative XDG ignored", std::nullopt, "rel/xdg", dir / "home", "home/.local/share/porcamo/"},
        {"empty XDG ignored", std::nullopt, "", dir / "home", "home/.local/share/porcamo/"},
        {"HOME", std::nullopt, std::nullopt, dir / "home", "home/.local/share/porcamo/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env;
        env.set("PORCAMO_DATA", c.porcamoData);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        // An empty string drops the directory set by hand, which would otherwise win over the
        // variables of this row.
        eng::files::setWritableDir("");
        const std::string got = eng::files::writableDir();
        EXPECT_EQ(got, dir / c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(got));
    }
    ScopedEnv env;
    // A folder that cannot be made is still the one named, so that the store's error says where it looked.
    svc_test::writeFile(dir / "filehome/.local", "x");
    env.set("PORCAMO_DATA", std::nullopt);
    env.set("XDG_DATA_HOME", std::nullopt);
    // Here ".local" is a regular file, so no directory can be made beneath it.
    env.set("HOME", dir / "filehome");
    eng::files::setWritableDir("");
    EXPECT_EQ(eng::files::writableDir(), dir / "filehome/.local/share/porcamo/");
    // PORCAMO_DATA is set again to show that a directory set by hand beats even the strongest
    // variable. Two missing levels are created, and the slash is added.
    env.set("PORCAMO_DATA", dir / "pd");
    eng::files::setWritableDir(dir / "given/deep");
    EXPECT_EQ(eng::files::writableDir(), dir / "given/deep/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "given/deep"));
}

TEST(Device, LanguageFromOverrideOrFirstLocaleVariable) {
    struct Case {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        std::string expected;
    };
    // LANGUAGE beats the locale variables, and LC_ALL and LC_MESSAGES each beat LANG. An empty
    // value counts as unset, as the last row shows, where an empty LANGUAGE leaves LANG to decide.
    // The code is the part before the separator in lower case, so "ZH-Hans" gives "zh"; "C",
    // "POSIX" and no value at all give "en".
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "ja_JP.UTF-8", "ja"},
        {std::nullopt, std::nullopt, std::nullopt, "C", "en"},
        {std::nullopt, std::nullopt, std::nullopt, "POSIX", "en"},
        {std::nullopt, std::nullopt, std::nullopt, "C.UTF-8", "en"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "en"},
        {"", "", "", "", "en"},
        {std::nullopt, "fr_FR@euro", std::nullopt, "ja_JP.UTF-8", "fr"},
        {std::nullopt, std::nullopt, "de_DE", "ja_JP", "de"},
        {"zh_CN:en_US", "ja_JP.UTF-8", std::nullopt, "ja_JP", "zh"},
        {"", std::nullopt, std::nullopt, "ZH-Hans", "zh"},
    };
    // An override would hide the environment, so it is cleared before the table runs.
    eng::device::setLanguageOverride("");
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("LANGUAGE", c.language);
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(eng::device::languageCode(), c.expected) << "LANG=" << c.lang.value_or("(unset)");
    }

    ScopedEnv env;
    // LANGUAGE is unset because it comes before LC_ALL, which the last check relies on for "ja".
    env.set("LANGUAGE", std::nullopt);
    env.set("LC_ALL", "ja_JP.UTF-8");
    eng::device::setLanguageOverride("zh");
    EXPECT_EQ(eng::device::languageCode(), "zh");
    // The override is cut down to its language like a locale name: "en_GB" gives "en".
    eng::device::setLanguageOverride("en_GB");
    EXPECT_EQ(eng::device::languageCode(), "en");
    eng::device::setLanguageOverride("");
    EXPECT_EQ(eng::device::languageCode(), "ja");
}

}  // namespace
