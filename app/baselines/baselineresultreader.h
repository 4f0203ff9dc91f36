// CBaselineResultReader: the modelling tool's comparison of a baseline with the model, read into
// a plain tree of differences that the comparison window shows.
//
// Each compared element of a package or of a requirement category's element type becomes an
// item with a status, its text (the name, and the status in parentheses unless Identical), a
// red mark when it differs, and its list of differences (properties and tagged values, or
// one status line). Items that stayed Identical and hold nothing are removed; their lists stay.
// A document whose element carries "status" has no tree, only that text. Built once by
// SetFile; no widgets. The tool decides everything in the document beyond the names read here.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "baselines/baselineresultstatus.h"

namespace pugi {
class xml_node;
}

namespace dorvane {

// What the reader takes of the open project: the element types of its requirement categories
// and the modelling tool's version number (from 1700 on, children come in the reverse order).
struct BaselineComparisonContext {
  std::set<std::string> categoryTypes;
  int32_t libraryVersion = 0;
};

class CBaselineResultReader {
 public:
  struct Item {
    std::string text;
    bool red = false;
    int parent = -1;          // -1: a top item
    std::vector<int> children;
    size_t list = 0;          // index into lists()
    bool removed = false;
  };
  static constexpr int kNoItem = -1;

  explicit CBaselineResultReader(BaselineComparisonContext context);

  // Reads the document (any encoding the file declares or marks). False when it cannot be
  // loaded (logged) or has no document element.
  bool SetFile(const std::string& path);
  // Adds one compared element under parent (kNoItem: the top) with its children; the new item,
  // or kNoItem when the element is left out or its item was removed.
  int BuildTree(const pugi::xml_node& element, int parent);
  static void AddPropertyDifferences(const pugi::xml_node& properties, CBaselineResultDiffList& list);
  static void AddTaggedValueDifferences(const pugi::xml_node& section, CBaselineResultDiffList& list);

  // The result.
  bool TreeEnabled() const { return m_bTreeEnabled; }
  // The text shown for the whole comparison ("" when the tree shows).
  const std::string& Message() const { return m_strMessage; }
  const std::vector<int>& TopItems() const { return m_topItems; }
  // Called for each compared element read (and each tree item the window makes), so that the
  // command's progress window may repaint meanwhile; empty: nothing.
  void SetWhileLoading(std::function<void()> call) { m_whileLoading = std::move(call); }
  void WhileLoading() const {
    if (m_whileLoading) m_whileLoading();
  }
  const Item& GetItem(int index) const { return m_items[static_cast<size_t>(index)]; }
  const CBaselineResultDiffList& ListOf(int index) const { return m_lists[GetItem(index).list]; }
  size_t ItemCount() const { return m_items.size(); }
  // The first item that stays in the tree, kNoItem when none.
  int FirstVisibleItem() const { return m_topItems.empty() ? kNoItem : m_topItems.front(); }

 private:
  void RemoveItem(int index);

  BaselineComparisonContext m_context;
  std::function<void()> m_whileLoading;
  std::vector<Item> m_items;
  std::vector<CBaselineResultDiffList> m_lists;
  std::vector<int> m_topItems;
  bool m_bTreeEnabled = true;
  std::string m_strMessage;
};

}  // namespace dorvane
