// The stage's mouse and keys: buttons and their states, clip mouse events, dragging,
// listeners, typing into text fields, and hit tests.
#include <cmath>

#include "media/swf/swf_stage.h"

namespace ksx::swf {
namespace {

// Button key conditions name special keys by small codes.
int ButtonKeyOf(int code, int ascii) {
  // A code found here maps to its paired small key. Otherwise printable ASCII 32 to 127 is used as
  // is, and anything else gives 0, meaning no key. For example, an unlisted code with ascii 65
  // gives 65, and with ascii 200 gives 0, so keyDown skips its button search.
  static constexpr std::pair<int, int> kSpecial[] = {{37, 1}, {39, 2}, {36, 3}, {35, 4}, {45, 5}, {46, 6}, {8, 8},
                                                     {13, 13}, {38, 14}, {40, 15}, {33, 16}, {34, 17}, {9, 18}, {27, 19}};
  for (const auto& [vk, key] : kSpecial)
    if (vk == code) return key;
  return ascii >= 32 && ascii < 128 ? ascii : 0;
}

}  // namespace

// Rebuilds the button's children for its phase: OverUp shows over records, OverDown shows down
// records, and Idle or OutDown shows up records. A record may appear in several states through its
// bit mask.
void Stage::showButtonState(DisplayObject* button) {
  const auto& b = std::get<ButtonCharacter>(*button->character);
  const uint8_t state = button->phase == ButtonPhase::OverUp     ? kButtonOver
                        : button->phase == ButtonPhase::OverDown ? kButtonDown
                                                                 : kButtonUp;
  // Children are gathered first and then removed, so removal never runs inside the loop over the
  // map.
  std::vector<DisplayObject*> old;
  for (auto& [depth, child] : button->children) old.push_back(child.get());
  for (DisplayObject* d : old) remove(d);
  for (const ButtonRecord& r : b.records) {
    if (!(r.states & state)) continue;
    PlaceCommand cmd;
    cmd.matrix = r.matrix;
    cmd.colour = r.colour;
    // Each shown record is placed with its own matrix and colour, with frame -1.
    instantiate(button, r.character, r.depth, &cmd, -1);
  }
}

void Stage::setButtonPhase(DisplayObject* button, ButtonPhase phase, uint16_t condition) {
  // Re-entering the same phase returns early, so it neither rebuilds the children nor fires
  // actions, sounds or handlers twice.
  if (!live(button) || button->phase == phase) return;
  button->phase = phase;
  showButtonState(button);
  const auto& b = std::get<ButtonCharacter>(*button->character);
  for (const ButtonAction& a : b.actions)
    if (a.conditions & condition) pending_.push_back({a.actions, button->parent, {}, nullptr});
  // Each transition bit selects one sound slot. For example, a condition holding kIdleToOverUp
  // plays slot 1 if that slot is set.
  static constexpr std::pair<uint16_t, size_t> kSoundSlots[] = {
      {kOverUpToIdle, 0}, {kIdleToOverUp, 1}, {kOverUpToOverDown, 2}, {kOverDownToOverUp, 3}};
  for (const auto& [c, slot] : kSoundSlots)
    if ((condition & c) && b.sounds[slot]) startSound(b.sounds[slot]->sound, b.sounds[slot]->info);
  static constexpr std::pair<uint16_t, const char*> kHandlers[] = {
      {kIdleToOverUp, "onRollOver"}, {kOverUpToIdle, "onRollOut"}, {kOverUpToOverDown, "onPress"},
      {kOverDownToOverUp, "onRelease"}, {kOutDownToIdle, "onReleaseOutside"}, {kOverDownToOutDown, "onDragOut"},
      {kOutDownToOverDown, "onDragOver"}};
  // Handlers are looked up by name on the button's script object, if it has one. Each set bit in
  // condition whose member is a function queues a call with the button as target and its object as
  // self.
  if (button->object)
    for (const auto& [c, name] : kHandlers)
      if (condition & c) {
        const Value fn = vm_->getMember(button->object, name);
        if (fn.isObject()) pending_.push_back({{}, button, fn, button->object});
      }
}

// A clip takes clicks if its clip actions use any press, release or roll event, or if its object
// has a function under one of these five names. Drag events alone do not count.
bool Stage::hasMouseHandlers(DisplayObject* clip) {
  constexpr uint32_t kMouseEvents = kEventPress | kEventRelease | kEventReleaseOutside | kEventRollOver | kEventRollOut;
  for (const ClipAction& a : clip->clipActions)
    if (a.events & kMouseEvents) return true;
  if (!clip->object) return false;
  for (const char* name : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside"})
    if (vm_->getMember(clip->object, name).isObject()) return true;
  return false;
}

// An invisible object never contains the point, whatever its children are.
bool Stage::contains(DisplayObject* d, PointF p, bool hitArea) {
  if (!d->visible) return false;
  // In hit-area mode a button tests only its hit-state records. The point is mapped into button
  // space through the inverse world matrix, then into each record's space through the record
  // matrix inverse.
  if (d->kind == DisplayKind::Button && hitArea) {
    const auto& b = std::get<ButtonCharacter>(*d->character);
    const Matrix inverse = d->worldMatrix().inverse();
    for (const ButtonRecord& r : b.records) {
      if (!(r.states & kButtonHit)) continue;
      const Character* c = movie_->character(r.character);
      const auto* shape = c ? std::get_if<ShapeCharacter>(c) : nullptr;
      if (shape && GeometryContains(shape->geometry, r.matrix.inverse().apply(inverse.apply(p)))) return true;
      if (c && std::holds_alternative<SpriteCharacter>(*c)) {
        // A clip as a hit area: its first frame's shapes.
        for (const FrameCommand& fc : std::get<SpriteCharacter>(*c).timeline.frames.empty()
                                          ? std::vector<FrameCommand>{}
                                          : std::get<SpriteCharacter>(*c).timeline.frames[0]) {
          // Only shape placements count. Each is tested through the record matrix times the
          // placement matrix, which is identity when the placement has none.
          const auto* pc = std::get_if<PlaceCommand>(&fc);
          if (!pc || !pc->character) continue;
          const auto* s = movie_->find<ShapeCharacter>(*pc->character);
          const Matrix m = r.matrix * pc->matrix.value_or(Matrix{});
          if (s && GeometryContains(s->geometry, m.inverse().apply(inverse.apply(p)))) return true;
        }
      }
    }
    return false;
  }
  if (const ShapeGeometry* g = geometryOf(d)) return GeometryContains(*g, d->worldMatrix().inverse().apply(p));
  // Text tests its inclusive bounds rectangle in local space, not glyph outlines.
  if (d->kind == DisplayKind::Text || d->kind == DisplayKind::EditText) {
    const TwipsRect r = d->kind == DisplayKind::Text ? std::get<TextCharacter>(*d->character).text.bounds
                                                     : std::get<EditTextCharacter>(*d->character).definition.bounds;
    const PointF q = d->worldMatrix().inverse().apply(p);
    return q.x >= r.xMin && q.x <= r.xMax && q.y >= r.yMin && q.y <= r.yMax;
  }
  // Anything else, including a button outside hit-area mode, is tested through its children from
  // the highest depth down.
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
    if (contains(it->second.get(), p, hitArea)) return true;
  return false;
}

// Returns the first hit, scanning from the highest depth down. Shapes and static text are never
// returned and do not hide lower objects. A clip without mouse handlers passes the search on to
// its own children.
DisplayObject* Stage::findInteractive(DisplayObject* clip, PointF p) {
  if (!clip->visible) return nullptr;
  for (auto it = clip->children.rbegin(); it != clip->children.rend(); ++it) {
    DisplayObject* d = it->second.get();
    if (d->clipDepth) continue;  // masks take no clicks
    if (d->kind == DisplayKind::Button) {
      if (contains(d, p, true)) return d;
    } else if (d->kind == DisplayKind::Clip) {
      if (hasMouseHandlers(d) && contains(d, p, false)) return d;
      if (DisplayObject* inner = findInteractive(d, p)) return inner;
    } else if (d->kind == DisplayKind::EditText) {
      const auto& e = std::get<EditTextCharacter>(*d->character).definition;
      // Only editable text fields can take focus.
      if (!e.readOnly && contains(d, p, false)) return d;
    }
  }
  return nullptr;
}

void Stage::updateHover() {
  DisplayObject* now = findInteractive(root_.get(), mouse_);
  if (now == hover_) return;
  // A hover_ that is no longer live gets no leave event.
  DisplayObject* was = live(hover_) ? hover_ : nullptr;
  hover_ = now;
  auto leave = [&](DisplayObject* d) {
    if (d->kind == DisplayKind::Button) {
      // While the mouse is down, only the pressed button changes between OverDown and OutDown. On
      // leave, any other button drops to Idle.
      if (mouseDown_ && pressed_ == d) setButtonPhase(d, ButtonPhase::OutDown, kOverDownToOutDown);
      else setButtonPhase(d, ButtonPhase::Idle, kOverUpToIdle);
    } else if (d->kind == DisplayKind::Clip) {
      queueEvent(d, mouseDown_ ? kEventDragOut : kEventRollOut, mouseDown_ ? "onDragOut" : "onRollOut");
    }
  };
  auto enter = [&](DisplayObject* d) {
    if (d->kind == DisplayKind::Button) {
      if (mouseDown_ && pressed_ == d) setButtonPhase(d, ButtonPhase::OverDown, kOutDownToOverDown);
      else if (!mouseDown_) setButtonPhase(d, ButtonPhase::OverUp, kIdleToOverUp);
    } else if (d->kind == DisplayKind::Clip) {
      queueEvent(d, mouseDown_ ? kEventDragOver : kEventRollOver, mouseDown_ ? "onDragOver" : "onRollOver");
    }
  };
  if (was) leave(was);
  if (now) enter(now);
}

void Stage::mouseMove(PointF p) {
  mouse_ = p;
  if (live(drag_)) {
    // The pointer is mapped into the parent's space, offset, and divided by 20, the inverse of
    // hitTest's scaling. For example, 400 twips with an offset of -100 gives 15.
    const PointF at = drag_->parent ? drag_->parent->worldMatrix().inverse().apply(p) : p;
    setClipProperty(drag_, 0, Value((at.x + dragOffset_.x) / 20));
    setClipProperty(drag_, 1, Value((at.y + dragOffset_.y) / 20));
  }
  // Hover is updated after the drag moves, so it sees the new position.
  updateHover();
  queueEventEverywhere(root_.get(), kEventMouseMove, "onMouseMove");
  notifyListeners(vm_->mouseObject_, "onMouseMove");
  runPending();
}

void Stage::mouseDown(PointF p) {
  mouse_ = p;
  // Hover is updated while mouseDown_ is still false, so an entered button first goes to OverUp
  // and then from OverUp to OverDown.
  updateHover();
  mouseDown_ = true;
  pressed_ = hover_;
  // Every press clears focus. It is set again only when the press lands on an editable text field.
  focus_ = nullptr;
  if (DisplayObject* d = pressed_) {
    if (d->kind == DisplayKind::Button) setButtonPhase(d, ButtonPhase::OverDown, kOverUpToOverDown);
    else if (d->kind == DisplayKind::Clip) queueEvent(d, kEventPress, "onPress");
    else if (d->kind == DisplayKind::EditText) focus_ = d;
  }
  queueEventEverywhere(root_.get(), kEventMouseDown, "onMouseDown");
  notifyListeners(vm_->mouseObject_, "onMouseDown");
  runPending();
}

void Stage::mouseUp(PointF p) {
  mouse_ = p;
  mouseDown_ = false;
  // The pressed object is taken and cleared before any events, so it is released only once.
  DisplayObject* d = live(pressed_) ? pressed_ : nullptr;
  pressed_ = nullptr;
  const DisplayObject* over = findInteractive(root_.get(), p);
  if (d && d->kind == DisplayKind::Button) {
    if (over == d) {
      setButtonPhase(d, ButtonPhase::OverUp, kOverDownToOverUp);
    } else {
      setButtonPhase(d, ButtonPhase::Idle, kOutDownToIdle);
    }
  } else if (d && d->kind == DisplayKind::Clip) {
    queueEvent(d, over == d ? kEventRelease : kEventReleaseOutside, over == d ? "onRelease" : "onReleaseOutside");
  }
  // Clearing hover_ makes updateHover treat the object under the pointer as newly entered. A
  // button released over itself is already OverUp, so that entry returns early.
  hover_ = nullptr;
  updateHover();
  queueEventEverywhere(root_.get(), kEventMouseUp, "onMouseUp");
  notifyListeners(vm_->mouseObject_, "onMouseUp");
  runPending();
}

void Stage::keyDown(int code, int ascii) {
  keys_.insert(code);
  lastKey_ = code;
  lastAscii_ = ascii;
  if (live(focus_)) {
    const auto& e = std::get<EditTextCharacter>(*focus_->character).definition;
    std::string text = focus_->text;
    // Code 8 removes the last character. Printable input is appended unless maxLength is nonzero
    // and reached; for example, "abc" with maxLength 3 stays "abc". Ascii 13 adds '\r' only when
    // multiline.
    if (code == 8 && !text.empty()) text.pop_back();
    else if (ascii >= 32 && (!e.maxLength || text.size() < e.maxLength)) text += char(ascii);
    else if (ascii == 13 && e.multiline) text += '\r';
    focus_->text = text;
    // A bound variable is set on the field's parent after each keystroke, even when the text did
    // not change.
    if (!e.variable.empty()) vm_->setVariable(e.variable, focus_->parent, Value::Text(text));
  }
  // Buttons whose actions wait for this key, wherever they are on stage.
  const int key = ButtonKeyOf(code, ascii);
  // This is a stack walk over clips and buttons only. Buttons are not descended into, and a key of
  // 0 skips the whole walk.
  std::vector<DisplayObject*> work{root_.get()};
  while (key && !work.empty()) {
    DisplayObject* d = work.back();
    work.pop_back();
    if (d->kind == DisplayKind::Button) {
      for (const ButtonAction& a : std::get<ButtonCharacter>(*d->character).actions)
        if (a.keyCode == key) pending_.push_back({a.actions, d->parent, {}, nullptr});
      continue;
    }
    for (auto& [depth, child] : d->children)
      if (child->kind == DisplayKind::Clip || child->kind == DisplayKind::Button) work.push_back(child.get());
  }
  // Clip key events are queued with no handler name. Script listeners hear about keys only through
  // the key object.
  queueEventEverywhere(root_.get(), kEventKeyDown, "");
  notifyListeners(vm_->keyObject_, "onKeyDown");
  runPending();
}

void Stage::keyUp(int code) {
  keys_.erase(code);
  lastKey_ = code;
  queueEventEverywhere(root_.get(), kEventKeyUp, "");
  notifyListeners(vm_->keyObject_, "onKeyUp");
  runPending();
}

bool Stage::hitTest(DisplayObject* clip, double x, double y, bool shape) {
  // Coordinates are multiplied by 20 into stage twips. The shape test uses contains without
  // hit-area mode.
  const PointF p{x * 20, y * 20};
  if (shape) return contains(clip, p, false);
  const TwipsRect r = boundsOf(clip, clip->worldMatrix());
  // Edges are inclusive, and empty bounds never hit.
  return !r.isEmpty() && p.x >= r.xMin && p.x <= r.xMax && p.y >= r.yMin && p.y <= r.yMax;
}

bool Stage::hitTestClip(DisplayObject* a, DisplayObject* b) {
  const TwipsRect r = boundsOf(a, a->worldMatrix()), s = boundsOf(b, b->worldMatrix());
  // Boxes that only touch count as overlapping. For example, x from 0 to 100 against x from 100 to
  // 200 overlaps if y also overlaps. Either box being empty gives false.
  return !r.isEmpty() && !s.isEmpty() && r.xMin <= s.xMax && s.xMin <= r.xMax && r.yMin <= s.yMax && s.yMin <= r.yMax;
}

}  // namespace ksx::swf
