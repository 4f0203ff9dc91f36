// CAttributeItem: one attribute of the items a list shows: a list column, a row of the
// requirement editor's attribute page, a field of the search dialogs, a list-file column.
//
// Its number, kind, flag and group bits are the stored codes of columnformats.h. A computed
// item (kind 512) owns its formula evaluator. The column sets own the items; attribute lists
// and everything else borrow them. The column width is the user's, kept in the profile per
// full attribute number and read from there once. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/columns/calc.h"

namespace dorvane {

class CAttributeItem {
 public:
  // A built-in attribute: the caption is the string of id (without the other-end bit), or id
  // in decimal when the table has no text for it.
  CAttributeItem(int32_t id, int32_t kind, int32_t flags, int32_t width, std::string defaultValue, int32_t group);
  // A user-defined or translation attribute: flags 0 (0x500 for a computed one), width 70;
  // choices are kept for kind 4 only, the formula is set for kind 512.
  CAttributeItem(int32_t id, int32_t kind, std::string defaultValue, std::string caption,
                 const std::vector<std::string>& choices, const std::string& formula, int32_t group);
  virtual ~CAttributeItem();
  CAttributeItem(const CAttributeItem&) = delete;
  CAttributeItem& operator=(const CAttributeItem&) = delete;

  int32_t GetId() const { return id_; }
  int32_t GetKind() const { return kind_; }
  const std::string& GetCaption() const { return caption_; }
  const std::string& GetDefaultValue() const { return defaultValue_; }
  const std::vector<std::string>& GetChoices() const { return choices_; }
  int32_t GetSortMode() const { return sortMode_; }
  int32_t TestFlags(int32_t mask) const { return flags_ & mask; }
  int32_t TestGroup(int32_t mask) const { return group_ & mask; }

  void SetDefaultValue(std::string value) { defaultValue_ = std::move(value); }
  void SetSortMode(int32_t mode) { sortMode_ = mode; }
  void SetChoices(const std::vector<std::string>& choices);

  // Non-zero when the formula parsed; replaces an earlier formula.
  int SetFormula(const std::string& formula);
  // 0.0 without a formula.
  double Calculate(const CalcValues& values) const;
  // The result truncated toward zero, in decimal; "ERROR" without a formula and for a result
  // that is not finite or lies outside the 32-bit range.
  std::string GetCalculatedText(const CalcValues& values) const;
  const CCalc* GetCalc() const { return calc_.get(); }

  // The default width, or the user's stored width when useDefault is false (a stored 0 or
  // none gives the default). The profile is read once per item.
  int32_t GetWidth(bool useDefault) const;
  void SaveWidth(int32_t width);

 private:
  int32_t id_;
  int32_t kind_;
  int32_t flags_;
  int32_t width_;
  int32_t group_;
  int32_t sortMode_ = 0;
  std::string caption_;
  std::string defaultValue_;
  std::vector<std::string> choices_;
  std::unique_ptr<CCalc> calc_;
  mutable std::optional<int32_t> storedWidth_;
};

// The text a computed value shows: truncated toward zero, or "ERROR" where that is undefined.
std::string CalculatedValueText(double value);

}  // namespace dorvane
