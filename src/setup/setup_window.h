// Diegiklis's window (TForm1): the small framed window that says the configuration is under way.
// It cannot be closed by the user; the program ends when its work is done.
#pragma once

#include <string>
#include <vector>

#include "ui/ui.h"

namespace setup {

class SetupWindow : public ui::Form {  // TForm1
 public:
  explicit SetupWindow(ui::App& app);
  ui::Label& Label1;
};

// The scale of the window: the one the game takes on this screen, which its main window
// decides (this small window would fit at a larger, blocky one).
int SetupScale(const ui::App& app);

// Tells the player what went wrong, one problem a line, in one message box; nothing when every
// step worked. Shown only after the last step, so that no question holds up the game's start.
void ShowProblems(ui::App& app, const std::vector<std::string>& problems);

}  // namespace setup
