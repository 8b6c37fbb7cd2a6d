#include "data/file_search.h"

bool FindOnPath(std::string_view name, std::string& fullName, NameField field, AmbiguousName* ambiguous) {
  if (SearchDosPath(name, fullName, field, ambiguous)) return true;
  bool bare = !name.empty() && name.find_first_of("\\/:") == std::string_view::npos;
  SearchPlace user = bare ? PerUserPlace() : SearchPlace{};
  if (!user.dos.empty()) fullName = user.dos + "\\" + std::string(name.substr(0, 89));
  return false;
}

std::string LocateRecordFile(std::string_view name) {
  std::string fullName;
  FindOnPath(name, fullName);
  return fullName;
}
