#include "modeltool/storage/baseproject.h"

#include <filesystem>
#include <memory>

#include "modeltool/storage/database.h"
#include "modeltool/storage/schema.h"
#include "modeltool/storage/values.h"
#include "project_rows.h"

namespace valdo::modeltool::storage {

void CreateBaseProject(const std::string& path) {
  // Throws before anything is written when the file exists, so nothing of it is removed.
  auto holder = std::make_unique<Database>(path, Database::OpenMode::Create);
  try {
    Database& db = *holder;
    CreateSchema(db);
    Transaction tx(db);
    db.prepare("insert into usys_system(Property, \"Value\") values('ProjectGUID', ?)")
        .bind(1, NewGuidText())
        .run();
    InsertPackageRow(db, kBaseModelName, 0, 0);
    tx.commit();
  } catch (...) {
    bool server = holder->onServer();
    holder.reset();
    std::error_code ec;
    // On a server the schema's transaction left nothing behind.
    if (!server) std::filesystem::remove(path, ec);
    throw;
  }
}

}  // namespace valdo::modeltool::storage
