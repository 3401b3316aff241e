// TForm1 of Diegiklis: the small framed window that says the configuration is under way.
// It cannot be closed by the user; the program ends when its work is done.
#pragma once

#include "ui/ui.h"

namespace setup {

class TForm1 : public ui::Form {
 public:
  explicit TForm1(ui::App& app);
  ui::Label& Label1;
};

}  // namespace setup
