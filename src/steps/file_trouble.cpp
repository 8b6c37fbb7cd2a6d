#include "steps/file_trouble.h"

namespace {

constexpr std::string_view kDenied = "access denied";
constexpr std::string_view kLocked = "locked by another program";

// The name first: a box cuts what does not fit at its end.
std::string Cannot(std::string_view verb, std::string_view file, std::string_view why) {
  return " Cannot " + std::string(verb) + " " + std::string(file) + ": " + std::string(why) + " ";
}

}  // namespace

std::string ReadTroubleText(std::string_view file, LoadOutcome load) {
  switch (load) {
    case LoadOutcome::CannotOpen: return Cannot("read", file, kDenied);
    case LoadOutcome::Locked: return Cannot("read", file, kLocked);
    case LoadOutcome::ReadFailed: return Cannot("read", file, "the disk reported an error");
    case LoadOutcome::Loaded:
    case LoadOutcome::Missing:
    case LoadOutcome::Empty:
    case LoadOutcome::NotAFile: break;
  }
  return std::string();
}

std::string WriteTroubleText(std::string_view file, WriteResult result) {
  if (result == WriteResult::Full) return " " + std::string(file) + " is full: 65,535 records at most ";
  if (result != WriteResult::CannotOpen) return std::string();
  switch (WhyNotOpened(file, true)) {
    case OpenTrouble::Locked: return Cannot("write", file, kLocked);
    case OpenTrouble::Refused: return Cannot("write", file, kDenied);
    case OpenTrouble::NotAFile: return Cannot("write", file, "not a file");
    case OpenTrouble::Missing: break;
  }
  return std::string();
}

std::string UnflushedText(std::string_view what) {
  return " The " + std::string(what) + " was written, but the disk reported an error. ";
}
