// What one document's pictures and menu entries may take in memory: counted (pictures at their
// decoded size) for as long as they live, also inside a menu after the page closed their ids.
#include "services/resource_table.hpp"

#include <gtest/gtest.h>

#include "services/image_commands.hpp"
#include "services/page_menu.hpp"

namespace {

using webshell::Image;
using webshell::MAX_DOCUMENT_BYTES;
using webshell::detail::KeptBytes;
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
              "the page's objects would keep more than 256 MiB (images counted at their decoded size, menu "
              "entries with their texts): close some with plugin:resources|close first");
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
  auto menu = std::make_shared<PageMenuEntry>(PageMenuEntry::Kind::menu, "", table.kept(), "b");
  auto item = std::make_shared<PageMenuEntry>(PageMenuEntry::Kind::icon, "", table.kept(), "b");
  item->icon = image;
  menu->insert(0, {item});
  image.reset();
  table.close(id);
  EXPECT_THROW(PageImage(picture(1), table.kept(), "a"), std::runtime_error);
  // Once the menu lets go of it, the room is free again.
  item->icon.reset();
  EXPECT_NO_THROW(PageImage(picture(1), table.kept(), "a"));
}

// An item whose id the page closed lives on in its menu: were only open ids bounded, a page
// could keep menus of closed items without end.
TEST(KeptBytes, MenuEntriesCountWithTheirTextsForAsLongAsTheyLive) {
  using Kind = PageMenuEntry::Kind;
  ResourceTable table;
  constexpr std::size_t room = 64 * 1024;
  auto rest = table.kept().take("a", MAX_DOCUMENT_BYTES - room);
  auto menu = std::make_shared<PageMenuEntry>(Kind::submenu, "Menu", table.kept(), "a");
  const std::string text(1000, 'x');
  std::size_t made = 0;
  try {
    for (;;) {
      menu->insert(made, {std::make_shared<PageMenuEntry>(Kind::item, text, table.kept(), "a")});
      ++made;
    }
  } catch (const std::runtime_error&) {
  }
  EXPECT_GT(made, 1u);
  EXPECT_LT(made, room / text.size()) << "an entry was counted at less than its text";

  // A longer text that does not fit is refused and the item keeps its own; shorter ones give
  // room back, here enough for one more entry like the others.
  PageMenuEntry& item = *menu->items().front();
  EXPECT_THROW(item.set_text(std::string(room, 'y')), std::runtime_error);
  EXPECT_TRUE(item.text() == text) << "the refused text replaced the one the item had";
  item.set_text("");
  menu->items().back()->set_text("");
  EXPECT_NO_THROW(std::make_shared<PageMenuEntry>(Kind::item, text, table.kept(), "a"));

  // The menu gone, its entries are.
  menu.reset();
  EXPECT_NO_THROW(table.kept().take("a", room));
}

}  // namespace
