#include "controls/nametables.h"

namespace dorvane {

namespace {
template <size_t N>
int Position(const std::array<const char*, N>& table, std::string_view text) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (text == table[i]) return static_cast<int>(i);
  return -1;
}
}  // namespace

int LookStylePosition(std::string_view name) { return Position(AppLookStyleNames, name.empty() ? AppLookStyleNames[0] : name); }

int ElementKindPosition(std::string_view kind) {
  int position = Position(ElementKindNames, kind);
  return position < 0 ? 0 : position;
}

const char* QtStyleForLook(std::string_view name) {
  // Qt ships one portable style; the looks of the system's own windows keep their native one.
  switch (LookStylePosition(name)) {
    case 2:
    case 6:
      return "Windows";
    default:
      return "Fusion";
  }
}

bool LookUsesSmartDocking(std::string_view name) {
  int position = LookStylePosition(name);
  return position >= 3 && position <= 10;
}

}  // namespace dorvane
