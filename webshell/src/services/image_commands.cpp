#include "services/image_commands.hpp"

#include <stdexcept>

#include "app/runtime.hpp"
#include "bridge/bridge_message.hpp"
#include "services/image_file_reader.hpp"
#include "services/image_worker.hpp"

namespace webshell::detail {
namespace {

using nlohmann::json;

constexpr const char* WORKER_BUSY = "too many images are being read, decoded or written out; try again later";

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

// Decodes on the worker, away from the main thread; the image joins the table there.
void decode_then_add(ImageWorker& worker, ResourceTable& resources, const Invocation& inv, Reply reply,
                     std::function<Result<Image>()> decode) {
  std::weak_ptr<Runtime> runtime = HandleAccess::runtime(inv.app).weak_from_this();
  auto job = [runtime, &resources, reply, owner = inv.caller.token, decode = std::move(decode)] {
    Result<Image> image = decode();
    if (!image.ok()) return reply.reject(image.error().message);
    auto pixels = std::make_shared<Image>(std::move(image).value());
    if (auto rt = runtime.lock())
      (void)rt->post([&resources, reply, pixels, owner] {
        // Work on the main queue must not throw: a full table is the page's answer.
        try {
          reply.resolve(
              resources.add(std::make_shared<PageImage>(std::move(*pixels), resources.kept(), owner), owner));
        } catch (const std::exception& e) {
          reply.reject(e.what());
        }
      });
  };
  if (!worker.post(std::move(job))) reply.reject(WORKER_BUSY);
}

}  // namespace

void add_image_commands(CommandRegistry& commands, ResourceTable& resources,
                        const platform::Desktop& desktop) {
  // Shared by the commands, which the registry keeps: the worker ends with the registry.
  auto worker = std::make_shared<ImageWorker>();
  // {"rgba": bytes, "width", "height"}: the pixels row by row from the top, four bytes each.
  commands.add(
      "plugin:image|new", {"rgba", "width", "height"}, [&resources](const Invocation& inv, Reply reply) {
        Image image{dimension_arg(inv.args, "width"), dimension_arg(inv.args, "height"),
                    bytes_arg(inv.args, "rgba")};
        if (image.rgba.size() != std::size_t{image.width} * image.height * 4)
          throw std::invalid_argument("the argument \"rgba\" must hold width * height * 4 bytes");
        reply.resolve(
            resources.add(std::make_shared<PageImage>(std::move(image), resources.kept(), inv.caller.token),
                          inv.caller.token));
      });
  commands.add("plugin:image|from_bytes", {"bytes"},
               [&resources, &desktop, worker](const Invocation& inv, Reply reply) {
                 decode_then_add(*worker, resources, inv, reply,
                                 [&desktop, bytes = bytes_arg(inv.args, "bytes")] {
                                   return desktop.decode_image(bytes);
                                 });
               });
  // {"path"}: a regular file of at most MAX_IMAGE_FILE_BYTES.
  commands.add(
      "plugin:image|from_path", {"path"}, [&resources, &desktop, worker](const Invocation& inv, Reply reply) {
        decode_then_add(*worker, resources, inv, reply, [&desktop, path = string_arg(inv.args, "path")] {
          Result<std::vector<std::uint8_t>> bytes = read_regular_file(path, MAX_IMAGE_FILE_BYTES);
          return bytes.ok() ? desktop.decode_image(bytes.value()) : Result<Image>(bytes.error());
        });
      });
  // The pixels as a list of numbers, written out on the worker. Each byte takes at least two
  // characters ("0,"), so a picture whose list cannot fit a reply is refused before any is built.
  commands.add("plugin:image|rgba", {"rid"}, [&resources, worker](const Invocation& inv, Reply reply) {
    std::shared_ptr<const PageImage> image = resources.get<PageImage>(rid_arg(inv.args, "rid"), "an image");
    if (image->image.rgba.size() * 2 > MAX_REPLY_BYTES)
      throw std::runtime_error(reply_too_large(image->image.rgba.size() * 2));
    if (!worker->post([image, reply] { reply.resolve(image->image.rgba); })) reply.reject(WORKER_BUSY);
  });
  commands.add("plugin:image|size", {"rid"}, [&resources](const Invocation& inv, Reply reply) {
    const Image& image = resources.get<PageImage>(rid_arg(inv.args, "rid"), "an image")->image;
    reply.resolve(json{{"width", image.width}, {"height", image.height}});
  });
}

}  // namespace webshell::detail
