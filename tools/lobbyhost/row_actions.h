// Acting on the panel as a user would: the row showing a label is found in
// the visible game tree, and real mouse messages go to the tree at that
// row's place; the open popup menu is chosen from the same way.
#pragma once

#include <windows.h>

#include <string>

#include "host_options.h"

class RowActor {
 public:
  explicit RowActor(HWND panelWindow) : panelWindow_(panelWindow) {}

  // Performs the action; false with a UTF-8 message when it cannot be done
  // (no tree, no row showing the label, no menu open).
  bool Run(const HostAction& action, std::string* error) const;

 private:
  HWND VisibleTree() const;
  // The point (tree client coordinates) on the label of the shown row
  // whose text is `label`.
  bool FindRow(HWND tree, const std::string& label, POINT* point) const;
  void ChooseMenuItem(HWND menu) const;

  HWND panelWindow_;
};
