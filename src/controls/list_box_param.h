#pragma once
// ListBoxParam: "key=value" texts that switch a list box's columns, drops and colours.
#include <string>
#include <string_view>

#include "controls/list_box_view.h"

namespace ksx::controls {

// What a parameter text needs from the scripts around it.
class ListBoxParamHost {
 public:
  virtual ~ListBoxParamHost() = default;
  // String-argument resolution: a text naming a string variable gives its value.
  virtual std::string resolve(std::string_view text) = 0;
  // A numeric expression's value.
  virtual double evaluate(std::string_view expression) = 0;
};

// Applies one resolved parameter text; an unknown key does nothing.
void ApplyListBoxParam(ListBoxView& view, std::string_view text, ListBoxParamHost& host);

}  // namespace ksx::controls
