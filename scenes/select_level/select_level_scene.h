// Level selection: the 100 levels twenty to a page on five pages, each with its number and stars; pages 2 to 5
// open with enough stars in total. An open level leads into its play scene; the back key leads to the title.
#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"

namespace eng {
class Label;
class Menu;
class Sprite;
}  // namespace eng

class SelectLevelScene : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<SelectLevelScene> create();
    ~SelectLevelScene() override;
    bool init() override;

    void makeLevelBtn(int row, int col);
    void removeLevelBtn(int row, int col);
    void tapNext(eng::Node* sender);
    void tapBack(eng::Node* sender);
    void tapLevel(eng::Node* sender);
    void soundPlay(std::string path);
    // The phone's back key: to the title.
    void backKey();

    // The level shown by row (0 … 3, top down) and column (0 … 4) of the current page.
    int levelAt(int row, int col) const { return row * 5 + col + 1 + (currentPage - 1) * 20; }

    // The level selection layer of the running scene, or null; and what the headless driver's dump shows of it.
    static SelectLevelScene* running();
    nlohmann::json dumpState() const;

    eng::Menu* backMenu = nullptr;
    eng::Menu* nextMenu = nullptr;
    eng::Label* pageSuffixLabel = nullptr;
    eng::Sprite* levelBack = nullptr;
    eng::Size visibleSize;
    bool busy = false;
    int levelOpen[100] = {};
    int levelStars[100] = {};
    int totalStars = 0;
    bool pageLocked[4] = {};
    float lockCenterY = 0;
    int currentPage = 1;
    float gridTopY = 0;
    float rowPitch = 95;
    float columnX[5] = {};
    float bottomMargin = 0;
    float topMargin = 0;
    bool showBottomStrip = false;
    eng::Label* pageLabel = nullptr;
    eng::Label* totalLabel = nullptr;

    // Replaces the page's buttons, stars and lock by those of `page` (a new copy of the scene shows the page the
    // old one did).
    void showPage(int page);

private:
    // The paging buttons: one page on (+1) or back (−1) with the button's sound; nothing at the last or first page.
    void turnPage(int step);
};
