// Launching the game into a level for a benchmark, and ending it.
#include "level_session.h"

#include "shell/driver_view.h"
#include "shell/init_hook.h"
#include "state/common_item.h"

namespace porcamo::bench {

LevelSession::LevelSession(int level, const eng::headless::Config& config)
    : session_(std::make_unique<eng::headless::Session>(config)) {
    session_->setStored("UDHOWTOPLAY", 1);
    CommonItem::resetForTesting();
    porcamo::app::startInLevel(level);
    session_->launch(porcamoInitHook);
    session_->advanceFrames(1);
}

LevelSession::~LevelSession() {
    session_.reset();
    CommonItem::resetForTesting();
}

}  // namespace porcamo::bench
