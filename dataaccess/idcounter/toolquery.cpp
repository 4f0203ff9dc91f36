/*
 * Sends a select to the tool's repository; the call stays outside the try, so only a failed parse
 * gives an empty result.
 */
#include "idcounter/toolquery.h"

#include "manager/globalvariables.h"
#include "platform/com/error.h"

namespace tessaly {

GlobalFunctions::QueryResult ToolQuery(const std::string& sql, bool& parsed) {
  std::string xml = Repository().SQLQuery(sql);
  parsed = true;
  try {
    return GlobalFunctions::LoadQueryResult(xml, sql);
  } catch (const valdo::com::Error&) {
    parsed = false;
    return {};
  }
}

}  // namespace tessaly
