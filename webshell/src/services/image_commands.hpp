#pragma once

#include "services/resource_table.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/image.hpp"
#include "webshell/backend/desktop.hpp"

namespace webshell::detail {

// An image the page made; menus take it as an icon.
struct PageImage final : Resource {
  explicit PageImage(Image pixels) : image(std::move(pixels)) {}
  std::size_t kept_bytes() const override { return image.rgba.size(); }
  const Image image;
};

// The image service: images are resources, handed to the page as ids.
// Pictures are decoded by `desktop`, which outlives the registry.
void add_image_commands(CommandRegistry& commands, ResourceTable& resources, const platform::Desktop& desktop);

}  // namespace webshell::detail
