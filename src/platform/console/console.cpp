/*
 * Routes waits, delays and beeps to one registered console; waiting without one aborts, while a
 * beep is dropped.
 */
#include "platform/console/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/video/video.h"

namespace {
Console* current = nullptr;
}  // namespace

void ConsoleBeep() {
  if (current) current->Beep();
}

Console& TheConsole() {
  if (!current) {
    std::fputs("kestravo: no console\n", stderr);
    std::abort();
  }
  return *current;
}

void SetConsole(Console* console) {
  current = console;
  BeepHook = console ? ConsoleBeep : nullptr;
}

bool FlushInputBeforePrompts = false;

void FlushStaleInput() {
  if (FlushInputBeforePrompts) TheConsole().DiscardInput();
}

InputEvent WaitEvent(int timeoutMs) {
  Console& c = TheConsole();
  c.Present();
  return c.ReadEvent(timeoutMs);
}

void Delay(int ms) {
  TheConsole().Present();
  // 1500 ms gives 1 s plus 500000000 ns.
  timespec left = {ms / 1000, long(ms % 1000) * 1000000L};
  // A signal cuts the sleep short; left then holds the remainder, so only that is slept again.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}
