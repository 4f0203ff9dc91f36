#include "idcounter/drawconnection.h"

#include <filesystem>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/savebatch.h"
#include "manager/sqldialect.h"
#include "open/projectstring.h"

namespace tessaly {

DrawConnection::DrawConnection() {
  GlobalVariables& g = Globals();
  // Inside a save's batch the tool's connection holds the writer lock: the draw is a part of
  // the batch, through the tool, and a second connection would wait for that lock for ever.
  if (SaveBatch::Open()) return;
  if (g.DirectConnection) {
    connection_ = g.DirectConnection.get();
    return;
  }
  if (g.DatabaseType == DbPostgres) {
    // Without a lock of its own two users' read and write of one counter interleave.
    const std::string connectText = ProjectString::MakeConnectionString(Repository().get_ConnectionString());
    if (!DbConnection::NamesServer(connectText)) return;
    try {
      own_ = DbConnection::OnServer(connectText);
    } catch (const valdo::com::Error&) {
      return;
    }
    connection_ = own_.get();
    return;
  }
  if (g.DatabaseType != DbSqlite) return;
  std::string path = Repository().get_ConnectionString();
  if (g.FileSideConnection && g.FileSideConnectionPath == path) {
    connection_ = g.FileSideConnection.get();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  g.FileSideConnection = std::make_shared<DbConnection>(path);
  g.FileSideConnectionPath = path;
  connection_ = g.FileSideConnection.get();
}

DrawConnection::~DrawConnection() = default;

}  // namespace tessaly
