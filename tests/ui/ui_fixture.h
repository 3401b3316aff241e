// Shared set-up of the toolkit tests: a headless App on the manual clock, with the game's
// two font names pointing at the Wine fonts of the build machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace uitest {

// A fresh folder under the system's temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pv-ui-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string testFontDir() {
  static TempDir dir;
  static bool made = [] {
    std::error_code ec;
    std::filesystem::create_symlink(PV_WINE_FONTS_DIR "/ssee1257.fon", dir / "MS Sans Serif.fon", ec);
    std::filesystem::create_symlink(PV_WINE_FONTS_DIR "/tahoma.ttf", dir / "tahoma.ttf", ec);
    return true;
  }();
  (void)made;
  return dir.path();
}

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    ui::App::Options o;
    o.headless = true;
    o.manualClock = true;
    o.msSansSerifFiles = {testFontDir() + "/MS Sans Serif.fon"};
    o.tahomaFiles = {testFontDir() + "/tahoma.ttf"};
    app = std::make_unique<ui::App>(o);
    app->onMessageBox = [this](const std::string& text) { boxes.push_back(text); };
  }
  ~UiTest() override {
    forms.clear();
    app.reset();
  }
  ui::Form& makeForm(const std::string& name, int w = 200, int h = 100) {
    forms.push_back(std::make_unique<ui::Form>(*app, name));
    ui::Form& f = *forms.back();
    f.width = w;
    f.height = h;
    return f;
  }

  std::unique_ptr<ui::App> app;
  std::vector<std::unique_ptr<ui::Form>> forms;
  std::vector<std::string> boxes;  // message boxes shown, in order
};

}  // namespace uitest
