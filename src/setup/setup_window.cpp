#include "setup/setup_window.h"

#include "core/cp1257.h"
#include "core/game_config.h"

namespace setup {

namespace {
constexpr ui::Colour kDialogFace = ui::rgb(212, 208, 200);
}

SetupWindow::SetupWindow(ui::App& app) : ui::Form(app, "Form1"), Label1(add<ui::Label>("Label1")) {
  caption = core::cp("ProtoVartija - Konfigūravimas");
  bordered = true;
  width = 254;
  height = 53;
  colour = kDialogFace;
  Label1.font.colour = ui::clBlack;
  Label1.setPos(8, 20);
  Label1.setCaption(core::cp("Vyksta konfigūravimas, palaukite..."));
  // Half-done configuration is worse than a short wait: the window refuses every close.
  onCloseQuery = [] { return false; };
}

}  // namespace setup

namespace setup {

int SetupScale(const ui::App& app) { return app.automaticScale(core::kMainWindowWidth, core::kMainWindowHeight); }

void ShowProblems(ui::App& app, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
  app.messageBox(text);
}

}  // namespace setup
