#pragma once
// The player's main window: it owns the loaded project's parts (the document, the
// variables, the script engine, page changes, timers, the project session, the
// window's placement and its side of input), wires them together through one
// context, and hands the window's messages, input, paints and timer ticks to them.
#include <cstdint>

#include "app/backdrop.h"
#include "app/list_box_host.h"
#include "app/flash_host.h"
#include "app/media_host.h"
#include "app/video_host.h"
#include "app/message_loop.h"
#include "app/page_change.h"
#include "app/page_effects.h"
#include "app/page_timers.h"
#include "app/page_transitions.h"
#include "app/panorama_host.h"
#include "app/player_app.h"
#include "app/player_context.h"
#include "app/player_song_list.h"
#include "services/printing/print_service.h"
#include "app/page_participant.h"
#include "app/player_services.h"
#include "app/project_session.h"
#include "app/script_bridge.h"
#include "app/window_interaction.h"
#include "app/window_placement.h"
#include "base/pixels.h"
#include "document/document.h"
#include "render/fonts/font_cache.h"
#include "script/expression_evaluator.h"
#include "script/script_engine.h"

namespace ksx {

class PlayerWindow final : public MessageSink {
 public:
  PlayerWindow(PlayerApp& app, PlayerServices& services, MessageLoop& loop);
  ~PlayerWindow() override;
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  // Window initialisation: size, styles, position, title, outline, first page.
  void InitWindow();

  PlayerContext& context() { return ctx_; }
  // Start-up, documents, arguments and closing.
  ProjectSession& session() { return session_; }
  Document& document() { return doc_; }
  VariableStore& variables() { return evaluator_.variables(); }
  ScriptEngine& engine() { return engine_; }
  // Random sources repeat from this seed (headless runs).
  void seedRandom(uint32_t seed) { evaluator_.seedRandom(seed); }
  const Surface32& clientArea() const { return client_; }
  // Where later parts (transitions, media, hosted windows) plug in.
  PageParticipants& participants() { return participants_; }
  MediaHost& media() { return media_; }
  PageTransitions& transitions() { return transitions_; }

  // MessageSink
  void onMessage(Message message) override;
  void onInput(const InputEvent& event) override;
  void onPaint(const Rect& clip) override;
  void onTimer(int32_t id) override;
  void onObjectTimer(const ObjectKey& key) override;

 private:
  MessageLoop& loop_;
  PlayerServices& s_;
  Document doc_;
  FontCache fonts_;
  ExpressionEvaluator evaluator_;
  PageParticipants participants_;
  // The parts below reach each other through it; it only borrows them.
  PlayerContext ctx_;
  ScriptBridge scripts_{ctx_};
  ScriptEngine engine_{scripts_, evaluator_};
  PageTimers timers_{ctx_};
  PageChange pageChange_{ctx_};
  ProjectSession session_{ctx_};
  WindowPlacement placement_{ctx_};
  WindowInteraction interaction_{ctx_};
  MediaHost media_{ctx_};
  VideoHost videos_{ctx_};
  FlashHost flash_{ctx_};
  Backdrop backdrop_{ctx_};
  ListBoxHost lists_{ctx_};
  PlayerSongList songs_{ctx_};
  PageEffects effects_{ctx_};
  PanoramaHost panoramas_{ctx_};
  PageTransitions transitions_{ctx_};
  PrintService printing_;
  Surface32 client_;
};

}  // namespace ksx
