#include "services/image_commands.hpp"

#include <stdexcept>

#include "app/runtime.hpp"
#include "services/image_file_reader.hpp"

namespace webshell::detail {
namespace {

using nlohmann::json;

std::vector<std::uint8_t> bytes_arg(const json& args, const char* name) {
  const std::string shape = std::string("the argument \"") + name + "\" must be a list of bytes (0 to 255)";
  auto it = args.find(name);
  if (it == args.end() || !it->is_array()) throw std::invalid_argument(shape);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(it->size());
  for (const json& b : *it) {
    if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) throw std::invalid_argument(shape);
    bytes.push_back(b.get<std::uint8_t>());
  }
  return bytes;
}

std::uint32_t dimension_arg(const json& args, const char* name) {
  return static_cast<std::uint32_t>(integer_arg(args, name, 1, 65535));
}

ResourceId add_decoded(ResourceTable& resources, const platform::Desktop& desktop,
                       const std::vector<std::uint8_t>& bytes, const Invocation& inv) {
  Result<Image> image = desktop.decode_image(bytes);
  if (!image.ok()) throw std::runtime_error(image.error().message);
  return resources.add(std::make_shared<PageImage>(std::move(image).value()), inv.caller.token);
}

}  // namespace

void add_image_commands(CommandRegistry& commands, ResourceTable& resources, const platform::Desktop& desktop) {
  // {"rgba": bytes, "width", "height"}: the pixels row by row from the top, four bytes each.
  commands.add("plugin:image|new", [&resources](const Invocation& inv, Reply reply) {
    Image image{dimension_arg(inv.args, "width"), dimension_arg(inv.args, "height"),
                bytes_arg(inv.args, "rgba")};
    if (image.rgba.size() != std::size_t{image.width} * image.height * 4)
      throw std::invalid_argument("the argument \"rgba\" must hold width * height * 4 bytes");
    reply.resolve(resources.add(std::make_shared<PageImage>(std::move(image)), inv.caller.token));
  });
  commands.add("plugin:image|from_bytes", [&resources, &desktop](const Invocation& inv, Reply reply) {
    reply.resolve(add_decoded(resources, desktop, bytes_arg(inv.args, "bytes"), inv));
  });
  // {"path"}: a regular file of at most MAX_IMAGE_FILE_BYTES, read and decoded off the main
  // thread; the image joins the table on the main thread.
  commands.add("plugin:image|from_path",
               [&resources, files = std::make_shared<ImageFileReader>(desktop)](const Invocation& inv, Reply reply) {
                 std::weak_ptr<Runtime> runtime = HandleAccess::runtime(inv.app).weak_from_this();
                 auto decoded = [runtime, &resources, reply, owner = inv.caller.token](Result<Image> image) {
                   if (!image.ok()) return reply.reject(image.error().message);
                   auto pixels = std::make_shared<Image>(std::move(image).value());
                   if (auto rt = runtime.lock())
                     (void)rt->post([&resources, reply, pixels, owner] {
                       // Work on the main queue must not throw: a full table is the page's answer.
                       try {
                         reply.resolve(resources.add(std::make_shared<PageImage>(std::move(*pixels)), owner));
                       } catch (const std::exception& e) {
                         reply.reject(e.what());
                       }
                     });
                 };
                 if (!files->read(string_arg(inv.args, "path"), std::move(decoded)))
                   reply.reject("too many image files are being read; try again later");
               });
  commands.add("plugin:image|rgba", [&resources](const Invocation& inv, Reply reply) {
    reply.resolve(resources.get<PageImage>(rid_arg(inv.args, "rid"), "an image")->image.rgba);
  });
  commands.add("plugin:image|size", [&resources](const Invocation& inv, Reply reply) {
    const Image& image = resources.get<PageImage>(rid_arg(inv.args, "rid"), "an image")->image;
    reply.resolve(json{{"width", image.width}, {"height", image.height}});
  });
}

}  // namespace webshell::detail
