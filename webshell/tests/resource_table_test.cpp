// What one document's pictures may take in memory: counted at their decoded size for as long
// as they live, also inside a menu after the page closed their ids.
#include "services/resource_table.hpp"

#include <gtest/gtest.h>

#include "services/image_commands.hpp"
#include "services/page_menu.hpp"

namespace {

using webshell::Image;
using webshell::detail::KeptBytes;
using webshell::detail::MAX_DOCUMENT_BYTES;
using webshell::detail::PageImage;
using webshell::detail::PageMenuEntry;
using webshell::detail::ResourceTable;

Image picture(std::size_t bytes) {
  return Image{1, 1, std::vector<std::uint8_t>(bytes)};
}

TEST(KeptBytes, ADocumentsPicturesAreBoundedInBytes) {
  KeptBytes kept;
  constexpr std::size_t quarter = MAX_DOCUMENT_BYTES / 4;
  std::vector<std::unique_ptr<KeptBytes::Hold>> holds;
  for (int i = 0; i < 4; ++i) holds.push_back(kept.take("a", quarter));
  try {
    kept.take("a", 1);
    ADD_FAILURE() << "a picture past the budget was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "the page's objects would keep more than 256 MiB (images counted at their decoded size): "
              "close some with plugin:resources|close first");
  }
  // Other documents are not held back, and a picture that goes frees its room.
  EXPECT_NO_THROW(kept.take("b", quarter));
  holds.pop_back();
  EXPECT_NO_THROW(holds.push_back(kept.take("a", quarter)));
  EXPECT_THROW(kept.take("a", MAX_DOCUMENT_BYTES), std::runtime_error);
}

TEST(KeptBytes, APictureInsideAMenuCountsAfterItsIdIsClosed) {
  ResourceTable table;
  auto image = std::make_shared<PageImage>(picture(MAX_DOCUMENT_BYTES), table.kept(), "a");
  const auto id = table.add(image, "a");
  auto menu = std::make_shared<PageMenuEntry>();
  menu->kind = PageMenuEntry::Kind::menu;
  auto item = std::make_shared<PageMenuEntry>();
  item->kind = PageMenuEntry::Kind::icon;
  item->icon = image;
  menu->insert(0, {item});
  image.reset();
  table.close(id);
  EXPECT_THROW(PageImage(picture(1), table.kept(), "a"), std::runtime_error);
  // Once the menu lets go of it, the room is free again.
  item->icon.reset();
  EXPECT_NO_THROW(PageImage(picture(1), table.kept(), "a"));
}

}  // namespace
