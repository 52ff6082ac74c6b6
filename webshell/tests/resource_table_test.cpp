// What one document's objects may keep in memory: pictures count at their decoded size,
// including those that live on inside a menu after the page closed their ids.
#include "services/resource_table.hpp"

#include <gtest/gtest.h>

#include "services/image_commands.hpp"
#include "services/page_menu.hpp"

namespace {

using webshell::Image;
using webshell::detail::MAX_DOCUMENT_BYTES;
using webshell::detail::PageImage;
using webshell::detail::PageMenuEntry;
using webshell::detail::ResourceTable;

std::shared_ptr<PageImage> picture(std::size_t bytes) {
  return std::make_shared<PageImage>(Image{1, 1, std::vector<std::uint8_t>(bytes)});
}

TEST(ResourceTable, ADocumentsPicturesAreBoundedInBytes) {
  ResourceTable table;
  constexpr std::size_t quarter = MAX_DOCUMENT_BYTES / 4;
  for (int i = 0; i < 4; ++i) table.add(picture(quarter), "a");
  try {
    table.add(picture(1), "a");
    ADD_FAILURE() << "a picture past the budget was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "the page's objects would keep more than 256 MiB (images counted at their decoded size): "
              "close some with plugin:resources|close first");
  }
  // Objects that keep nothing, and other documents, are not held back.
  EXPECT_NO_THROW(table.add(std::make_shared<PageMenuEntry>(), "a"));
  EXPECT_NO_THROW(table.add(picture(quarter), "b"));
  // Closing frees the room.
  table.close(1);
  EXPECT_NO_THROW(table.add(picture(quarter), "a"));
}

TEST(ResourceTable, APictureInsideAMenuCountsAfterItsIdsAreClosed) {
  ResourceTable table;
  auto menu = std::make_shared<PageMenuEntry>();
  menu->kind = PageMenuEntry::Kind::menu;
  auto item = std::make_shared<PageMenuEntry>();
  item->kind = PageMenuEntry::Kind::icon;
  item->icon = picture(MAX_DOCUMENT_BYTES);
  menu->insert(0, {item});
  table.add(menu, "a");
  EXPECT_THROW(table.add(picture(1), "a"), std::runtime_error);
}

}  // namespace
