// The one seam to the outside: presenting video memory, reading keys and mouse
// clicks, handing the terminal to a child, and overlaying a line afterwards.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/console/terminal_profile.h"
#include "platform/keys/keys.h"

struct Console {
  virtual ~Console() = default;
  // Shows video memory and the cursor; only what changed needs to go out.
  virtual void Present() = 0;
  // Waits for a key or mouse press; timeoutMs < 0 waits for ever. A kind of
  // None means the time ran out.
  virtual InputEvent ReadEvent(int timeoutMs) = 0;
  virtual bool MousePresent() = 0;
  virtual void Beep() = 0;
  // Terminal to its normal modes for a child program, and back afterwards;
  // after Resume the next Present draws the whole screen.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Writes one line of CP437 text straight onto the terminal as it is now
  // (over a child's output), at a 1-based position, without a redraw.
  virtual void OverlayLine(int col, int row, std::string_view text, uint8_t attr) = 0;
  // What the terminal is (for display detection and the companions).
  virtual const TerminalProfile& Profile() = 0;
  // Drops every key and click that has come in but was not read yet, the
  // terminal's own queue included.
  virtual void DiscardInput() {}
  // Rows at the top of the screen that the terminal does not show: 1 on a
  // terminal of 24 rows, else 0. Once asked, ReadEvent returns an event of
  // kind Reshape whenever the answer would now be another, so that a screen
  // laid out for it is laid out again.
  virtual int HiddenTopRows() = 0;
};

// The console in use; set once at start-up (or by a test).
Console& TheConsole();
void SetConsole(Console* console);
// The bell of the console in use; nothing without one. BeepHook's start value.
void ConsoleBeep();

// Restricted mode: input that waits when a child has ended or a prompt comes
// (typed ahead, or left by a program or the terminal) is dropped, so that
// none of it is read as a choice.
extern bool FlushInputBeforePrompts;
// TheConsole().DiscardInput() while FlushInputBeforePrompts is set.
void FlushStaleInput();

// Presents, then waits for the next event.
InputEvent WaitEvent(int timeoutMs = -1);

// Presents, then waits ms milliseconds with nothing read.
void Delay(int ms);
