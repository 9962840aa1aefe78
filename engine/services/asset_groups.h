// Groups of the asset tree that may still be on their way: a page fetches its later groups in the background
// while the player is on the title; a desktop has the whole tree at once. What needs a group's files (a scene
// about to be built) waits here for them instead of being built with pictures missing.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng::asset_groups {

// Where the files come from, told by the platform that fetches them (the page's launcher). Without one every
// group is in place (the desktop).
struct Source {
    // Whether every file of the group has arrived (or has been given up on, which the page has said).
    std::function<bool(const std::string& group)> isIn;
    // A wait began for these groups (the page shows its progress), or ended (empty).
    std::function<void(const std::vector<std::string>& groups)> waiting;
    // The pixel size of a picture of a group still on its way (a page's load order lists it), so that what
    // shows it can be laid out before it arrives; false when unknown.
    std::function<bool(const std::string& path, int& width, int& height)> pictureSize;
};
void setSource(Source source);
// The source's pixel size of a picture not yet in place; false without a source or when it does not know it.
bool expectedPictureSize(const std::string& path, int& width, int& height);

// Whether every named group is in (always, without a source).
bool areIn(const std::vector<std::string>& groups);
// Runs `then` once every named group is in: at once when they are, else on the frame thread as the last of
// them arrives. One wait at a time: a later one replaces a wait still pending (the player's latest tap wins).
// True when `then` ran at once.
bool whenIn(std::vector<std::string> groups, std::function<void()> then);
// Told by the platform, on the frame thread, that files arrived: a wait whose groups are now all in runs.
void filesArrived();
// Whether a wait is pending.
bool waiting();

}  // namespace eng::asset_groups
