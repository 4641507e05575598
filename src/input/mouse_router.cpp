/*
 * Turns the window's mouse and key messages into object looks, target visibility, click actions,
 * drags and script runs. A press walks the pages under the pointer until `pressPage` finds an
 * object, and `captured_` remembers that object. A release clicks only if the same object is
 * topmost where the button goes up. A move first serves an image or window drag, and otherwise
 * updates hover looks and hover targets page by page. Each page's pointer state lives in
 * `states_`, and `stateOf` creates it on first use. Any script or launch may reset pages, so
 * handlers save `epoch_` beforehand and stop if it changed.
 */
#include "input/mouse_router.h"

#include <algorithm>
#include <string>

#include "base/ansi.h"
#include "base/numbers.h"
#include "document/object_fields/edit_box_fields.h"
#include "document/object_fields/image_fields.h"
#include "document/object_fields/interaction_fields.h"
#include "document/object_fields/matrix_fields.h"
#include "document/object_fields/picture_look_fields.h"
#include "input/fades.h"
#include "input/hit_test.h"
#include "render/draw_context.h"
#include "render/image_transform.h"
#include "render/invalidation.h"
#include "render/object_pictures.h"
#include "render/paragraph.h"

namespace ksx {
namespace {

// Objects whose names begin with this are treated as pop-up menus, which hideMenus closes when a
// press lands outside them.
constexpr std::string_view kMenuPrefix = "CBK_Menu";
// The name used both for the numeric variable and for the object that displays a launch's result.
constexpr std::string_view kReturnValue = "CBK_ReturnVal";

// Taking the minimum of each pair of edges gives the true corner even when a rect is stored with
// right < left or bottom < top.
Point TopLeft(const PageObject& o) {
  const Rect r = VisualRect(o);
  return {std::min(r.left, r.right), std::min(r.top, r.bottom)};
}

// Computed in 64 bits and then saturated, so extreme coordinates clamp instead of wrapping.
Point Minus(Point a, Point b) {
  return {SaturateTo<int32_t>(int64_t(a.x) - b.x), SaturateTo<int32_t>(int64_t(a.y) - b.y)};
}

Point Plus(Point a, Point b) {
  return {SaturateTo<int32_t>(int64_t(a.x) + b.x), SaturateTo<int32_t>(int64_t(a.y) + b.y)};
}

// Leading white space removed, as the start page of a document is read.
std::string_view TrimmedFront(std::string_view s) {
  const std::string_view t = Trim(s);
  // Keeps the part of s from where Trim's result begins, so any trailing characters stay. An
  // all-blank input gives an empty view.
  return t.empty() ? t : s.substr(size_t(t.data() - s.data()));
}

// "NEW_WINDOW", alone or before a comma, in any letter case.
bool AsksForNewWindow(std::string_view parameters) {
  constexpr std::string_view kWord = "NEW_WINDOW";
  const std::string_view p = Trim(parameters);
  // "new_window, Page3" matches. "NEW_WINDOWS" does not, because the character after the word must
  // be a comma or the end.
  return p.size() >= kWord.size() && AnsiEqualsIgnoreCase(p.substr(0, kWord.size()), kWord) &&
         (p.size() == kWord.size() || p[kWord.size()] == ',');
}

// The page a document opened by a click starts at: the text after the first comma,
// the whole text without one.
std::string_view StartPageOf(std::string_view parameters) {
  const size_t comma = parameters.find(',');
  // "doc.ksx,  Intro" gives "Intro"; text without a comma is returned with only its front trimmed.
  return TrimmedFront(comma == std::string_view::npos ? parameters : parameters.substr(comma + 1));
}

// A cell of the grid: counted from 1, or −1 off the grid.
double Cell(int64_t offset, int32_t cellSize, int32_t count) {
  if (cellSize <= 0 || offset < 0) return -1;
  // Cells are counted from 1. For example, an offset of 45 in cells of 20 gives 45/20 + 1 = 3,
  // which becomes −1 if the grid has only 2 columns.
  const int64_t cell = offset / cellSize + 1;
  return cell <= count ? double(cell) : -1;
}

}  // namespace

bool MayDragWindow(const WindowDragFacts& facts) {
  return !facts.hasCaption && facts.dragByBackground && !facts.fullScreenVideo;
}

PageInteraction& MouseRouter::stateOf(const Page& page) {
  // Pages are matched by address. A page seen for the first time gets a default state.
  for (Entry& e : states_)
    if (e.page == &page) return e.state;
  return states_.emplace_back(Entry{&page, {}}).state;
}

const PageInteraction* MouseRouter::interaction(const Page& page) const {
  // Unlike stateOf, this lookup never creates an entry, so it is null for a page the pointer has
  // not touched.
  for (const Entry& e : states_)
    if (e.page == &page) return &e.state;
  return nullptr;
}

ObjectRef MouseRouter::findTarget(Page& page, const std::string& name) {
  if (name.empty()) return {};
  CPageManager& pages = host_.pages();
  // A name containing "::" is looked up across the whole document and may resolve to another page.
  // A plain name is searched only on the page at hand.
  if (name.find("::") != std::string::npos) {
    PageObject* o = pages.FindObject(name);
    return o ? ObjectRef{pages.PageOf(o), o} : ObjectRef{};
  }
  PageObject* o = page.find(name, true);
  return o ? ObjectRef{&page, o} : ObjectRef{};
}

void MouseRouter::show(const ObjectRef& target, bool shown) {
  // A reference without a page cannot be hidden through the host, so it is left alone.
  if (target && target.page) host_.setHidden(*target.page, *target.object, !shown);
}

void MouseRouter::repaint(const PageObject& object) { host_.invalidate(MouseLookArea(object), false); }

// ---- Press ----

void MouseRouter::leftDown(Point p) {
  host_.hideBubble();
  captured_ = nullptr;
  capturedPage_ = nullptr;
  pressPoint_ = p;
  Hit hit;
  bool paragraphDragStarted = false;
  // pressPage may start videos or scripts that reset pages. A changed epoch means the objects
  // found here may be gone.
  const uint64_t epoch = epoch_;
  // Every page asked before the hit still runs pressPage, so its menus close and its edit box
  // loses focus.
  for (Page* page : PagesUnderPointer(host_.pages())) {
    if (PageObject* o = pressPage(*page, p, paragraphDragStarted)) {
      hit = {page, o};
      break;
    }
  }
  // A video started by a press target may run scripts that change the pages.
  if (epoch != epoch_) return;
  // Set even when nothing was hit. pressActive_ tells leftUp that this window saw the press.
  captured_ = hit.object;
  capturedPage_ = hit.page;
  pressActive_ = true;

  if (hit.object && CanDragView(*hit.object)) {
    imageDrag_ = true;
    const ImageFields image{*hit.object};
    // The view's origin at the press, which move offsets by the pointer's displacement.
    imageOriginAtPress_ = {image.originX(), image.originY()};
    host_.captureMouse(true);
  }
  // A window drag returns before the keyboard focus is taken and before any script runs.
  if (!hit.object && MayDragWindow(host_.windowDragFacts())) {
    windowDrag_ = true;
    cursorAtPress_ = host_.cursorOnScreen();
    windowAtPress_ = host_.windowPosition();
    host_.captureMouse(true);
    return;
  }
  host_.focusKeyboardWindow();
  if (!hit.object) return;

  PageObject& o = *hit.object;
  if (paragraphDragStarted) {
    dragCursor_ = true;
    host_.setCursor(host_.cursors().dragCursor());
  }
  // Capturing the mouse makes the release arrive even when it happens outside the window.
  if (KindHas(o.kind, kCapturesMouse)) {
    buttonCapture_ = true;
    host_.captureMouse(true);
  }
  // The matrix variables are set before the press script runs, so the script can read them.
  // Presses run scripts with 1, and clicks in finishClick run them with 2.
  if (o.kind == ObjectKind::Matrix) setMatrixVariables(o, p);
  if (o.kind == ObjectKind::PlugIn) plugInMouse(o, PlugInMouse::Down, p, 1);
  host_.runScript(*hit.page, o, 1);
}

PageObject* MouseRouter::pressPage(Page& page, Point p, bool& paragraphDragStarted) {
  PageInteraction& st = stateOf(page);
  PageObject* o = TopmostObject(host_.pages(), page, p);
  hideMenus(page, p, o);
  // The stored focus is cleared before EditBoxLoseFocus, so anything that handler sets off no
  // longer sees the old box as focused.
  if (st.focusedEditBox && st.focusedEditBox != o) {
    PageObject* box = st.focusedEditBox;
    st.focusedEditBox = nullptr;
    EditBoxLoseFocus(*box, host_);
  }
  if (!o) {
    st.mouseDown = false;
    return nullptr;
  }
  // A paragraph press starts a drag on the thumb or the text, or a repeat timer on an arrow. It
  // sets no mouseState and fires no targets.
  if (o->kind == ObjectKind::Paragraph) {
    st.pressedParagraph = o;
    const ParagraphPress press = PressParagraph(*o, p);
    st.paragraphDrag = press == ParagraphPress::Thumb || press == ParagraphPress::Text;
    st.paragraphDragStart = p;
    paragraphDragStarted = st.paragraphDrag;
    if (press == ParagraphPress::Arrow) host_.startParagraphRepeat();
    repaint(*o);
    return o;
  }
  if (o->kind == ObjectKind::EditBox) {
    EditBoxPress(*o, p, false, host_);
    st.focusedEditBox = o;
    return o;
  }
  // mouseState 2 is the pressed look. enterHover uses 1 for plain hover, and hoverPage and
  // resetPage use 0.
  o->run.mouseState = 2;
  st.mouseDown = true;
  st.pressed = o;
  st.pressOffset = Minus(p, TopLeft(*o));
  if (KindHas(o->kind, kPressLook)) repaint(*o);
  const uint64_t epoch = epoch_;
  pressTargets(page, st, *o);
  // The second target is skipped if the first one's effects reset the pages.
  if (epoch == epoch_) secondPressTarget(page, st, *o);
  return o;
}

// Open pop-up menus close at a press outside them, except the one the pressed item
// opens.
void MouseRouter::hideMenus(Page& page, Point p, const PageObject* hit) {
  // The menu kept open is the one named by the pressed object's press target, resolved on this
  // page.
  const PageObject* keep = hit ? findTarget(page, hit->pressTarget).object : nullptr;
  for (const auto& held : page.objects) {
    PageObject& m = *held;
    if (m.hidden || &m == keep || !std::string_view(m.name).starts_with(kMenuPrefix)) continue;
    // inflate(1) counts a press on the one-pixel ring around a menu as inside it.
    if (VisualRect(m).inflate(1).contains(p)) continue;
    host_.setHidden(page, m, true);
    repaint(m);
  }
}

void MouseRouter::pressTargets(Page& page, PageInteraction& st, PageObject& o) {
  const ObjectRef e = findTarget(page, o.pressTarget);
  if (!e) return;
  const int32_t action = o.pressAction;
  // Actions 1–7 are passed to a video target as a VideoPress and do nothing for other kinds.
  // Actions above 10 are ignored.
  if (action >= 1 && action <= 7) {
    if (e.object->kind == ObjectKind::Video) host_.videoPress(*e.object, VideoPress(action));
    return;
  }
  if (action != 0 && (action < 8 || action > 10)) return;
  // Before the target changes, whatever the hover showed is hidden. releasePage shows it again
  // after a release on the pressed object.
  if (st.shownByHover) {
    show(st.shownByHover, false);
    repaint(*st.shownByHover.object);
  }
  switch (action) {
    case 0:
      show(e, true);
      st.hideOnRelease = e;
      break;
    case 8: show(e, true); break;
    case 9:
      // With no second target, action 9 hides the target at release. With a second target, it
      // hides the target now.
      if (o.pressTarget2.empty()) st.hideOnRelease = e;
      else show(e, false);
      break;
    // Toggles the target: a hidden target is shown, and a visible one is hidden.
    case 10: show(e, e.object->hidden != 0); break;
  }
  repaint(*e.object);
}

void MouseRouter::secondPressTarget(Page& page, PageInteraction& st, PageObject& o) {
  const ObjectRef f = findTarget(page, o.pressTarget2);
  if (!f) return;
  const int32_t action = o.pressAction2;
  switch (action) {
    case 10: show(f, f.object->hidden != 0); break;
    // Unlike the first target, action 9 here only schedules a hide at release and does not hide
    // the target now.
    case 9: st.hideOnRelease2 = f; break;
    case 0:
      show(f, true);
      st.hideOnRelease2 = f;
      break;
    case 8: show(f, true); break;
    default:
      if (action >= 1 && action <= 7 && f.object->kind == ObjectKind::Video) {
        // Action 1 on a video also gives the keyboard window the focus.
        if (action == 1) host_.focusKeyboardWindow();
        host_.videoPress(*f.object, VideoPress(action));
      }
      return;
  }
  repaint(*f.object);
}

// ---- Move ----

void MouseRouter::move(Point p, uint32_t buttons) {
  if (imageDrag_) {
    if (captured_) {
      // The new origin is the press origin plus the pointer's displacement. For example, origin
      // (10,0), press (100,100) and pointer (90,120) give (0,20).
      const Point to = Plus(imageOriginAtPress_, Minus(p, pressPoint_));
      ScrollImageView(*captured_, to.x, to.y);
      host_.invalidateWindow();
    }
    return;
  }
  if (windowDrag_) {
    // The screen cursor is used instead of p, because client coordinates move together with the
    // window.
    host_.moveWindow(Plus(windowAtPress_, Minus(host_.cursorOnScreen(), cursorAtPress_)));
    return;
  }
  host_.trackBubble(p);
  const Hit hit = hoverPages(p, buttons);
  if (!hit.object) {
    host_.hideBubble();
    return;
  }
  PageObject& o = *hit.object;
  if (o.hasComment) host_.showBubble(o.comment, p);
  const int32_t cursorNumber = InteractionFields{o}.cursor();
  // The object's cursor applies only within 1..kCursorCount and only for kinds that have their own
  // cursor. Otherwise the current cursor stays.
  if (cursorNumber >= 1 && cursorNumber <= kCursorCount && KindHas(o.kind, kOwnCursor)) {
    cursorNumber_ = cursorNumber;
    if (const CursorImage* cursor = host_.cursors().entry(cursorNumber)) host_.setCursor(*cursor);
  }
  // Plug-in moves need mouse level 2, while presses and releases need only level 1.
  if (o.kind == ObjectKind::PlugIn) plugInMouse(o, PlugInMouse::Move, p, 2);
}

MouseRouter::Hit MouseRouter::hoverPages(Point p, uint32_t buttons) {
  const uint64_t epoch = epoch_;
  for (Page* page : PagesUnderPointer(host_.pages())) {
    PageObject* o = hoverPage(*page, p, buttons);
    // An empty hit is returned so move does not touch an object that may no longer exist.
    if (epoch != epoch_) return {};  // a hover script changed what the pages hold
    if (o) return {page, o};
  }
  return {};
}

PageObject* MouseRouter::hoverPage(Page& page, Point p, uint32_t buttons) {
  PageInteraction& st = stateOf(page);
  PageObject* o = TopmostObject(host_.pages(), page, p);
  if (o && o->kind == ObjectKind::EditBox) {
    // Over an edit box, the move only extends its selection while the left button is held. Hover
    // bookkeeping is skipped.
    EditBoxDrag(*o, p, (buttons & kLeftButtonHeld) != 0, host_);
    return o;
  }
  if (st.paragraphDrag && st.pressedParagraph) {
    if (DragParagraph(*st.pressedParagraph, p.y)) repaint(*st.pressedParagraph);
    // During a paragraph drag, the page behaves as if nothing were under the pointer: the old
    // hover is left, nothing new is entered, and lower pages get asked.
    o = nullptr;
  }
  if (o == st.hover) return o;
  PageObject* previous = st.hover;
  if (previous) {
    previous->run.mouseState = 0;
    repaint(*previous);
  }
  st.hover = nullptr;
  // The previous hover target is settled before enterHover, so the new object's target is not
  // undone right after it is shown.
  leaveHoverTarget(st, previous);
  if (o) enterHover(page, st, *o);
  return o;
}

// What the hover showed goes as the object left says: hidden (action 0, or when no
// object is left), faded out (1), or kept (any other).
void MouseRouter::leaveHoverTarget(PageInteraction& st, const PageObject* previous) {
  const ObjectRef shown = st.shownByHover;
  st.shownByHover = {};
  if (!shown || !shown.page) return;
  const int32_t action = previous ? previous->hoverAction : 0;
  if (action == 0) {
    show(shown, false);
  } else if (action == 1) {
    // A blended picture fades from 1.0, and any other picture from 0.0. The timer starts only when
    // StartFade reports a fade.
    const double start = PictureLookFields{*shown.object}.blended() ? 1.0 : 0.0;
    if (StartFade(*shown.page, *shown.object, start))
      host_.startFadeTimer(FadeTimerId(host_.pages(), *shown.page));
  } else {
    // The target stays shown and is no longer tracked, so a later hover will not hide it.
    return;
  }
  repaint(*shown.object);
}

void MouseRouter::enterHover(Page& page, PageInteraction& st, PageObject& o) {
  // While the button is down, the object entered takes the pressed look.
  o.run.mouseState = st.mouseDown ? 2 : 1;
  st.hover = &o;
  repaint(o);
  if (st.hideOnRelease) return;  // a press holds its target shown
  const ObjectRef h = findTarget(page, o.hoverTarget);
  if (!h) return;
  switch (o.hoverAction) {
    // Actions 0–2 show the target and action 3 hides it. In each case it is recorded so
    // leaveHoverTarget can undo the change.
    case 0:
    case 1:
    case 2:
    case 3:
      show(h, o.hoverAction != 3);
      st.shownByHover = h;
      repaint(*h.object);
      break;
    case 4:
      // Action 4 runs the target's script instead of changing its visibility.
      if (h.page) host_.runScript(*h.page, *h.object, 2);
      break;
  }
}

// ---- Release ----

void MouseRouter::leftUp(Point p) {
  if (imageDrag_) {
    imageDrag_ = false;
    host_.captureMouse(false);
  }
  if (windowDrag_) {
    windowDrag_ = false;
    host_.captureMouse(false);
    return;
  }
  if (buttonCapture_) {
    buttonCapture_ = false;
    host_.captureMouse(false);
  }
  dragCursor_ = false;
  // The captured object outlives the release (the edit box's hot keys go to it), but
  // only a release that ends a press of this window can click it.
  PageObject* captured = pressActive_ ? captured_ : nullptr;
  pressActive_ = false;
  Hit hit;
  // Each page is asked until one's topmost object is the captured one. Every page asked still has
  // its press state cleared by releasePage.
  for (Page* page : PagesUnderPointer(host_.pages())) {
    PageObject* o = releasePage(*page, p);
    if (o && o == captured) {
      hit = {page, o};
      break;
    }
  }
  if (!hit.object) return;  // released elsewhere than pressed: no click
  // The idle timer is cancelled before the click action runs.
  host_.cancelIdleTimer();
  clickAction(*hit.page, *hit.object, p);
}

PageObject* MouseRouter::releasePage(Page& page, Point p) {
  PageInteraction& st = stateOf(page);
  PageObject* o = TopmostObject(host_.pages(), page, p);
  if (st.pressedParagraph) {
    ReleaseParagraph(*st.pressedParagraph);
    repaint(*st.pressedParagraph);
    st.pressedParagraph = nullptr;
  }
  st.paragraphDrag = false;
  if (st.focusedEditBox) EditBoxRelease(*st.focusedEditBox);
  st.mouseDown = false;
  if (const ObjectRef held = st.hideOnRelease) {
    st.hideOnRelease = {};
    show(held, false);
    repaint(*held.object);
    // Released on the pressed object: the hover target that the press hid comes back.
    if (o && o == st.pressed && st.shownByHover) {
      show(st.shownByHover, true);
      repaint(*st.shownByHover.object);
    }
  }
  if (const ObjectRef held = st.hideOnRelease2) {
    st.hideOnRelease2 = {};
    show(held, false);
    repaint(*held.object);
  }
  PageObject* pressed = st.pressed;
  st.pressed = nullptr;
  // A button released away from itself without a move in between would keep its
  // pressed look.
  if (pressed && pressed != o && pressed->run.mouseState == 2) {
    // The object goes back to the hover look if the pointer still rests on it, and to normal
    // otherwise.
    pressed->run.mouseState = pressed == st.hover ? 1 : 0;
    repaint(*pressed);
  }
  if (o) {
    // The object under the pointer takes the hover look whether or not it was the one pressed.
    o->run.mouseState = 1;
    if (KindHas(o->kind, kPressLook)) repaint(*o);
  }
  return o;
}

void MouseRouter::clickAction(Page& page, PageObject& o, Point p) {
  const uint64_t epoch = epoch_;
  // Only actions 0–4 end in finishClick and the object's script. Actions 5–12 open documents,
  // exit, change the page or minimise without running it.
  switch (o.action) {
    case 0: finishClick(page, o, p); break;
    case 1:
    case 2:
    case 3:
    case 4: {
      const uint32_t result = host_.launch(o.action, o.actionTarget, o.actionParameters);
      // The launch may run scripts, and a reset means the object must not be touched. The second
      // check covers showReturnValue doing the same.
      if (epoch != epoch_) return;
      showReturnValue(result);
      if (epoch == epoch_) finishClick(page, o, p);
      break;
    }
    case 5:
      if (AsksForNewWindow(o.actionParameters)) {
        // With NEW_WINDOW, the document is launched like actions 1–4 with the trimmed parameters,
        // and its result is shown. Otherwise it opens in this window at the start page.
        showReturnValue(host_.launch(5, o.actionTarget, Trim(o.actionParameters)));
      } else {
        host_.openDocument(o.actionTarget, StartPageOf(o.actionParameters));
      }
      break;
    case 6: host_.exitPlayer(); break;
    case 7: host_.changePage(PageStep::First, p, 0); break;
    case 8: host_.changePage(PageStep::Last, p, 0); break;
    case 9: host_.changePage(PageStep::Next, p, 0); break;
    case 10: host_.changePage(PageStep::Previous, p, 0); break;
    case 11: host_.changePageNamed(o.actionTarget, p, 0); break;
    case 12: host_.minimiseWindow(); break;
    default: break;
  }
}

void MouseRouter::finishClick(Page& page, PageObject& o, Point p) {
  if (o.kind == ObjectKind::Matrix) setMatrixVariables(o, p);
  if (o.kind == ObjectKind::PlugIn) plugInMouse(o, PlugInMouse::Up, p, 1);
  host_.runScript(page, o, 2);
}

void MouseRouter::showReturnValue(uint32_t value) {
  // The same value is stored as a number and shown as text in the object that has the same name.
  host_.setNumber(kReturnValue, double(value));
  host_.showInObjectNamed(kReturnValue, std::to_string(value));
}

void MouseRouter::setMatrixVariables(const PageObject& matrix, Point p) {
  const MatrixFields grid{matrix};
  // The cell size comes from the first cell picture, so a matrix without a shown picture reports
  // −1 for both MXCOL and MXROW.
  const PixelBuffer* cell = ShownPicture(grid.cellPicture(1).picture);
  const Point at = Minus(p, TopLeft(matrix));
  host_.setNumber("MXCOL", cell ? Cell(at.x, cell->width, grid.columns()) : -1);
  host_.setNumber("MXROW", cell ? Cell(at.y, cell->height, grid.rows()) : -1);
}

void MouseRouter::plugInMouse(PageObject& o, PlugInMouse event, Point p, int32_t level) {
  // The plug-in receives the point relative to its own top-left, and only if its mouse level
  // reaches the level asked for.
  if (host_.plugInMouseLevel(o) < level) return;
  host_.plugInMouse(o, event, Minus(p, TopLeft(o)));
  repaint(o);
}

// ---- Other messages ----

void MouseRouter::doubleClick(Point p) {
  const PointerHit hit = ObjectUnderPointer(host_.pages(), p);
  // Anything other than an edit box treats the double click as another press.
  if (!hit.object || hit.object->kind != ObjectKind::EditBox) {
    leftDown(p);
    return;
  }
  PageInteraction& st = stateOf(*hit.page);
  // A double click on an edit box selects all its text and takes keyboard focus, with no press
  // targets and no scripts.
  if (st.focusedEditBox && st.focusedEditBox != hit.object) EditBoxLoseFocus(*st.focusedEditBox, host_);
  st.focusedEditBox = hit.object;
  EditBoxSelectAll(*hit.object, host_);
  host_.focusKeyboardWindow();
}

void MouseRouter::rightDown(Point p) {
  // Right-button messages only reach the current page, never the master layers.
  Page* page = host_.pages().currentPage;
  if (!page) return;
  PageObject* o = TopmostObject(host_.pages(), *page, p);
  if (!o) return;
  if (o->kind == ObjectKind::PlugIn) {
    plugInMouse(*o, PlugInMouse::RightDown, p, 1);
    return;
  }
  // The edit box becomes the captured object, so the commands from its context menu reach it.
  if (o->kind != ObjectKind::EditBox || !EditBoxFields{*o}.clipboard()) return;  // no clipboard, no menu
  captured_ = o;
  capturedPage_ = page;
  PageInteraction& st = stateOf(*page);
  if (st.focusedEditBox && st.focusedEditBox != o) EditBoxLoseFocus(*st.focusedEditBox, host_);
  EditBoxPress(*o, p, true, host_);
  st.focusedEditBox = o;
  repaint(*o);
  host_.editBoxContextMenu(*o, p);
}

void MouseRouter::rightUp(Point p) {
  Page* page = host_.pages().currentPage;
  if (!page) return;
  PageObject* o = TopmostObject(host_.pages(), *page, p);
  if (o && o->kind == ObjectKind::PlugIn) plugInMouse(*o, PlugInMouse::RightUp, p, 1);
}

bool MouseRouter::setCursorRequest() {
  const CursorTable& cursors = host_.cursors();
  // A paragraph drag keeps the drag cursor. Otherwise the page's cursor entry is used, and false
  // leaves the choice to the window.
  if (dragCursor_) {
    host_.setCursor(cursors.dragCursor());
    return true;
  }
  const Page* page = host_.pages().currentPage;
  if (!page) return false;
  const CursorImage* cursor = cursors.entry(page->cursor);
  if (!cursor) return false;
  host_.setCursor(*cursor);
  return true;
}

bool MouseRouter::key(int32_t virtualKey, KeyModifiers modifiers, const HeldArrows& held) {
  CPageManager& pages = host_.pages();
  PageObject* script = RouteKey(pages, {virtualKey, modifiers, held});
  if (!script) return false;
  // current is non-null here, because FindKeyScript finds nothing without a current page. A script
  // not on the current page came from the master layer, which runScript needs as its owner.
  Page* current = pages.currentPage;
  const bool onCurrent = std::any_of(current->objects.begin(), current->objects.end(),
                                     [script](const auto& held) { return held.get() == script; });
  host_.runScript(onCurrent ? *current : *pages.masterLayer, *script, 2);
  return true;
}

// ---- Lifetime ----

void MouseRouter::resetPage(Page& page) {
  for (Entry& e : states_) {
    if (e.page != &page) continue;
    PageInteraction& st = e.state;
    // Looks are reset before the state is cleared, because afterwards the router no longer knows
    // which objects it changed.
    for (PageObject* o : {st.hover, st.pressed}) {
      if (o) o->run.mouseState = 0;
    }
    if (st.pressedParagraph) ReleaseParagraph(*st.pressedParagraph);
    st = {};
  }
  // Fades are cancelled for every object on the page, not only for the ones the router tracked.
  for (const auto& held : page.objects) CancelFade(page, *held);
  // A capture on this page is dropped, and so is its mouse capture if an image was being dragged.
  if (capturedPage_ == &page) {
    captured_ = nullptr;
    capturedPage_ = nullptr;
    if (imageDrag_) {
      imageDrag_ = false;
      host_.captureMouse(false);
    }
  }
  // Raising the epoch tells every handler still running that the objects it holds may be stale.
  ++epoch_;
}

void MouseRouter::resetAll() {
  // The objects are not touched, only the router's references to them.
  states_.clear();
  captured_ = nullptr;
  capturedPage_ = nullptr;
  imageDrag_ = false;
  dragCursor_ = false;
  cursorNumber_ = 0;
  ++epoch_;
}

void MouseRouter::forgetObject(PageObject* object) {
  if (!object) return;
  // The object is cleared from every page's state, because hover and release targets may name
  // objects on other pages.
  for (Entry& e : states_) e.state.forget(object);
  if (captured_ == object) {
    captured_ = nullptr;
    capturedPage_ = nullptr;
    if (imageDrag_) {
      imageDrag_ = false;
      host_.captureMouse(false);
    }
  }
  // A running fade is cancelled on the page that owns the object, which may not be the current
  // page.
  if (object->run.fade.running) {
    if (Page* page = host_.pages().PageOf(object)) CancelFade(*page, *object);
  }
  ++epoch_;
}

// Creates the page's state if the pointer has not touched the page yet.
void MouseRouter::setFocusedEditBox(Page& page, PageObject* box) { stateOf(page).focusedEditBox = box; }

}  // namespace ksx
