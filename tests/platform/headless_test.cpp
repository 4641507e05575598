#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/null_audio_out.h"
#include "platform/headless/recording_launcher.h"
#include "platform/headless/trace_writer.h"

namespace ksx {
namespace {

// Keeps trace lines in memory, formatted as the trace file has them.
class LinesSink final : public TraceSink {
 public:
  // Every event becomes one formatted line stamped with time 0, so expected strings need no clock.
  void recordFields(std::string_view event, std::span<const TraceField> fields) override {
    lines.push_back(FormatTraceLine(0, event, fields));
  }
  std::vector<std::string> lines;
};

// Pixel count is computed in size_t, so w * h cannot overflow int.
Surface32 Filled(int32_t w, int32_t h, uint32_t colour) {
  Surface32 s;
  s.width = w;
  s.height = h;
  s.pixels.assign(size_t(w) * size_t(h), colour);
  return s;
}

TEST(HeadlessDisplay, WindowGeometryFollowsStyleAndSize) {
  struct Case {
    WindowStyle style;
    FrameExtents frame;
  };
  // A caption with a sizing border gets the sizing frame, a caption alone the dialog frame, and no
  // caption gives no frame even when the sizing flags are set.
  const Case cases[] = {
      {{true, true, true, true}, HeadlessDisplay::kSizingFrame},
      {{true, false, false, false}, HeadlessDisplay::kDialogFrame},
      {{false, true, true, true}, {}},  // no caption: no sizing border either
      {{false, false, false, false}, {}},
  };
  for (const Case& c : cases) {
    HeadlessDisplay display;
    display.setStyle(c.style);
    EXPECT_EQ(display.frameExtents(c.style), c.frame);
    FrameExtents frame = display.frameExtents(c.style);
    display.setClientSize({640, 480});
    // The position centres the whole window: a frame width fw gives left = (1024 - 640 - fw) / 2.
    // Integer halving can lose a pixel, hence the tolerance of 1 below.
    display.setPosition({(1024 - 640 - frame.width()) / 2, (768 - 480 - frame.height()) / 2});
    Rect window = display.windowRect();
    EXPECT_EQ(window.width(), 640 + frame.width());
    EXPECT_EQ(window.height(), 480 + frame.height());
    EXPECT_EQ(display.clientSize(), (WindowSize{640, 480}));
    // The client area ends up centred on the 1024×768 screen, frame included.
    EXPECT_LE(std::abs((window.left + window.right) - 1024), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) - 768), 1);
  }
}

TEST(HeadlessDisplay, RecordsWhatThePlayerAskedFor) {
  // The screen size given here is what screenSize reports; the default display uses 1024×768, as
  // the maximise test shows.
  HeadlessDisplay display({800, 600});
  EXPECT_EQ(display.screenSize(), (WindowSize{800, 600}));
  EXPECT_FALSE(display.isVisible());
  // The title is kept as the bytes given, here Windows-1252 0xE9, with no conversion.
  display.setTitle("Caf\xE9");
  display.setZOrder(ZOrder::Topmost);
  Region outline = Region::FromRects(std::vector<Rect>{{0, 0, 10, 10}, {20, 0, 30, 10}});
  display.setOutline(outline);
  display.show();
  display.activate();
  EXPECT_EQ(display.title(), "Caf\xE9");
  EXPECT_EQ(display.zOrder(), ZOrder::Topmost);
  EXPECT_EQ(display.outline(), outline);
  EXPECT_EQ(display.showState(), ShowState::Normal);
  EXPECT_EQ(display.activations(), 1);
  display.setOutline(std::nullopt);
  EXPECT_FALSE(display.outline());

  // Full-screen mode changes the reported screen size until restoreMode brings back the size given
  // at construction; a zero dimension is refused.
  EXPECT_TRUE(display.setFullScreenMode({640, 480}));
  EXPECT_EQ(display.screenSize(), (WindowSize{640, 480}));
  display.grabKeyboard(true);
  display.inhibitScreenSaver(true);
  EXPECT_TRUE(display.keyboardGrabbed() && display.screenSaverInhibited());
  display.restoreMode();
  EXPECT_EQ(display.screenSize(), (WindowSize{800, 600}));
  EXPECT_FALSE(display.setFullScreenMode({0, 480}));
}

TEST(HeadlessDisplay, MaximiseFillsTheScreenAndRestoreGoesBack) {
  HeadlessDisplay display;
  display.setStyle({});
  display.setClientSize({400, 300});
  display.setPosition({50, 60});
  display.show();
  // Drains the events queued by the calls above, so the next poll sees only the one maximize
  // posts.
  while (display.pollEvent()) {
  }
  display.maximize();
  EXPECT_EQ(display.showState(), ShowState::Maximized);
  EXPECT_EQ(display.windowRect(), (Rect{0, 0, 1024, 768}));
  std::optional<InputEvent> resized = display.pollEvent();
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->kind, InputKind::Resized);
  // The Resized event's x is the new client width: 1024 less the sizing frame's width.
  EXPECT_EQ(resized->x, 1024 - HeadlessDisplay::kSizingFrame.width());
  // restore goes back to the client size and position held before maximising.
  display.restore();
  EXPECT_EQ(display.clientSize(), (WindowSize{400, 300}));
  EXPECT_EQ(display.position(), (Point{50, 60}));
  display.minimize();
  EXPECT_EQ(display.showState(), ShowState::Minimized);
  // A minimised window still counts as visible.
  EXPECT_TRUE(display.isVisible());
}

TEST(HeadlessDisplay, PresentKeepsOnlyTheDirtyPart) {
  HeadlessDisplay display;
  // The second present changes only x 1..2 on row 1; the third rect, {-5,-5,1,1}, is clipped to
  // {0,0,1,1}, so only pixel (0,0) becomes 0x333333.
  display.present(Filled(4, 3, 0x111111), {0, 0, 4, 3});
  display.present(Filled(4, 3, 0x222222), {1, 1, 3, 2});
  display.present(Filled(4, 3, 0x333333), {-5, -5, 1, 1});  // clipped to the client area
  const Surface32& shown = display.presented();
  ASSERT_EQ(shown.width, 4);
  ASSERT_EQ(shown.height, 3);
  const std::vector<uint32_t> expected = {
      0x333333, 0x111111, 0x111111, 0x111111,
      0x111111, 0x222222, 0x222222, 0x111111,
      0x111111, 0x111111, 0x111111, 0x111111,
  };
  EXPECT_EQ(shown.pixels, expected);
  EXPECT_EQ(display.presentCount(), 3);
  // A surface whose pixel count differs from width × height is ignored entirely and is not counted
  // as a present.
  Surface32 broken = Filled(4, 3, 0);
  broken.pixels.pop_back();
  display.present(broken, {0, 0, 4, 3});
  EXPECT_EQ(display.presentCount(), 3);
}

TEST(HeadlessDisplay, PopupIsKeptApartFromTheClientArea) {
  HeadlessDisplay display;
  display.present(Filled(4, 3, 0x111111), {0, 0, 4, 3});
  EXPECT_FALSE(display.popupShown());
  Surface32 bubble = Filled(5, 2, 0xFFFFE1);
  bubble.pixels[3] = 0x000000;
  // The pop-up keeps its own picture and screen position, which may be off-screen or negative,
  // apart from the client surface.
  display.showPopup(bubble, {700, -3});
  EXPECT_TRUE(display.popupShown());
  EXPECT_EQ(display.popupPicture().pixels, bubble.pixels);
  EXPECT_EQ(display.popupPicture().width, 5);
  EXPECT_EQ(display.popupPosition(), (Point{700, -3}));
  EXPECT_EQ(display.presentCount(), 1) << "a pop-up is no paint of the client area";
  EXPECT_EQ(display.presented().pixels, Filled(4, 3, 0x111111).pixels);

  display.hidePopup();
  EXPECT_FALSE(display.popupShown());
  // After hiding, a new pop-up shows again; a malformed picture then hides the pop-up instead of
  // keeping the old one.
  display.showPopup(Filled(1, 1, 0), {1, 2});
  EXPECT_TRUE(display.popupShown());
  Surface32 broken = Filled(2, 2, 0);
  broken.pixels.pop_back();
  display.showPopup(broken, {0, 0});
  EXPECT_FALSE(display.popupShown()) << "a malformed picture shows nothing";
}

TEST(HeadlessDisplay, EventsQueueInOrderAndMoveThePointer) {
  HeadlessDisplay display;
  display.setStyle({true, false, false, false});
  display.setPosition({100, 50});
  // With nothing queued, waitForEvent returns false at once even with a 1000 ms timeout.
  EXPECT_FALSE(display.waitForEvent(1000));  // never blocks
  InputEvent move;
  move.kind = InputKind::MouseMove;
  move.x = 10;
  move.y = 20;
  display.post(move);
  InputEvent key;
  key.kind = InputKind::KeyDown;
  key.key = 'A';
  display.post(key);
  EXPECT_TRUE(display.waitForEvent(0));
  FrameExtents frame = HeadlessDisplay::kDialogFrame;
  // Posting a mouse move also moves the cursor to window position plus the frame's left and top
  // plus the client point, e.g. x = 100 + frame.left + 10.
  EXPECT_EQ(display.cursorScreenPosition(), (Point{100 + frame.left + 10, 50 + frame.top + 20}));
  EXPECT_EQ(display.pollEvent()->kind, InputKind::MouseMove);
  EXPECT_EQ(display.pollEvent()->key, 'A');
  EXPECT_FALSE(display.pollEvent());
}

TEST(HeadlessDisplay, Cursors) {
  HeadlessDisplay display;
  EXPECT_EQ(display.systemCursor(), SystemCursor::Arrow);
  // A usable picture gives a non-zero handle; an empty surface gives 0, meaning no cursor was
  // made.
  CursorHandle made = display.createCursor(Filled(32, 32, 0xFF000000), {3, 4});
  EXPECT_NE(made, 0);
  EXPECT_EQ(display.createCursor(Surface32{}, {0, 0}), 0);
  display.setCursor(made);
  EXPECT_EQ(display.customCursor(), made);
  EXPECT_FALSE(display.systemCursor());
  // Choosing a custom cursor clears the system one and choosing a system cursor resets the custom
  // handle to 0.
  display.setCursor(CursorHandle(999));  // unknown: the cursor stays
  EXPECT_EQ(display.customCursor(), made);
  display.setCursor(SystemCursor::Hand);
  EXPECT_EQ(display.systemCursor(), SystemCursor::Hand);
  EXPECT_EQ(display.customCursor(), 0);
}

TEST(HeadlessDialogs, MessageBoxesAreTracedAndAnsweredFromTheQueue) {
  LinesSink sink;
  HeadlessDialogs dialogs(sink);
  // The last two fields are the default button index and a timeout in ms, as the timed test below
  // shows with 3000 and 500.
  MessageBoxRequest ok{"Error", "Cannot Open x\n", MessageButtons::Ok, MessageIcon::Error, 0, 0};
  MessageBoxRequest yesNo{"Q", "Sure?", MessageButtons::YesNo, MessageIcon::Question, 1, 0};
  MessageBoxRequest okCancel{"Q", "Go?", MessageButtons::OkCancel, MessageIcon::None, 0, 0};
  MessageBoxRequest ync{"Q", "Save?", MessageButtons::YesNoCancel, MessageIcon::None, 2, 0};

  // No answers queued: default buttons.
  EXPECT_EQ(dialogs.message(ok), MessageResult::Ok);
  EXPECT_EQ(dialogs.message(yesNo), MessageResult::No);
  EXPECT_EQ(dialogs.message(okCancel), MessageResult::Ok);
  EXPECT_EQ(dialogs.message(ync), MessageResult::Cancel);

  dialogs.queueAnswer(AnswerKind::Button, "yes");
  dialogs.queueAnswer(AnswerKind::Button, "cancel");
  dialogs.queueAnswer(AnswerKind::Button, "yes");
  EXPECT_EQ(dialogs.message(ok), MessageResult::Ok);         // no choice: the answer waits
  EXPECT_EQ(dialogs.message(yesNo), MessageResult::Yes);
  EXPECT_EQ(dialogs.message(okCancel), MessageResult::Cancel);
  // The unusable "yes" is still taken off the queue, which is why the next YesNo box finds it
  // empty.
  EXPECT_EQ(dialogs.message(okCancel), MessageResult::Ok);   // "yes" is no button here: default
  EXPECT_EQ(dialogs.message(yesNo), MessageResult::No);      // queue empty again

  ASSERT_EQ(sink.lines.size(), 9u);
  EXPECT_EQ(sink.lines[0], "{\"t\":0,\"ev\":\"message\",\"title\":\"Error\",\"text\":\"Cannot Open x\\n\"}");
  EXPECT_EQ(sink.lines[3], "{\"t\":0,\"ev\":\"message\",\"title\":\"Q\",\"text\":\"Save?\"}");
}

TEST(HeadlessDialogs, TimedBoxesTimeOutUnlessAnsweredWhileOpen) {
  LinesSink sink;
  HeadlessDialogs dialogs(sink);
  MessageBoxRequest timedYesNo{"Q", "Sure?", MessageButtons::YesNo, MessageIcon::None, 0, 3000};
  MessageBoxRequest timedOk{"Q", "Note", MessageButtons::Ok, MessageIcon::None, 0, 500};

  // Nobody answers: the box times out after waiting as long as it may.
  std::vector<int32_t> waited;
  // setWait replaces the real wait: it receives the timeout and a check for whether an answer has
  // arrived; with none, even a single-button box returns TimedOut.
  dialogs.setWait([&](int32_t ms, const std::function<bool()>& answered) {
    waited.push_back(ms);
    EXPECT_FALSE(answered());
  });
  EXPECT_EQ(dialogs.message(timedYesNo), MessageResult::TimedOut);
  EXPECT_EQ(dialogs.message(timedOk), MessageResult::TimedOut);
  EXPECT_EQ(waited, (std::vector<int32_t>{3000, 500}));

  // An answer that arrives while the box waits is the one it takes; one queued before
  // is taken without waiting, even by a box with only one button.
  dialogs.setWait([&](int32_t, const std::function<bool()>& answered) {
    // Queuing from inside the wait stands for an answer arriving while the box is open; answered()
    // must then report true.
    dialogs.queueAnswer(AnswerKind::Button, "yes");
    EXPECT_TRUE(answered());
  });
  EXPECT_EQ(dialogs.message(timedYesNo), MessageResult::Yes);
  // With the wait cleared, the queued "ok" is taken before any waiting, so the timed Ok box
  // accepts it, unlike the untimed Ok box earlier.
  dialogs.setWait({});
  dialogs.queueAnswer(AnswerKind::Button, "ok");
  EXPECT_EQ(dialogs.message(timedOk), MessageResult::Ok);

  MessageBoxRequest retry{"Q", "Again?", MessageButtons::CancelTryContinue, MessageIcon::None, 0, 0};
  // CancelTryContinue's first button is Cancel, which is what the unanswered box below returns.
  dialogs.queueAnswer(AnswerKind::Button, "tryagain");
  EXPECT_EQ(dialogs.message(retry), MessageResult::TryAgain);
  EXPECT_EQ(dialogs.message(retry), MessageResult::Cancel);  // unanswered: the default, its first button
}

TEST(HeadlessDialogs, PickerAnswersQueuePerKind) {
  LinesSink sink;
  HeadlessDialogs dialogs(sink);
  // Each kind has its own first-in first-out queue; an empty string is a real answer, distinct
  // from none, and taking answers writes no trace.
  dialogs.queueAnswer(AnswerKind::File, "/a.txt");
  dialogs.queueAnswer(AnswerKind::Color, "1,2,3");
  dialogs.queueAnswer(AnswerKind::File, "");
  EXPECT_FALSE(dialogs.takeAnswer(AnswerKind::Folder));
  EXPECT_EQ(dialogs.takeAnswer(AnswerKind::File), "/a.txt");
  EXPECT_EQ(dialogs.takeAnswer(AnswerKind::File), "");
  EXPECT_FALSE(dialogs.takeAnswer(AnswerKind::File));
  EXPECT_EQ(dialogs.takeAnswer(AnswerKind::Color), "1,2,3");
  EXPECT_TRUE(sink.lines.empty());
}

TEST(HeadlessDialogs, PrinterAndLogInAnswers) {
  LinesSink sink;
  HeadlessDialogs dialogs(sink);
  // The third field says whether printing to a file is offered.
  PrinterRequest noFile{"Print", {"laser"}, false};
  PrinterRequest withFile{"Print", {}, true};
  dialogs.queueAnswer(AnswerKind::Printer, "file");
  dialogs.queueAnswer(AnswerKind::Printer, "file");
  dialogs.queueAnswer(AnswerKind::Printer, "Office Laser");
  // This consumes the first "file", so the second one reaches the box that does offer a file.
  EXPECT_FALSE(dialogs.choosePrinter(noFile));  // print to file is not offered there
  std::optional<PrinterChoice> toFile = dialogs.choosePrinter(withFile);
  ASSERT_TRUE(toFile);
  EXPECT_TRUE(toFile->toFile);
  std::optional<PrinterChoice> named = dialogs.choosePrinter(noFile);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->printer, "Office Laser");
  EXPECT_FALSE(dialogs.choosePrinter(noFile));  // unanswered: cancelled

  // A password answer splits at its first colon into user and password; an empty answer cancels,
  // and so does an empty queue.
  dialogs.queueAnswer(AnswerKind::Password, "me:se:cret");
  dialogs.queueAnswer(AnswerKind::Password, "");
  std::optional<Login> login = dialogs.askLogin({"Download", "The server x asks"});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->user, "me");
  EXPECT_EQ(login->password, "se:cret");
  EXPECT_FALSE(dialogs.askLogin({}));
  EXPECT_FALSE(dialogs.askLogin({}));
  EXPECT_TRUE(sink.lines.empty());
}

TEST(MessageButtons, ResultsAndDefaults) {
  // ButtonResult maps a zero-based button index to its result.
  EXPECT_EQ(ButtonCount(MessageButtons::YesNoCancel), 3);
  EXPECT_EQ(ButtonResult(MessageButtons::YesNoCancel, 1), MessageResult::No);
  EXPECT_EQ(ButtonResult(MessageButtons::OkCancel, 1), MessageResult::Cancel);
  MessageBoxRequest r;
  r.buttons = MessageButtons::YesNo;
  r.defaultButton = 7;  // out of range: the first button
  EXPECT_EQ(DefaultResult(r), MessageResult::Yes);
}

TEST(RecordingLauncher, RecordsAndSucceedsWithoutRunning) {
  LinesSink sink;
  RecordingLauncher launcher(sink);
  LaunchRequest request;
  request.mode = LaunchMode::Program;
  // A backslashed target and a working folder that does not exist: nothing runs, yet the result
  // reports started, finished and exit code 0.
  request.target = "<SrcDir>\\setup.exe";
  request.params = "WAIT -q";
  request.path = "/definitely/not/there";
  request.wait = true;
  LaunchResult r = launcher.launch(request);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0u);
  request.mode = LaunchMode::Player;
  request.target = "C:\\b.ksd";
  request.params = "NEW_WINDOW";
  launcher.launch(request);
  // Each launch traces its mode as a number (Program 1, Player 5), the target and the params; path
  // and wait do not appear.
  ASSERT_EQ(sink.lines.size(), 2u);
  EXPECT_EQ(sink.lines[0],
            "{\"t\":0,\"ev\":\"launch\",\"mode\":1,\"target\":\"<SrcDir>\\\\setup.exe\",\"params\":\"WAIT -q\"}");
  EXPECT_EQ(sink.lines[1],
            "{\"t\":0,\"ev\":\"launch\",\"mode\":5,\"target\":\"C:\\\\b.ksd\",\"params\":\"NEW_WINDOW\"}");
}

TEST(NullAudioOut, CountsAndDiscards) {
  NullAudioOut audio;
  auto stereo = audio.openStream({44100, 2});
  auto mono = audio.openStream({22050, 1});
  ASSERT_TRUE(stereo && mono);
  // A zero sample rate is refused.
  EXPECT_FALSE(audio.openStream({0, 2}));
  std::vector<int16_t> samples(200, 1);
  EXPECT_TRUE(stereo->queue(samples));
  EXPECT_TRUE(mono->queue(samples));
  // Samples are discarded at once, so nothing is pending; frames are samples divided by channels,
  // 200 stereo samples giving 100 frames and 200 mono samples 200.
  EXPECT_EQ(stereo->pendingFrames(), 0);
  EXPECT_EQ(audio.streamsOpened(), 2);
  EXPECT_EQ(audio.framesQueued(), 100 + 200);
}

}  // namespace
}  // namespace ksx
