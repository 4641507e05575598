#pragma once
// Action byte code from a small text form, one instruction a line:
//   push 'x' 1 2.5 true null undefined r:1     (strings go through the constant pool)
//   getVariable / setVariable / add2 / ...      (any action by name, without operands)
//   loop:                                        (a label)   jump loop / if loop
//   gotoFrame 3 / gotoLabel 'name' / getUrl 'url' 'target' / setTarget 'clip'
//   gotoFrame2 1 (play) / getUrl2 0 / storeRegister 1
//   function NAME a b ... end                    function2 NAME REGISTERS FLAGS a:1 b:2 ... end
//   with ... end                                 try NAME ... catch ... finally ... end
// Lines starting with '#' are comments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksx::swf {

// The code, ending with the end action; none (and `error` set) when a line is wrong.
std::optional<std::vector<uint8_t>> AssembleActions(std::string_view text, std::string* error = nullptr);

}  // namespace ksx::swf
