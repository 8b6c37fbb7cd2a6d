#include "data/file_search.h"

namespace {

bool Find(std::string_view name, std::string& fullName, NameField field, Sought sought,
          AmbiguousName* ambiguous) {
  if (SearchDosPath(name, fullName, field, sought, ambiguous)) return true;
  bool bare = !name.empty() && name.find_first_of("\\/:") == std::string_view::npos;
  SearchPlace user = bare ? PerUserPlace() : SearchPlace{};
  if (!user.dos.empty()) fullName = user.dos + "\\" + std::string(name.substr(0, 89));
  return false;
}

}  // namespace

bool FindOnPath(std::string_view name, std::string& fullName, NameField field, AmbiguousName* ambiguous) {
  return Find(name, fullName, field, Sought::Any, ambiguous);
}

bool FindRecordFile(std::string_view name, std::string& fullName) {
  return Find(name, fullName, {}, Sought::DecidesWhatRuns, nullptr);
}
