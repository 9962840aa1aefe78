// The same start as the Java host, without a JVM: for sanitizer runs and debugging under gdb.
#include <string>
#include <vector>

#include "engine/platform/runner.h"
#include "shell/init_hook.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    eng::RunOptions options;
    if (!eng::parseRunOptions(args, options)) return 2;
    porcamoInitHook();
    return eng::runApplication(options, nullptr);
}
