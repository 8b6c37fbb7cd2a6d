// A kit setting changed for one flow and put back when the flow's scope ends,
// so that one flow's settings never leak into the next.
#pragma once

template <typename T>
struct ScopedSetting {
  T& setting;
  T before;
  ScopedSetting(T& s, T value) : setting(s), before(s) { setting = value; }
  ~ScopedSetting() { setting = before; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;
};
