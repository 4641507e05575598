// MovieClip methods, and the prototypes of buttons and text fields.
#include <cmath>

#include "base/numbers.h"
#include "media/swf/as_vm.h"
#include "media/swf/swf_display.h"

namespace ksx::swf {
namespace {

DisplayObject* Clip(Object* self) {
  // Yields a display object only for clip-class objects still on stage. Removed or non-clip
  // receivers make the methods below do nothing.
  return self && self->cls == ObjectClass::Clip && self->display && !self->display->removed ? self->display : nullptr;
}

Value Play(Vm& vm, Object* self, std::span<const Value>) {
  if (auto* c = Clip(self)) vm.stage().setPlaying(c, true);
  return {};
}
Value Stop(Vm& vm, Object* self, std::span<const Value>) {
  if (auto* c = Clip(self)) vm.stage().setPlaying(c, false);
  return {};
}

void Goto(Vm& vm, Object* self, const Value& frame, bool play) {
  DisplayObject* c = Clip(self);
  if (!c) return;
  // A string is parsed as a number first, and only text that fails to parse is treated as a frame
  // label. Script frame numbers start at 1 and are made 0-based, so both gotoAndStop(3) and
  // gotoAndStop("3") request index 2.
  if (frame.isString()) {
    const double n = TextToNumber(frame.string.text(), 7);
    if (std::isnan(n)) {
      vm.stage().gotoLabel(c, frame.string.text(), play);
      return;
    }
    vm.stage().gotoFrame(c, SaturateTo<int64_t>(n - 1), play);
    return;
  }
  vm.stage().gotoFrame(c, SaturateTo<int64_t>(vm.toNumber(frame)) - 1, play);
}

Value GotoAndPlay(Vm& vm, Object* self, std::span<const Value> args) {
  Goto(vm, self, Arg(args, 0), true);
  return {};
}
Value GotoAndStop(Vm& vm, Object* self, std::span<const Value> args) {
  Goto(vm, self, Arg(args, 0), false);
  return {};
}
Value NextFrame(Vm& vm, Object* self, std::span<const Value>) {
  // Steps from the current 0-based frame and always stops playback; no bounds check is done here.
  if (auto* c = Clip(self)) vm.stage().gotoFrame(c, int64_t(c->frame) + 1, false);
  return {};
}
Value PrevFrame(Vm& vm, Object* self, std::span<const Value>) {
  if (auto* c = Clip(self)) vm.stage().gotoFrame(c, int64_t(c->frame) - 1, false);
  return {};
}

Value Duplicate(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c) return {};
  // The new instance name comes from the first argument and the depth from the second. Undefined
  // is returned when the stage makes no copy.
  DisplayObject* copy = vm.stage().duplicateClip(c, vm.toString(Arg(args, 0)), vm.toInt32(Arg(args, 1)));
  return copy ? Value(vm.stage().objectFor(copy)) : Value();
}

Value Remove(Vm& vm, Object* self, std::span<const Value>) {
  if (auto* c = Clip(self)) vm.stage().removeClip(c);
  return {};
}

Value Attach(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c) return {};
  DisplayObject* made =
      vm.stage().attachClip(c, vm.toString(Arg(args, 0)), vm.toString(Arg(args, 1)), vm.toInt32(Arg(args, 2)));
  if (!made) return {};
  Object* o = vm.stage().objectFor(made);
  // A fourth object argument's properties are copied onto the new clip through setMember, one
  // ordinary assignment each.
  if (Arg(args, 3).isObject())
    for (const Property& p : args[3].object->props.all()) vm.setMember(o, p.name, p.value);
  return Value(o);
}

Value CreateEmpty(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c) return {};
  // Uses the same path as attachMovie with an empty linkage name; the name comes from the first
  // argument and the depth from the second.
  DisplayObject* made = vm.stage().attachClip(c, "", vm.toString(Arg(args, 0)), vm.toInt32(Arg(args, 1)));
  return made ? Value(vm.stage().objectFor(made)) : Value();
}

// Both getBytesLoaded and getBytesTotal report 1 for a live clip and 0 otherwise, so the content
// always looks fully loaded.
Value BytesTotal(Vm&, Object* self, std::span<const Value>) { return Value(Clip(self) ? 1.0 : 0.0); }

Value HitTest(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c) return Value(false);
  // With two or more arguments this is a point test in x, y, and the third argument is passed as a
  // boolean flag. Otherwise the first argument must be an object with a display object, and
  // anything else gives false.
  if (args.size() >= 2)
    return Value(vm.stage().hitTest(c, vm.toNumber(args[0]), vm.toNumber(args[1]), vm.toBoolean(Arg(args, 2))));
  const Value& other = Arg(args, 0);
  if (other.isObject() && other.object->display) return Value(vm.stage().hitTestClip(c, other.object->display));
  return Value(false);
}

Value GetDepth(Vm&, Object* self, std::span<const Value>) {
  // Skips the clip-class and removed checks, so buttons can share this method through their
  // prototype.
  DisplayObject* d = self ? self->display : nullptr;
  return d ? Value(d->depth) : Value();
}

Value SwapDepths(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c || !c->parent) return {};
  DisplayObject* parent = c->parent;
  int32_t target;
  const Value& other = Arg(args, 0);
  // The target is a sibling's depth when the argument is a clip under the same parent; any other
  // argument is read as a number.
  if (other.isObject() && other.object->display && other.object->display->parent == parent) target = other.object->display->depth;
  else target = vm.toInt32(other);
  if (target == c->depth) return {};
  // Children are keyed by depth. This clip is lifted out first to free its slot, and any occupant
  // of the target depth moves into that slot. For example, swapping depth 5 with an occupied depth
  // 9 leaves the occupant at 5 and this clip at 9. Both clips are flagged as moved by script.
  auto mine = std::move(parent->children[c->depth]);
  parent->children.erase(c->depth);
  auto it = parent->children.find(target);
  if (it != parent->children.end()) {
    auto theirs = std::move(it->second);
    parent->children.erase(it);
    theirs->depth = mine->depth;
    theirs->scriptMoved = true;
    parent->children[theirs->depth] = std::move(theirs);
  }
  mine->depth = target;
  mine->scriptMoved = true;
  parent->children[target] = std::move(mine);
  return {};
}

Value StartDrag(Vm& vm, Object* self, std::span<const Value> args) {
  // The first argument is passed as a boolean flag to the stage's drag.
  if (auto* c = Clip(self)) vm.stage().startDrag(c, vm.toBoolean(Arg(args, 0)));
  return {};
}
Value StopDrag(Vm& vm, Object*, std::span<const Value>) {
  vm.stage().stopDrag();
  return {};
}

// Converts the point object's x and y between the clip's space and the stage's (pixels).
template <bool ToGlobal>
Value ConvertPoint(Vm& vm, Object* self, std::span<const Value> args) {
  DisplayObject* c = Clip(self);
  if (!c || !Arg(args, 0).isObject()) return {};
  Object* point = args[0].object;
  // Script coordinates are multiplied by 20 into the units the world matrix uses, then divided
  // back. The result overwrites the same point object, and undefined is returned.
  const PointF p{vm.toNumber(vm.getMember(point, "x")) * 20, vm.toNumber(vm.getMember(point, "y")) * 20};
  const Matrix world = c->worldMatrix();
  const PointF q = ToGlobal ? world.apply(p) : world.inverse().apply(p);
  vm.setMember(point, "x", Value(q.x / 20));
  vm.setMember(point, "y", Value(q.y / 20));
  return {};
}

Value GetUrl(Vm& vm, Object*, std::span<const Value> args) {
  // Passes the URL and the second argument, both as text, to the stage.
  vm.stage().getUrl(vm.toString(Arg(args, 0)), vm.toString(Arg(args, 1)));
  return {};
}

Value ClipText(Vm& vm, Object* self, std::span<const Value>) {
  // Yields the target path of any object with a display object, and an empty string otherwise.
  return Value::Text(self && self->display ? vm.targetPath(self->display) : "");
}

// These clip methods are installed but only report their name when called.
constexpr const char* kMissingClipMethods[] = {"loadMovie", "unloadMovie", "loadVariables", "setMask",  "getBounds",
                                               "beginFill", "beginGradientFill", "lineStyle",   "moveTo",   "lineTo",
                                               "curveTo",   "endFill",       "clear",         "createTextField"};

// Each index gets its own instantiation, so the report names the exact method that was called.
template <size_t I>
Value MissingMethod(Vm& vm, Object*, std::span<const Value>) {
  vm.report(std::string("MovieClip.") + kMissingClipMethods[I]);
  return {};
}

template <size_t... I>
void InstallMissing(Vm& vm, Object* proto, std::index_sequence<I...>) {
  (vm.defineNative(proto, kMissingClipMethods[I], MissingMethod<I>), ...);
}

// The constructors just return this, so new MovieClip() creates no display object.
Value NoConstructor(Vm&, Object* self, std::span<const Value>) { return Value(self); }

}  // namespace

void InstallClipBuiltins(Vm& vm) {
  Object* p = vm.clipPrototype();
  vm.defineValues(vm.global(), {{"MovieClip", vm.makeFunction(NoConstructor, p)},
                                {"Button", vm.makeFunction(NoConstructor, vm.buttonPrototype())},
                                {"TextField", vm.makeFunction(NoConstructor, vm.textFieldPrototype())}});
  vm.defineNatives(p, {{"play", Play}, {"stop", Stop}, {"gotoAndPlay", GotoAndPlay}, {"gotoAndStop", GotoAndStop},
                       {"nextFrame", NextFrame}, {"prevFrame", PrevFrame}, {"duplicateMovieClip", Duplicate},
                       {"removeMovieClip", Remove}, {"attachMovie", Attach}, {"createEmptyMovieClip", CreateEmpty},
                       {"getBytesLoaded", BytesTotal}, {"getBytesTotal", BytesTotal}, {"hitTest", HitTest},
                       {"getDepth", GetDepth}, {"swapDepths", SwapDepths}, {"startDrag", StartDrag},
                       {"stopDrag", StopDrag}, {"localToGlobal", ConvertPoint<true>},
                       {"globalToLocal", ConvertPoint<false>}, {"getURL", GetUrl}, {"toString", ClipText}});
  InstallMissing(vm, p, std::make_index_sequence<std::size(kMissingClipMethods)>());
  // Buttons receive getDepth here as well; text fields get only their constructor.
  vm.defineNative(vm.buttonPrototype(), "getDepth", GetDepth);
}

}  // namespace ksx::swf
