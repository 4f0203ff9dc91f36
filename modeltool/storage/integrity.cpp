#include "modeltool/storage/integrity.h"

#include <sqlite3.h>

#include "modeltool/storage/database.h"

namespace valdo::modeltool::storage {

void CheckIntegrity(Database& db) {
  std::string finding;
  try {
    // The first finding is enough to refuse the file.
    auto st = db.prepare("pragma quick_check(1)", false);
    if (st.step()) finding = st.text(0);
  } catch (const StorageError& e) {
    throw StorageError(e.code(), "The project file \"" + db.path() + "\" is damaged: " + e.what());
  }
  if (finding != "ok")
    throw StorageError(SQLITE_CORRUPT, "The project file \"" + db.path() + "\" is damaged (" + finding +
                                           "); it cannot be used until it is repaired.");
}

}  // namespace valdo::modeltool::storage
