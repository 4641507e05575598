/*
 * Dispatches the message loop's callbacks to the window's parts: posted messages by id, input
 * after participants and interaction have had their turn, paints into a page-sized surface that is
 * then presented, and timer ticks by id. The constructor makes the window the loop's sink and the
 * destructor clears it, so the loop stops calling a destroyed window. InitWindow runs once after
 * construction to place and show the window and enter the first page.
 */
#include "app/player_window.h"

#include <algorithm>

#include "app/links.h"
#include "app/player_commands.h"
#include "app/project_cursors.h"
#include "render/page_painter.h"

namespace ksx {
namespace {

// Only these kinds count as the user acting; exposure, resizing and close requests leave an idle
// page timer running.
bool IsUserInput(InputKind kind) {
  switch (kind) {
    case InputKind::MouseMove:
    case InputKind::MouseDown:
    case InputKind::MouseUp:
    case InputKind::MouseDoubleClick:
    case InputKind::KeyDown:
    case InputKind::Text:
      return true;
    default:
      return false;
  }
}

}  // namespace

PlayerWindow::PlayerWindow(PlayerApp& app, PlayerServices& services, MessageLoop& loop)
    : loop_(loop),
      s_(services),
      ctx_{loop,      app,          services,     fonts_,   doc_,        engine_,      evaluator_.variables(),
           scripts_,  pageChange_,  timers_,      session_, placement_, interaction_, participants_, media_,
           videos_,   lists_,       songs_,   printing_,  backdrop_, flash_},
      printing_(services.dialogs, fonts_, services.printing) {
  loop_.setSink(this);
  evaluator_.setOwner(&scripts_);
  // Handlers get the context, so each command reaches the window's parts through it.
  RegisterPlayerCommands(engine_.commands(), ctx_);
}

PlayerWindow::~PlayerWindow() { loop_.setSink(nullptr); }

void PlayerWindow::InitWindow() {
  placement_.applyDisplayMode();
  evaluator_.variables().setText("CBK_AppFileName", ctx_.app.exeFileName);
  LoadProjectCursors(interaction_.cursorTable(), doc_.pages.embeddedFiles, ctx_.app);
  placement_.setUpWindow();
  if (!session_.startPage().empty()) doc_.pages.GoToPageNamed(session_.startPage(), true, nullptr);
  placement_.applyProcessModes();
  placement_.show();
  pageChange_.pageStarted();
  timers_.fillClockObjects();
  scripts_.invalidateWindow();
  session_.PublishArguments();
  session_.acceptInstanceRequests();
  pageChange_.enterPage(10);
  // The clock timer ticks every 500 ms; its id matches none of the named ones, so onTimer passes
  // it to the page timers.
  loop_.setTimer(kTimerClock, 500);
}

void PlayerWindow::onMessage(Message m) {
  switch (m.id) {
    case PM_DEFERREDMOVE:
      placement_.applyDeferredMove();
      break;
    case PM_RUNSCRIPTTEXT:
      scripts_.runScriptText(m.text, m.wParam != 0);
      break;
    case PM_FLASHSCRIPT:
      flash_.runQueuedScript();
      break;
    case PM_OPENLINK:
      FollowLink(ctx_, ctx_.app.lastLink);
      break;
    case PM_DELETEOBJECT:
      session_.deleteObjectNow(m);
      break;
    case PM_VIDEOEVENT:
      videos_.onEvent(m);
      break;
    case MM_MCINOTIFY:
      media_.notified(m.text, int32_t(m.wParam));
      break;
    default:
      break;
  }
}

void PlayerWindow::onInput(const InputEvent& event) {
  // The user did something: an idle page timer does not fire.
  if (IsUserInput(event.kind)) timers_.cancelIfIdle();
  // Participants see input first, then the window's interaction; whichever takes it skips the
  // default handling below.
  if (participants_.takeInput(event) || interaction_.onInput(event)) return;
  switch (event.kind) {
    case InputKind::CloseRequest:
      session_.RequestClose();
      break;
    case InputKind::KeyDown:
      if (event.key == vk::kEscape) session_.RequestClose();
      break;
    case InputKind::Exposed:
    case InputKind::Resized:
      scripts_.invalidateWindow();
      break;
    default:
      break;
  }
}

void PlayerWindow::onPaint(const Rect& clip) {
  // A zero or negative page size is clamped to 1, so the surface is never empty: a page of 0 by
  // 600 paints into 1 by 600.
  const int32_t w = std::max(doc_.settings.pageWidth, 1), h = std::max(doc_.settings.pageHeight, 1);
  // The surface is reallocated and filled with 0xFFFFFFFF only when the page size changes;
  // otherwise earlier pixels stay and only the clip is repainted.
  if (client_.width != w || client_.height != h) {
    client_.width = w;
    client_.height = h;
    client_.pixels.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
  }
  const Rect client{0, 0, w, h};
  const Rect area = clip.intersect(client);
  // A clip wholly outside the page paints and presents nothing.
  if (area.isEmpty()) return;
  Canvas canvas(client_);
  canvas.setClip(Region(area));
  DrawContext context{canvas, fonts_, [this](std::string_view what) { scripts_.unsupported(what); },
                      [this] { return evaluator_.drawRandom(); }};
  PaintPage(doc_, context, client);
  // Participants paint over the page inside the same clip, before the area is presented.
  participants_.each([&](PageParticipant& part) { part.paintOver(canvas); });
  s_.display.present(client_, area);
}

void PlayerWindow::onTimer(int32_t id) {
  // Named timers go to their parts; any other id is a page timer.
  if (id == kTimerBubble) return interaction_.onBubbleTimer();
  if (id == kTimerTransition) return transitions_.onTimer();
  if (id == kTimerMedia) return media_.onTimer();
  if (id == kTimerVideoFrames) return videos_.onFrameTimer();
  if (id == kTimerPanorama) return panoramas_.onTimer();
  if (id == kTimerFlash) return flash_.onTimer();
  timers_.onTimer(id);
}

void PlayerWindow::onObjectTimer(const ObjectKey& key) { loop_.killObjectTimer(key); }

}  // namespace ksx
