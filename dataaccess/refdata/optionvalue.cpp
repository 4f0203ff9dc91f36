/*
 * Lets callers that bind late reach the two getters by name or by ids 1 and 2.
 */
#include "refdata/optionvalue.h"

namespace tessaly {

const com::DispatchTable<OptionValue>& OptionValue::Table() {
  static const com::DispatchTable<OptionValue> table{
      com::Property("Name", 1, &OptionValue::get_Name),
      com::Property("Value", 2, &OptionValue::get_Value),
  };
  return table;
}

}  // namespace tessaly
