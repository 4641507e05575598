#pragma once
// What the pointer has done on one page: which object it rests on and which one it
// pressed, what those objects showed or will hide again, the paragraph being scrolled
// and the edit box being typed into. Nothing of it is stored; a page change drops it.
#include "base/geometry.h"
#include "document/page.h"

namespace ksx {

// An object a press or hover target names, with the page that holds it: a qualified
// name may reach another page than the one pointed at.
struct ObjectRef {
  Page* page = nullptr;
  PageObject* object = nullptr;
  explicit operator bool() const { return object != nullptr; }
};

struct PageInteraction {
  // Objects of the page itself.
  PageObject* hover = nullptr;
  PageObject* pressed = nullptr;
  PageObject* pressedParagraph = nullptr;
  PageObject* focusedEditBox = nullptr;
  bool mouseDown = false;
  bool paragraphDrag = false;
  Point pressOffset;  // the press point relative to the pressed object's top-left
  Point paragraphDragStart;
  // Targets, wherever they are.
  ObjectRef shownByHover;
  ObjectRef hideOnRelease;
  ObjectRef hideOnRelease2;

  // Clears every reference to `object`.
  void forget(const PageObject* object) {
    for (PageObject** p : {&hover, &pressed, &pressedParagraph, &focusedEditBox}) {
      if (*p == object) *p = nullptr;
    }
    for (ObjectRef* r : {&shownByHover, &hideOnRelease, &hideOnRelease2}) {
      if (r->object == object) *r = {};
    }
    if (!pressedParagraph) paragraphDrag = false;
  }
};

}  // namespace ksx
