// Record files for the end-to-end tests, in the layouts the files hold: a
// length byte, then the text, the rest of each field zero.
#pragma once
#include <string>

inline void PutText(std::string& rec, size_t offset, const std::string& value) {
  rec[offset] = char(value.size());
  rec.replace(offset + 1, value.size(), value);
}

inline std::string MenuRecord(const std::string& title, const std::string& name, const std::string& ext,
                              const std::string& path, const std::string& pause,
                              const std::string& password = "") {
  std::string r(174, '\0');
  PutText(r, 0, title);
  PutText(r, 22, name);
  PutText(r, 31, name + "." + ext);
  PutText(r, 45, ext);
  PutText(r, 49, path);
  PutText(r, 131, password);
  PutText(r, 172, pause);
  return r;
}

inline std::string LinkRecord(const std::string& doc, const std::string& dir, const std::string& program) {
  std::string r(233, '\0');
  PutText(r, 0, doc);
  PutText(r, 13, "SHOW");
  PutText(r, 26, dir);
  PutText(r, 150, program);
  PutText(r, 231, "Y");
  return r;
}
