// Column sets: every attribute a list of one kind can show, in definition order, the columns it
// shows when nothing else is chosen, and the option under which the user's choice is saved.
//
// A saved choice is a text of attribute numbers in decimal, each followed by "," (0x10000 added
// marks a column editable in place); it lives in the session's option map under the set's
// setting key. A column set owns its items; the lists it hands out are new objects the caller
// owns that borrow those items, so they must not outlive the set. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "data/columns/attributelist.h"

namespace dorvane {

class CAttributeItem;
using ColumnOptionMap = std::map<std::string, std::string>;

// A list name given as a text or as a string number (a value up to 0xFFFF), loaded when asked.
class ListName {
 public:
  ListName() = default;
  ListName(const char* text) : text_(text ? text : "") {}
  ListName(std::string text) : text_(std::move(text)) {}
  ListName(std::string_view text) : text_(text) {}
  ListName(uint32_t stringId);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class CAttributeListFactory {
 public:
  // The option map is the session's; it outlives the set.
  explicit CAttributeListFactory(const ColumnOptionMap& options);
  virtual ~CAttributeListFactory();
  CAttributeListFactory(const CAttributeListFactory&) = delete;
  CAttributeListFactory& operator=(const CAttributeListFactory&) = delete;

  // The base class has none.
  virtual std::string GetSettingKey(const ListName& listName) const;
  // Every attribute of the set that the visible list lacks, in definition order.
  virtual std::unique_ptr<CAttributeList> GetHiddenItems(const CAttributeList& visible, bool withListFileColumns) const;
  // The saved choice when the option map holds a non-empty one, else the default columns;
  // marks not in use.
  virtual std::unique_ptr<CAttributeList> GetVisibleItems(const ListName& listName) const;

  // The list a saved choice describes. Pieces are read as the C library's atoi reads them; the
  // piece after the last separator is ignored, numbers the set lacks and repeats (but of
  // placeholders) drop out.
  std::unique_ptr<CAttributeList> ParseItemList(char separator, std::string_view text) const;
  std::unique_ptr<CAttributeList> GetAllItems() const { return allItems_.Clone(); }
  // The option map holds the key, even with an empty text.
  bool HasSavedItemList(const ListName& listName) const;

  const CAttributeList& AllItems() const { return allItems_; }
  const CAttributeList& DefaultItems() const { return defaultItems_; }

 protected:
  struct FixedColumn {
    int32_t id;
    int32_t width;
  };
  // Fills both lists from a table of text columns; defaults: the given numbers in order, or
  // all columns when none are given.
  void AddTextColumns(std::initializer_list<FixedColumn> columns, std::initializer_list<int32_t> defaults = {});
  // Takes ownership of an item and appends it to allItems.
  CAttributeItem* Own(std::unique_ptr<CAttributeItem> item);
  // Deletes an owned item removed from allItems.
  void Release(CAttributeItem* item);

  const ColumnOptionMap& options_;
  CAttributeList allItems_;
  CAttributeList defaultItems_;
};

// The eight fixed column sets.
#define DORVANE_FIXED_COLUMN_SET(Name)                                  \
  class Name : public CAttributeListFactory {                           \
   public:                                                              \
    explicit Name(const ColumnOptionMap& options);                      \
    std::string GetSettingKey(const ListName& listName) const override; \
  };
DORVANE_FIXED_COLUMN_SET(CAttributeListPackageFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListRelationFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListRequirementLogFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListAssignedMemberFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListFileFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListCommentFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListTestItemFactory)
DORVANE_FIXED_COLUMN_SET(CAttributeListUMLItemFactory)
#undef DORVANE_FIXED_COLUMN_SET

}  // namespace dorvane
