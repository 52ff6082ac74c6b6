#pragma once

#include "services/resource_table.hpp"
#include "webshell/app/commands.hpp"
#include "webshell/app/image.hpp"
#include "webshell/backend/desktop.hpp"

namespace webshell::detail {

// An image the page made; menus take it as an icon.
struct PageImage final : Resource {
  // Takes the picture's bytes from `owner`'s budget first: throws std::runtime_error past it.
  PageImage(Image pixels, KeptBytes& kept, const std::string& owner)
      : hold(kept.take(owner, pixels.rgba.size())), image(std::move(pixels)) {}
  const std::unique_ptr<KeptBytes::Hold> hold;
  const Image image;
};

// The image service: images are resources, handed to the page as ids.
// Pictures are decoded by `desktop`, which outlives the registry.
void add_image_commands(CommandRegistry& commands, ResourceTable& resources,
                        const platform::Desktop& desktop);

}  // namespace webshell::detail
