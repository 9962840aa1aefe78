// A picture on screen, loaded by path through the texture cache; its picture can be replaced.
#pragma once
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace eng {

class Texture;

class Sprite : public Node {
public:
    Sprite();
    static std::shared_ptr<Sprite> create(const std::string& path);
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
    // Replaces the picture; the content size follows the new picture.
    void setTexture(const std::string& path);
    void setTexture(std::shared_ptr<Texture> texture);
    const std::string& getImagePath() const { return path_; }
    Texture* getTexture() const { return texture_.get(); }
    void draw(Renderer& renderer, const Affine& toWorld, float opacity) override;
    const char* dumpType() const override { return "sprite"; }
    void dumpFields(nlohmann::json& out) const override;

private:
    std::shared_ptr<Texture> texture_;
    std::string path_;
};

}  // namespace eng
