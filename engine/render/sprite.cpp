// Sprites: a picture from the texture cache, drawn as one quad of the picture's design size.
#include "engine/render/sprite.h"

#include <nlohmann/json.hpp>

#include "engine/core/renderer.h"
#include "engine/render/texture.h"

namespace eng {

// The factories and the path overload all end in the setTexture that takes a texture, which keeps
// texture, path and content size in step. draw() then maps the whole picture, measured in pixels,
// onto contentSize_, and draws nothing without a texture.
Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Sprite> Sprite::create(const std::string& path) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(path);
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(std::move(texture));
    return sprite;
}

void Sprite::setTexture(const std::string& path) {
    setTexture(TextureCache::getInstance()->get(path));
    // The other overload has just taken path_ from the texture, or emptied it for null, so the
    // path asked for is put back.
    path_ = path;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    // Compared before the move below overwrites the old texture_.
    if (texture != texture_) touched();
    texture_ = std::move(texture);
    path_ = texture_ ? texture_->path() : std::string();
    setContentSize(texture_ ? texture_->contentSize() : Size{});
}

void Sprite::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!texture_) return;
    const Rect whole(0, 0, static_cast<float>(texture_->pixelWidth()), static_cast<float>(texture_->pixelHeight()));
    renderer.drawTexture(*texture_, toWorld, contentSize_, whole, getColor(), opacity);
}

void Sprite::dumpFields(nlohmann::json& out) const { out["image"] = path_; }

}  // namespace eng
