/*
 * Runs a movie's display list for its script VM: placing, moving and removing objects from frame
 * commands, seeking, advancing every clip once per tick, queuing and running scripts, starting
 * sounds, and reading and writing clip properties. The constructor builds the VM and a root clip
 * on the movie's timeline and runs its first frame. Frame actions and events go into `pending_`
 * and run in order in runPending after the display list has changed. `live_` records which objects
 * exist, so pointers kept by scripts are checked with live(); removed objects wait in `removed_`
 * until the next tick frees them.
 */
#include "media/swf/swf_stage.h"

#include <chrono>
#include <cmath>

#include "base/ansi.h"
#include "base/numbers.h"

namespace ksx::swf {
namespace {

// What each kind of character becomes on stage, in the order of the Character variant.
constexpr DisplayKind kKindOfCharacter[] = {DisplayKind::Shape,  DisplayKind::Morph,    DisplayKind::Shape,
                                            DisplayKind::Clip,   DisplayKind::Button,   DisplayKind::Text,
                                            DisplayKind::EditText, DisplayKind::Shape,  DisplayKind::Shape};
static_assert(std::size(kKindOfCharacter) == std::variant_size_v<Character>);

DisplayKind KindOf(const Character& c) { return kKindOfCharacter[c.index()]; }

// Sounds, fonts and bitmaps are characters that cannot be put on stage; instantiate refuses them.
bool Placeable(const Character& c) {
  return !std::holds_alternative<SoundCharacter>(c) && !std::holds_alternative<FontCharacter>(c) &&
         !std::holds_alternative<BitmapCharacter>(c);
}

// Clips with no sprite behind them (id 0 from attachClip) use this, so a clip made by instantiate
// always has a timeline.
const Timeline kEmptyTimeline{};

double Degrees(double radians) { return radians * 180 / M_PI; }

}  // namespace

// The root must be in `live_` before its first frame runs, since placing and removing check
// live(); runPending then runs the first frame's actions.
Stage::Stage(std::shared_ptr<const Movie> movie, StageCallbacks callbacks)
    : movie_(std::move(movie)), callbacks_(std::move(callbacks)) {
  vm_ = std::make_unique<Vm>(*this, movie_->header.version, callbacks_.seed);
  vm_->setMaxRecursion(movie_->maxRecursion);
  for (const std::string& what : movie_->unsupported) unsupported(what);
  root_ = std::make_unique<DisplayObject>();
  root_->kind = DisplayKind::Clip;
  root_->timeline = &movie_->timeline;
  live_.insert(root_.get());
  runFrame(root_.get(), 0);
  runPending();
}

Stage::~Stage() = default;

// `reported_` makes each feature reach the host once per stage.
void Stage::unsupported(std::string_view what) {
  if (!reported_.insert(std::string(what)).second) return;
  if (callbacks_.unsupported) callbacks_.unsupported(what);
}

void Stage::trace(std::string_view text) {
  if (callbacks_.trace) callbacks_.trace(text);
}

double Stage::wallClockMs() {
  if (callbacks_.wallClockMs) return callbacks_.wallClockMs();
  return double(std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count());
}

// Shapes, morphs and static texts have no script object and answer with their parent clip's (the
// root's when parentless). Others get one object, made on first request from the clip, button or
// text field prototype; remove clears its link back.
Object* Stage::objectFor(DisplayObject* d) {
  if (!d) return nullptr;
  if (d->kind == DisplayKind::Shape || d->kind == DisplayKind::Morph || d->kind == DisplayKind::Text)
    return objectFor(d->parent ? d->parent : root_.get());
  if (!d->object) {
    const ObjectClass cls = d->kind == DisplayKind::Clip     ? ObjectClass::Clip
                            : d->kind == DisplayKind::Button ? ObjectClass::Button
                                                             : ObjectClass::TextField;
    Object* proto = cls == ObjectClass::Clip     ? vm_->clipPrototype()
                    : cls == ObjectClass::Button ? vm_->buttonPrototype()
                                                 : vm_->textFieldPrototype();
    d->object = vm_->heap().make(cls, proto);
    d->object->display = d;
  }
  return d->object;
}

// ---- timeline ----

DisplayObject* Stage::instantiate(DisplayObject* parent, uint16_t id, int32_t depth, const PlaceCommand* cmd,
                                  int32_t frame) {
  const Character* c = id ? movie_->character(id) : nullptr;
  if (id && (!c || !Placeable(*c))) return nullptr;
  if (parent->nestingDepth() >= kMaxNesting) {
    unsupported("clips nested too deeply");
    return nullptr;
  }
  if (live_.size() >= kMaxDisplayObjects) {
    unsupported("more objects on stage than shown");
    return nullptr;
  }
  auto d = std::make_unique<DisplayObject>();
  d->kind = c ? KindOf(*c) : DisplayKind::Clip;
  d->characterId = id;
  d->character = c;
  d->parent = parent;
  d->depth = depth;
  d->placeFrame = frame;
  d->bornTick = tick_;
  if (cmd) {
    if (cmd->matrix) d->matrix = *cmd->matrix;
    if (cmd->colour) d->colour = *cmd->colour;
    if (cmd->ratio) d->ratio = *cmd->ratio;
    if (cmd->name) d->name = *cmd->name;
    if (cmd->clipDepth) d->clipDepth = *cmd->clipDepth + kTimelineDepthOffset;
    d->clipActions = cmd->clipActions;
  }
  if (d->kind == DisplayKind::Clip) {
    const auto* sprite = c ? std::get_if<SpriteCharacter>(c) : nullptr;
    d->timeline = sprite ? &sprite->timeline : &kEmptyTimeline;
  }
  if (d->kind == DisplayKind::EditText) {
    const auto& e = std::get<EditTextCharacter>(*c).definition;
    d->text = e.initialText;
  }
  DisplayObject* raw = d.get();
  if (auto it = parent->children.find(depth); it != parent->children.end()) remove(it->second.get());
  parent->children[depth] = std::move(d);
  live_.insert(raw);
  if (raw->kind == DisplayKind::EditText) {
    const auto& e = std::get<EditTextCharacter>(*c).definition;
    if (!e.variable.empty()) {
      const Value v = vm_->getVariable(e.variable, parent);
      if (v.isUndefined()) vm_->setVariable(e.variable, parent, Value::Text(raw->text));
    }
  }
  if (raw->kind == DisplayKind::Button) showButtonState(raw);
  if (raw->kind == DisplayKind::Clip) {
    queueEvent(raw, kEventLoad, "");
    runFrame(raw, 0);
  }
  return raw;
}

void Stage::place(DisplayObject* clip, const PlaceCommand& cmd, uint32_t frame) {
  // Timeline depths are shifted by kTimelineDepthOffset, as are clip depths, so they stay apart
  // from script depths.
  const int32_t depth = int32_t(cmd.depth) + kTimelineDepthOffset;
  DisplayObject* existing = clip->child(depth);
  // A move keeps the object: a new character is taken only if it is of the same kind and not a
  // clip. An object a script has moved keeps its own matrix and colour. A move naming a character
  // with nothing at the depth falls through and places it.
  if (cmd.move && existing) {
    if (cmd.character && *cmd.character != existing->characterId) {
      const Character* c = movie_->character(*cmd.character);
      if (c && Placeable(*c) && KindOf(*c) == existing->kind && existing->kind != DisplayKind::Clip) {
        existing->character = c;
        existing->characterId = *cmd.character;
        existing->morphRatio = 0xFFFF;
      }
    }
    if (!existing->scriptMoved) {
      if (cmd.matrix) existing->matrix = *cmd.matrix;
      if (cmd.colour) existing->colour = *cmd.colour;
    }
    if (cmd.ratio) existing->ratio = *cmd.ratio;
    if (cmd.name) existing->name = *cmd.name;
    if (cmd.clipDepth) existing->clipDepth = *cmd.clipDepth + kTimelineDepthOffset;
    return;
  }
  if (!cmd.character) return;
  instantiate(clip, *cmd.character, depth, &cmd, int32_t(frame));
}

// Children go first, so unload handlers run deepest first. Unload clip actions run in the parent's
// context and onUnload is invoked at once, not queued. The object then stops being live, loses its
// script link and every hover, press, drag and focus pointer to it; its ownership moves to
// `removed_`, so the pointer stays valid until the next tick.
void Stage::remove(DisplayObject* d) {
  if (!live(d)) return;
  for (auto& [depth, child] : d->children) remove(child.get());
  if (d->kind == DisplayKind::Clip && d->object) {
    for (const ClipAction& a : d->clipActions)
      if (a.events & kEventUnload) vm_->runBlock(a.actions, d->parent ? d->parent : root_.get());
    const Value handler = vm_->getMember(d->object, "onUnload");
    if (handler.isObject()) vm_->invoke(handler, d->object, {});
  }
  live_.erase(d);
  d->removed = true;
  if (d->object) d->object->display = nullptr;
  if (hover_ == d) hover_ = nullptr;
  if (pressed_ == d) pressed_ = nullptr;
  if (drag_ == d) drag_ = nullptr;
  if (focus_ == d) focus_ = nullptr;
  if (DisplayObject* parent = d->parent) {
    auto it = parent->children.find(d->depth);
    if (it != parent->children.end() && it->second.get() == d) {
      removed_.push_back(std::move(it->second));
      parent->children.erase(it);
    }
  }
}

// The frame number is set even past the end. Commands run in stored order and stop if the clip is
// removed on the way. Frame actions are queued, but init actions run immediately, once per sprite
// for the whole stage. Remove commands leave objects made by scripts alone.
void Stage::runFrame(DisplayObject* clip, uint32_t frame) {
  clip->frame = frame;
  if (!clip->timeline || frame >= clip->timeline->frames.size()) return;
  if (clip->framesRun.size() < clip->timeline->frames.size()) clip->framesRun.resize(clip->timeline->frames.size());
  for (const FrameCommand& command : clip->timeline->frames[frame]) {
    if (!live(clip)) return;
    if (auto* p = std::get_if<PlaceCommand>(&command)) {
      place(clip, *p, frame);
    } else if (auto* r = std::get_if<RemoveCommand>(&command)) {
      if (DisplayObject* d = clip->child(int32_t(r->depth) + kTimelineDepthOffset); d && !d->fromScript) remove(d);
    } else if (auto* a = std::get_if<ActionCommand>(&command)) {
      pending_.push_back({a->actions, clip, {}, nullptr});
    } else if (auto* init = std::get_if<InitActionCommand>(&command)) {
      if (initDone_.insert(init->sprite).second) vm_->runBlock(init->actions, clip);
    } else if (auto* s = std::get_if<SoundCommand>(&command)) {
      startSound(s->sound, s->info);
    } else if (auto* b = std::get_if<StreamBlockCommand>(&command)) {
      streamBlock(clip, b->data);
    }
  }
}

// Jumps to `frame`: forwards by running the frames between (their actions only for the
// last), backwards by rebuilding from the first frame, keeping what stays in place.
void Stage::seek(DisplayObject* clip, uint32_t frame) {
  const Timeline& t = *clip->timeline;
  if (frame >= t.frames.size() || frame == clip->frame) return;
  const size_t before = pending_.size();
  // Backwards: objects the timeline does not hold at `frame`, or holds from a different placing,
  // are removed; those that remain keep their state, and replaying turns their placing into a
  // plain move. Everything queued while replaying is dropped, and only the target frame's actions
  // are queued.
  if (frame < clip->frame) {
    // What the timeline holds at `frame`: depth → (character, frame placed).
    std::map<int32_t, std::pair<uint16_t, uint32_t>> wanted;
    for (uint32_t f = 0; f <= frame; ++f) {
      for (const FrameCommand& c : t.frames[f]) {
        if (auto* p = std::get_if<PlaceCommand>(&c)) {
          const int32_t depth = int32_t(p->depth) + kTimelineDepthOffset;
          if (!p->move && p->character) wanted[depth] = {*p->character, f};
          else if (p->move && p->character && wanted.count(depth)) wanted[depth].first = *p->character;
        } else if (auto* r = std::get_if<RemoveCommand>(&c)) {
          wanted.erase(int32_t(r->depth) + kTimelineDepthOffset);
        }
      }
    }
    std::vector<DisplayObject*> drop;
    for (auto& [depth, child] : clip->children) {
      if (child->fromScript) continue;
      auto it = wanted.find(depth);
      if (it == wanted.end() || it->second.second != uint32_t(child->placeFrame)) drop.push_back(child.get());
    }
    for (DisplayObject* d : drop) remove(d);
    // Replaying from the start only places what is missing and moves what stays.
    for (uint32_t f = 0; f <= frame && live(clip); ++f) {
      for (const FrameCommand& c : t.frames[f]) {
        if (auto* p = std::get_if<PlaceCommand>(&c)) {
          const int32_t depth = int32_t(p->depth) + kTimelineDepthOffset;
          DisplayObject* existing = clip->child(depth);
          if (!p->move && existing && existing->placeFrame == int32_t(f) && !existing->fromScript) {
            PlaceCommand moved = *p;
            moved.move = true;
            moved.character.reset();
            place(clip, moved, f);
          } else {
            place(clip, *p, f);
          }
        } else if (auto* r = std::get_if<RemoveCommand>(&c)) {
          if (DisplayObject* d = clip->child(int32_t(r->depth) + kTimelineDepthOffset); d && !d->fromScript) remove(d);
        }
      }
    }
    pending_.resize(before);
    clip->frame = frame;
    for (const FrameCommand& c : t.frames[frame])
      if (auto* a = std::get_if<ActionCommand>(&c)) pending_.push_back({a->actions, clip, {}, nullptr});
    return;
  }
  // Forwards: from frame 2 to 5, frames 3 and 4 run with this clip's actions removed (entries for
  // other targets stay), and frame 5 keeps its actions.
  for (uint32_t f = clip->frame + 1; f <= frame && live(clip); ++f) {
    const size_t mark = pending_.size();
    runFrame(clip, f);
    // Only the target frame's actions run; the frames passed over only place objects.
    if (f < frame) {
      std::vector<Pending> kept(pending_.begin(), pending_.begin() + ptrdiff_t(mark));
      for (size_t i = mark; i < pending_.size(); ++i)
        if (pending_[i].target != clip) kept.push_back(pending_[i]);
      pending_ = std::move(kept);
    }
  }
}

// The frame is clamped to the timeline, so 99 on a 10-frame clip goes to index 9. Called from a
// running script, new actions join the queue being drained instead of running now.
void Stage::gotoFrame(DisplayObject* clip, int64_t frame, bool play) {
  if (!live(clip) || !clip->timeline) return;
  const int64_t last = int64_t(clip->timeline->frameCount()) - 1;
  seek(clip, uint32_t(std::clamp<int64_t>(frame, 0, last)));
  clip->playing = play;
  if (!draining_) runPending();
}

// False when the label is unknown; the clip is left as it was.
bool Stage::gotoLabel(DisplayObject* clip, std::string_view label, bool play) {
  if (!live(clip) || !clip->timeline) return false;
  auto frame = clip->timeline->labelFrame(label);
  if (!frame) return false;
  gotoFrame(clip, *frame, play);
  return true;
}

void Stage::setPlaying(DisplayObject* clip, bool playing) {
  if (live(clip)) clip->playing = playing;
}

// Objects made during this tick skip their enter-frame event and frame step, having run their
// first frame already. A playing clip past its last frame goes back to frame 0; the root does so
// only when `loop` is set and stops otherwise. Children are collected first and then advanced;
// buttons are not advanced themselves, only the clips among their parts.
void Stage::advance(DisplayObject* clip) {
  if (!live(clip)) return;
  if (clip->bornTick != tick_) {
    queueEvent(clip, kEventEnterFrame, "onEnterFrame");
    const size_t frames = clip->timeline ? clip->timeline->frameCount() : 1;
    if (clip->playing && frames > 1) {
      if (clip->frame + 1 < frames) {
        runFrame(clip, clip->frame + 1);
      } else if (clip != root_.get() || loop) {
        const size_t before = pending_.size();
        seek(clip, 0);
        (void)before;
      } else {
        clip->playing = false;
      }
    }
  }
  std::vector<DisplayObject*> kids;
  for (auto& [depth, child] : clip->children)
    if (child->kind == DisplayKind::Clip || child->kind == DisplayKind::Button) kids.push_back(child.get());
  for (DisplayObject* k : kids) {
    if (k->kind == DisplayKind::Button) {
      for (auto& [d, part] : k->children)
        if (part->kind == DisplayKind::Clip) advance(part.get());
    } else {
      advance(k);
    }
  }
}

// Clearing `removed_` frees what the previous tick removed. The script objects of every live
// object are handed to the VM's beginFrame before anything runs.
void Stage::tick(double timeMs) {
  timeMs_ = timeMs;
  removed_.clear();
  ++tick_;
  std::vector<Object*> roots;
  for (DisplayObject* d : live_)
    if (d->object) roots.push_back(d->object);
  vm_->beginFrame(std::move(roots));
  advance(root_.get());
  runPending();
}

// Re-entry is refused, so scripts that go to frames or attach clips only add entries. Entries are
// copied because running one may grow the vector. Entries whose target was removed are skipped;
// entries with no target, from listeners, always run.
void Stage::runPending() {
  if (draining_) return;
  draining_ = true;
  // Scripts may queue more as they run; each entry runs once, in order.
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending p = pending_[i];
    if (p.target && !live(p.target)) continue;
    if (p.function.isObject()) vm_->invoke(p.function, p.self, {});
    else vm_->runBlock(p.actions, p.target);
  }
  pending_.clear();
  draining_ = false;
}

// Matching clip actions are queued before the named handler; the handler is queued only if it is a
// function, and an empty name queues clip actions only.
void Stage::queueEvent(DisplayObject* d, uint32_t event, std::string_view handler) {
  if (!live(d)) return;
  for (const ClipAction& a : d->clipActions)
    if (a.events & event) pending_.push_back({a.actions, d, {}, nullptr});
  if (!handler.empty() && d->object) {
    const Value fn = vm_->getMember(d->object, handler);
    if (fn.isObject() && fn.object->cls == ObjectClass::Function) pending_.push_back({{}, d, fn, d->object});
  }
}

// Only clips are reached: buttons and what lies under them are skipped.
void Stage::queueEventEverywhere(DisplayObject* d, uint32_t event, std::string_view handler) {
  if (d->kind == DisplayKind::Clip) queueEvent(d, event, handler);
  for (auto& [depth, child] : d->children)
    if (child->kind == DisplayKind::Clip) queueEventEverywhere(child.get(), event, handler);
}

void Stage::notifyListeners(Object* broadcaster, std::string_view handler) {
  if (!broadcaster) return;
  // The listener list is copied so handlers that add or remove listeners do not disturb the loop;
  // calls are only queued.
  for (Object* l : std::vector<Object*>(broadcaster->listeners)) {
    const Value fn = vm_->getMember(l, handler);
    if (fn.isObject()) pending_.push_back({{}, nullptr, fn, l});
  }
}

// ---- sounds ----

void Stage::startSound(uint16_t id, const SoundInfo& info) {
  if (!callbacks_.sound) return;
  if (info.stop) {
    callbacks_.sound->stopSound(id);
    soundEnds_.erase(id);
    return;
  }
  const auto* sound = movie_->find<SoundCharacter>(id);
  if (!sound) return;
  if (info.noMultiple) {
    auto it = soundEnds_.find(id);
    if (it != soundEnds_.end() && it->second > timeMs_) return;
  }
  const SoundDefinition& d = sound->definition;
  std::optional<PcmSound> pcm;
  if (IsPcmFormat(d.info.format)) {
    pcm = DecodePcmOrAdpcm(d.info, d.data, d.sampleCount);
  } else if (d.info.format == uint8_t(SoundFormat::Mp3) && d.data.size() > 2) {
    pcm = callbacks_.sound->decodeMp3(d.data.subspan(2));
    if (!pcm) unsupported("MP3 sound");
  } else {
    unsupported("sound format " + std::to_string(d.info.format));
  }
  if (!pcm) return;
  auto shaped = std::make_shared<const PcmSound>(ApplySoundInfo(*pcm, info));
  soundEnds_[id] = timeMs_ + shaped->seconds() * 1000 * info.loops;
  callbacks_.sound->startSound(id, shaped, info.loops);
}

void Stage::stopSounds() {
  soundEnds_.clear();
  if (callbacks_.sound) callbacks_.sound->stopAllSounds();
}

// The clip must have a timeline. Each block is decoded whole; MP3 blocks lose their first four
// bytes; the clip's address tells the output which stream the block belongs to.
void Stage::streamBlock(DisplayObject* clip, std::span<const uint8_t> data) {
  if (!callbacks_.sound || !clip->timeline->stream) return;
  const StreamHead& head = *clip->timeline->stream;
  std::optional<PcmSound> pcm;
  if (IsPcmFormat(head.info.format)) {
    pcm = DecodePcmOrAdpcm(head.info, data, 0);
  } else if (head.info.format == uint8_t(SoundFormat::Mp3) && data.size() > 4) {
    pcm = callbacks_.sound->decodeMp3(data.subspan(4));
    if (!pcm) unsupported("MP3 sound");
  } else {
    unsupported("sound format " + std::to_string(head.info.format));
  }
  if (pcm) callbacks_.sound->streamBlock(reinterpret_cast<uintptr_t>(clip), *pcm);
}

// ---- properties ----

Value Stage::clipProperty(DisplayObject* d, int index) {
  if (!live(d)) return {};
  const Matrix& m = d->matrix;
  auto scaleX = [&] { return d->scriptMoved ? d->xScale : std::hypot(m.a, m.b) * 100; };
  auto scaleY = [&] { return d->scriptMoved ? d->yScale : std::hypot(m.c, m.d) * 100; };
  switch (index) {
    case 0: return Value(m.tx / 20);
    case 1: return Value(m.ty / 20);
    case 2: return Value(scaleX());
    case 3: return Value(scaleY());
    case 4: return Value(double(d->frame + 1));
    case 5:
    case 12: return Value(double(d->timeline ? d->timeline->frameCount() : 1));
    case 6: return Value(d->colour.aMult * 100.0 / 256);
    case 7: return Value(d->visible);
    case 8:
    case 9: {
      const TwipsRect r = boundsOf(d, d->matrix);
      return Value(r.isEmpty() ? 0.0 : (index == 8 ? r.xMax - r.xMin : r.yMax - r.yMin) / 20.0);
    }
    case 10: return Value(d->scriptMoved ? d->rotation : Degrees(std::atan2(m.b, m.a)));
    case 11: {
      std::string path;
      for (DisplayObject* p = d; p && p->parent; p = p->parent) path = "/" + p->name + path;
      return Value::Text(path.empty() ? "/" : path);
    }
    case 13: return Value::Text(d->name);
    case 14: return Value::Text("");
    case 15: return Value::Text("");
    case 16: return Value(quality == Quality::Low ? 0 : quality == Quality::Medium ? 1 : 2);
    case 17: return Value(true);
    case 18: return Value(5);
    case 19: return Value::Text(quality == Quality::Low ? "LOW" : quality == Quality::Medium ? "MEDIUM" : quality == Quality::Best ? "BEST" : "HIGH");
    case 20:
    case 21: {
      const PointF p = d->worldMatrix().inverse().apply(mouse_);
      return Value((index == 20 ? p.x : p.y) / 20);
    }
    default: return {};
  }
}

// NaN is ignored except for visibility, name and the quality string. The first transform change
// takes scale and rotation from the matrix and marks the object script-moved, after which timeline
// moves no longer set its matrix. rebuild composes rotation and scales again, keeping the
// translation and dropping any skew.
void Stage::setClipProperty(DisplayObject* d, int index, const Value& v) {
  if (!live(d)) return;
  const double n = vm_->toNumber(v);
  auto rebuild = [d] {
    const double r = d->rotation * M_PI / 180;
    const Matrix old = d->matrix;
    d->matrix = {std::cos(r) * d->xScale / 100, std::sin(r) * d->xScale / 100, -std::sin(r) * d->yScale / 100,
                 std::cos(r) * d->yScale / 100, old.tx, old.ty};
  };
  auto takeTransform = [d] {
    if (d->scriptMoved) return;
    const Matrix& m = d->matrix;
    d->xScale = std::hypot(m.a, m.b) * 100;
    d->yScale = std::hypot(m.c, m.d) * 100;
    d->rotation = Degrees(std::atan2(m.b, m.a));
    d->scriptMoved = true;
  };
  if (std::isnan(n) && index != 7 && index != 13 && index != 19) return;
  switch (index) {
    case 0: takeTransform(); d->matrix.tx = n * 20; break;
    case 1: takeTransform(); d->matrix.ty = n * 20; break;
    case 2: takeTransform(); d->xScale = n; rebuild(); break;
    case 3: takeTransform(); d->yScale = n; rebuild(); break;
    case 6: d->colour.aMult = SaturateTo<int32_t>(n * 256 / 100); d->scriptMoved = true; break;
    case 7: d->visible = vm_->toBoolean(v); break;
    case 8:
    case 9: {
      takeTransform();
      const TwipsRect r = boundsOf(d, d->matrix);
      const double now = index == 8 ? r.xMax - r.xMin : r.yMax - r.yMin;
      if (now <= 0) break;
      double& scale = index == 8 ? d->xScale : d->yScale;
      // Scaling by the wanted-to-current ratio: asking 50 pixels of an object 2000 twips wide at
      // 100 % gives 50 %.
      scale = scale * n * 20 / now;
      rebuild();
      break;
    }
    case 10: takeTransform(); d->rotation = std::fmod(n, 360); rebuild(); break;
    case 13: d->name = vm_->toString(v); break;
    case 16: quality = n >= 1 ? Quality::High : Quality::Low; break;
    case 19: {
      const std::string q = AnsiUpper(vm_->toString(v));
      quality = q == "LOW" ? Quality::Low : q == "MEDIUM" ? Quality::Medium : q == "BEST" ? Quality::Best : Quality::High;
      break;
    }
    default: break;
  }
}

void Stage::getUrl(std::string_view url, std::string_view target) {
  // A target "_level" followed by anything is reported instead of passed on; a bare "_level"
  // reaches the host.
  if (target.starts_with("_level") && target.size() > 6) {
    unsupported("loading movies into levels");
    return;
  }
  if (callbacks_.getUrl) callbacks_.getUrl(url, target);
}

// The copy takes the character, matrix, colour and clip actions, not the timeline state, and goes
// into the same parent at `depth`, replacing what is there. Marked script-made, it is left alone
// by timeline removes and seeks.
DisplayObject* Stage::duplicateClip(DisplayObject* clip, std::string_view name, int32_t depth) {
  if (!live(clip) || !clip->parent || clip->kind != DisplayKind::Clip) return nullptr;
  PlaceCommand cmd;
  cmd.matrix = clip->matrix;
  cmd.colour = clip->colour;
  cmd.name = std::string(name);
  cmd.clipActions = clip->clipActions;
  DisplayObject* copy = instantiate(clip->parent, clip->characterId, depth, &cmd, -1);
  if (copy) copy->fromScript = true;
  if (!draining_) runPending();
  return copy;
}

// The linkage name is looked up in lowercase; an empty one makes an empty clip, an unknown one
// returns null.
DisplayObject* Stage::attachClip(DisplayObject* parent, std::string_view linkage, std::string_view name, int32_t depth) {
  if (!live(parent)) return nullptr;
  uint16_t id = 0;
  if (!linkage.empty()) {
    auto it = movie_->exports.find(AnsiLower(linkage));
    if (it == movie_->exports.end()) return nullptr;
    id = it->second;
  }
  PlaceCommand cmd;
  cmd.name = std::string(name);
  DisplayObject* made = instantiate(parent, id, depth, &cmd, -1);
  if (made) made->fromScript = true;
  if (!draining_) runPending();
  return made;
}

// Only script-made objects can be removed this way.
void Stage::removeClip(DisplayObject* clip) {
  if (live(clip) && clip->fromScript) remove(clip);
}

// The offset between the clip's origin and the mouse, in parent space, is kept unless
// `lockCenter`, which snaps the origin to the mouse.
void Stage::startDrag(DisplayObject* clip, bool lockCenter) {
  drag_ = clip;
  const PointF at = clip->parent ? clip->parent->worldMatrix().inverse().apply(mouse_) : mouse_;
  dragOffset_ = lockCenter ? PointF{} : PointF{clip->matrix.tx - at.x, clip->matrix.ty - at.y};
}

}  // namespace ksx::swf
