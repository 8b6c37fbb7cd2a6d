// The console of the tests: keys come from a queue the test fills, and a wait
// with an empty queue reports the screen instead of hanging.
#pragma once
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

struct ScriptedConsole : Console {
  std::deque<InputEvent> queue;
  bool mouse = false;
  int colours = 256;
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

  void Present() override { ++presents; }
  InputEvent ReadEvent(int timeoutMs) override;
  bool MousePresent() override { return mouse; }
  void Beep() override { ++beeps; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void OverlayLine(int col, int row, std::string_view text, uint8_t attr) override {
    overlays.push_back({col, row, std::string(text), attr});
  }
  int Colours() override { return colours; }
};

// Video memory as 25 lines of UTF-8 text, with the cursor and window noted.
std::string ScreenDump();
// The characters of one screen row (1-based) from col for count cells, as CP437.
std::string ScreenText(int col, int row, int count);
