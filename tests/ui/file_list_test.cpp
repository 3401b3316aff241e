// FileListBox: masks, order and folders that are not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/cp1257.h"
#include "ui/ui.h"
#include "ui_fixture.h"

namespace {

using uitest::TempDir;
using uitest::UiTest;

class FileListTest : public UiTest {
 protected:
  FileListTest() : form(makeForm("F")), list(form.add<ui::FileListBox>("list")) {
    for (const char* name : {"zeta", "Alpha", "beta.txt", "gama.sav", ".hidden", "Žaidimas", "bravo"}) {
      std::ofstream(dir / name) << "x";
    }
    std::filesystem::create_directory(dir / "folder");
    list.directory = dir.path();
  }
  TempDir dir;
  ui::Form& form;
  ui::FileListBox& list;
};

TEST_F(FileListTest, NamesWithoutExtensionSortedWithoutCase) {
  list.mask = "*.";
  list.itemIndex = 2;
  list.update();
  EXPECT_EQ(list.items, (std::vector<std::string>{"Alpha", "bravo", "zeta", core::cp("Žaidimas")}));
  EXPECT_EQ(list.itemIndex, -1);
  EXPECT_EQ(list.fileName(), "");
  list.itemIndex = 3;
  EXPECT_EQ(list.fileName(), dir.path() + "/Žaidimas");
}

TEST_F(FileListTest, OtherMasks) {
  list.mask = "*.*";
  list.update();
  EXPECT_EQ(list.items.size(), 6u) << "every regular file that is not hidden";
  list.mask = "*.TXT;*.sav";
  list.update();
  EXPECT_EQ(list.items, (std::vector<std::string>{"beta.txt", "gama.sav"}));
  list.mask = "?eta*";
  list.update();
  EXPECT_EQ(list.items, (std::vector<std::string>{"beta.txt", "zeta"}));
}

TEST_F(FileListTest, MissingFolderGivesAnEmptyList) {
  list.directory = dir / "nope";
  list.mask = "*.";
  list.update();
  EXPECT_TRUE(list.items.empty());
  list.directory = dir / "zeta";  // a file, not a folder
  list.update();
  EXPECT_TRUE(list.items.empty());
}

TEST_F(FileListTest, SortedListBoxKeepsOrderAndSelection) {
  ui::ListBox& lb = form.add<ui::ListBox>("lb");
  lb.sorted = true;
  lb.addItem("b");
  lb.addItem("D");
  lb.itemIndex = 1;  // "D"
  lb.addItem("a");
  lb.addItem("C");
  EXPECT_EQ(lb.items, (std::vector<std::string>{"a", "b", "C", "D"}));
  EXPECT_EQ(lb.items[static_cast<std::size_t>(lb.itemIndex)], "D");
}

}  // namespace
