// The state of an automation object that stands for one row: its project, its row values, its
// last error, and the load / store steps every such object shares.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "project.h"
#include "record.h"

namespace valdo::modeltool {

class RowObject {
 protected:
  RowObject(ProjectRef project, const storage::TableDef& def);
  RowObject(ProjectRef project, storage::Record row);
  virtual ~RowObject();

  // The row's key, once stored; on a server the key of a row just inserted in a batch comes
  // with the next exchange, which this then sends. source names the call in a failure.
  int64_t key(const char* source);

  const std::string& text(int field) const { return row_.text(field); }
  int32_t int32(int field) const { return static_cast<int32_t>(row_.integer(field)); }
  void setText(int field, const std::string& value) { row_.setText(field, value); }
  void setInt(int field, int64_t value) { row_.setInteger(field, value); }
  com::Variant dateOf(int field) const;  // the stored date text as a date (empty when none)
  // Stores a date or a date text in the stored form; empty, null and the zero date store none.
  void setDate(int field, const com::Variant& value);
  // Raises kDuplicateEntry when another row of the table has the same values in these fields
  // (NULL counting as the empty text); what names the entry in the message.
  void refuseDuplicate(storage::Database& db, std::initializer_list<int> fields,
                       const std::string& what) const;

  // Stores the row in one transaction: insert when new (onInsert fills what a new row needs
  // first), else update; afterStore runs in the same transaction. Raises when the row is gone.
  bool store(const char* source);
  // Re-reads the row; raises when it is gone.
  void reload(const char* source);

  // The insert step of store; the default fills the new row (onInsert) and inserts it.
  virtual void insertRow(storage::Database& db);
  virtual void onInsert(storage::Database&) {}
  virtual void afterStore(storage::Database&, bool /*inserted*/) {}
  // False where nothing of a store (afterStore) reads the key of a new row: on a server its
  // insert then goes with the next exchange, at the latest the commit, instead of a round trip
  // of its own.
  virtual bool storeReadsNewKey() const { return true; }
  // The GUIDs whose user locks guard this row's store (GuardWrite); none by default.
  virtual std::vector<std::string> guardGuids(storage::Database&, bool /*inserted*/) { return {}; }

  ProjectRef project_;
  storage::Record row_;
  std::string lastError_;
};

// Declares the get/put pair of a text column (inside a class deriving from RowObject).
#define MODELTOOL_TEXT_PROPERTY(Name, Field)                               \
  std::string get_##Name() override { return text(Field); }                \
  void put_##Name(const std::string& v) override { setText(Field, v); }
#define MODELTOOL_INT_PROPERTY(Name, Field)                                \
  int32_t get_##Name() override { return int32(Field); }                   \
  void put_##Name(int32_t v) override { setInt(Field, v); }

}  // namespace valdo::modeltool

namespace valdo::modeltool {

// The object for the row with this key, or null when there is none.
template <class Impl, class I>
com::ComPtr<I> LoadRowObject(const ProjectRef& p, const storage::TableDef& def, int64_t id) {
  storage::Record row(def);
  if (!row.load(p->database(), id)) return {};
  return com::ComPtr<I>(new Impl(p, std::move(row)));
}

}  // namespace valdo::modeltool
