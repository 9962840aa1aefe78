// The notice that progress is not being saved: shown while the store can only keep changes in memory (a full
// or unwritable disk, a browser that refuses storage), gone once a later write lands. The title and the clear panel
// carry one, so a player whose clears would be lost at the next launch is told while it happens.
#pragma once
#include "engine/base/types.h"
#include "state/language.h"

namespace eng {
class Node;
}

namespace porcamo {

// The notice in the player's language: Japanese, Chinese, or English for any other.
const char* saveNoticeText(Language language);

// Puts the notice on `parent` (once: a parent that has it already keeps it), centred at `at` in the parent's
// space with z-order `z`. The store tells it when saving stops or starts again, and it shows only while
// nothing is being saved; the store itself retries at every write, as always.
void addSaveNotice(eng::Node& parent, eng::Vec2 at, int z);

}  // namespace porcamo
