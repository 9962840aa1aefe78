// The notice that progress is not being saved: shown while the store can only keep changes in memory (a full
// or unwritable disk, a browser that refuses storage), gone once a later write lands. The title and the clear panel
// carry one, so a player whose clears would be lost at the next launch is told while it happens. The title's
// also says when the saves are written but the platform may clear them on its own (a browser that refused them
// persistent storage).
#pragma once
#include "engine/base/types.h"
#include "state/language.h"

namespace eng {
class Node;
}

namespace porcamo {

// The notice in the player's language: Japanese, Chinese, or English for any other.
const char* saveNoticeText(Language language);

// The warning that the platform may clear the saves, in the player's language.
const char* evictionNoticeText(Language language);

// Where the notice stands: the title also warns of a platform that may clear the saves; the clear panel tells
// only of saves that fail.
enum class SaveNoticeKind { UnsavedOnly, UnsavedOrEvictable };

// Puts the notice on `parent` (once: a parent that has it already keeps it), centred at `at` in the parent's
// space with z-order `z`. The store tells it when saving stops or starts again, and it shows only while
// nothing is being saved (or, for `UnsavedOrEvictable`, while saves that land may be cleared by the platform, as
// known when the parent goes on stage); the store itself retries at every write, as always.
void addSaveNotice(eng::Node& parent, eng::Vec2 at, int z, SaveNoticeKind kind = SaveNoticeKind::UnsavedOnly);

}  // namespace porcamo
