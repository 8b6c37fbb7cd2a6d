// The console of the tests: keys come from a queue the test fills, and a wait
// with an empty queue reports the screen instead of hanging. Every call is
// recorded in order, each Present with the screen it showed, and time is a
// fake clock that only timed waits move, so they are tested without sleeping.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"

struct OverlaidLine {
  int col, row;
  std::string text;
  uint8_t attr;
};

// One call of the console, with the fake time it came at.
struct ConsoleCall {
  enum Kind { Present, Read, Suspend, Resume, Overlay, Beep, Discard } kind;
  int64_t atMs;
  std::string screen;  // for Present: the screen shown, as ScreenDump gives it
};

struct ScriptedConsole : Console {
  ScriptedConsole() { profile.caps.colors = 256; }
  std::deque<InputEvent> queue;
  // Events that come only once the fake clock reaches their time, oldest first.
  std::deque<std::pair<int64_t, InputEvent>> later;
  int64_t nowMs = 0;
  std::vector<ConsoleCall> calls;
  bool mouse = false;
  // The terminal it stands for: 256 colours, no quirks.
  TerminalProfile profile;
  int presents = 0, suspends = 0, resumes = 0, beeps = 0;
  std::vector<int> waits;  // the time-out of every ReadEvent, -1 for none
  std::vector<OverlaidLine> overlays;
  // Called when the program waits with an empty queue; gets the screen dump.
  // The default prints it and aborts. After it returns, Esc is delivered, a
  // bounded number of times, so that the flow under test can unwind.
  void (*onEmpty)(const std::string& dump) = nullptr;
  int emptyWaits = 0;
  // Runs at every ReadEvent before the event is taken, so a test can look at
  // the screen while the code under test waits.
  std::function<void()> beforeEvent;

  void Keys(std::initializer_list<uint16_t> keys);
  void Type(std::string_view cp437);  // each character as its key
  void Click(uint8_t buttons, int col, int row);
  // A key that arrives at a fake time (after the events of the queue).
  void KeyAt(int64_t atMs, uint16_t key);
  // The screen of the last Present before the first call of that kind; empty
  // when there was none.
  std::string ShownBefore(ConsoleCall::Kind kind) const;

  void Present() override;
  // A timed wait with nothing due in time runs out at once, the clock moved on
  // by its time-out; a wait reaching an event of later moves the clock to it.
  InputEvent ReadEvent(int timeoutMs) override;
  bool MousePresent() override { return mouse; }
  void Beep() override {
    ++beeps;
    calls.push_back({ConsoleCall::Beep, nowMs, {}});
  }
  void Suspend() override {
    ++suspends;
    calls.push_back({ConsoleCall::Suspend, nowMs, {}});
  }
  void Resume() override {
    ++resumes;
    calls.push_back({ConsoleCall::Resume, nowMs, {}});
  }
  void OverlayLine(int col, int row, std::string_view text, uint8_t attr) override {
    overlays.push_back({col, row, std::string(text), attr});
    calls.push_back({ConsoleCall::Overlay, nowMs, {}});
  }
  const TerminalProfile& Profile() override { return profile; }
  // Recorded only: the queue is what the user types once the prompt shows.
  void DiscardInput() override { calls.push_back({ConsoleCall::Discard, nowMs, {}}); }
  // As a terminal of 24 rows has it: 1. A test that changes it queues a
  // Reshape event for the code under test.
  int hiddenTopRows = 0;
  int HiddenTopRows() override { return hiddenTopRows; }
};

// Video memory as 25 lines of UTF-8 text, with the cursor and window noted.
std::string ScreenDump();
// The characters of one screen row (1-based) from col for count cells, as CP437.
std::string ScreenText(int col, int row, int count);
