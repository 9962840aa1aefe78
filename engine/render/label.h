// Text in a TrueType font with colour and optional outline, one line for each line break, each centred; its size
// is measured with the font.
#pragma once
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Texture;

class Label : public Node {
public:
    Label();
    ~Label() override;
    // fontPath is an asset path ("Font/nikumaru.otf"); a missing font logs once and the label measures 0.
    static std::shared_ptr<Label> createWithTTF(const std::string& text, const std::string& fontPath, float fontSize);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color3B c);
    // Outline in design units around every glyph.
    void enableOutline(Color4B color, int thickness);
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
    const char* dumpType() const override { return "label"; }
    void dumpFields(nlohmann::json& out) const override;

private:
    void relayout();
    std::string text_;
    std::string fontPath_;
    float fontSize_ = 12;
    Color3B textColor_{255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 0};
    int outline_ = 0;
    std::shared_ptr<Texture> rendered_;
    bool dirty_ = true;
};

}  // namespace eng
