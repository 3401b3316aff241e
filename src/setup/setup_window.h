// Diegiklis's window (TForm1): the small framed window that says the configuration is under way.
// It cannot be closed by the user; the program ends when its work is done.
#pragma once

#include "ui/ui.h"

namespace setup {

class SetupWindow : public ui::Form {  // TForm1
 public:
  explicit SetupWindow(ui::App& app);
  ui::Label& Label1;
};

}  // namespace setup
