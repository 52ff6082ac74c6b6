/*
 * Stores packaged files as Brotli streams by key and serves them by request path. A lookup decodes
 * the path, tries a few keys in turn and decompresses the first one found, on every call, since no
 * decompressed copy is kept. A damaged stream therefore goes unnoticed when it is added and throws
 * when it is looked up.
 */
#include "webshell/app/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "webshell/text/percent_decode.hpp"

namespace webshell {
namespace {

std::string media_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
  }};
  // The comparison is case-sensitive, so "/A.PNG" gets the general type below.
  for (auto [suffix, type] : types)
    if (key.ends_with(suffix)) return std::string(type);
  return "application/octet-stream";
}

std::string decompress(std::string_view key, std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) throw std::runtime_error("cannot create a Brotli decoder");
  std::string out;
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The decoder gets no output buffer (avail_out is 0), so it holds its output and asks for room
  // until that output is taken. Any other result ends the loop, a request for more input included,
  // because the whole stream was handed over at the start.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t avail_out = 0;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, nullptr, nullptr);
    std::size_t chunk = 0;
    while (const std::uint8_t* data = BrotliDecoderTakeOutput(state, &chunk)) {
      if (chunk == 0) break;
      out.append(reinterpret_cast<const char*>(data), chunk);
    }
  }
  BrotliDecoderDestroyInstance(state);
  // A stream that is cut short fails on its result, and one with bytes left after its end fails on
  // avail_in.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0)
    throw std::runtime_error("packaged asset " + std::string(key) + " is not a valid Brotli stream");
  return out;
}

}  // namespace

void Assets::add(std::string key, std::span<const std::uint8_t> brotli) {
  files_.insert_or_assign(std::move(key), brotli);
}

std::optional<Asset> Assets::lookup(std::string_view request_path) const {
  std::string_view path = request_path;
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string name = percent_decode(path, PlusSign::itself);
  if (name.empty())
    name = "index.html";
  else if (name.front() == '/')
    name.erase(0, 1);

  // "/docs/" becomes "docs" and tries "/docs", "/docs.html", "/docs/index.html" and then
  // "/index.html". Because of that last key an unknown path gets the start page, and the lookup
  // gives nothing only when the start page is missing too.
  for (const std::string& key :
       {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
    if (auto it = files_.find(key); it != files_.end())
      return Asset{media_type_for(key), decompress(key, it->second)};
  }
  return std::nullopt;
}

std::vector<std::string> Assets::keys() const {
  std::vector<std::string> out;
  for (const auto& [key, bytes] : files_) out.push_back(key);
  return out;
}

std::span<const std::uint8_t> Assets::stored(std::string_view key) const {
  auto it = files_.find(key);
  // An unknown key gives an empty span, which looks the same as a file stored with no bytes.
  return it == files_.end() ? std::span<const std::uint8_t>{} : it->second;
}

}  // namespace webshell
