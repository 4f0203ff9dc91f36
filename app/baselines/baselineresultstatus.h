// The comparison status of an element or a tagged value, and one line of an item's differences.
//
// A status is read from the tool's text: the English texts without regard to case, the second
// user-interface language's texts exactly; any other text keeps code 0 and is shown as read.
#pragma once

#include <string>
#include <vector>

namespace dorvane {

class CBaselineResultStatus {
 public:
  // The codes, a contract with the tool's comparison document.
  enum Code {
    Other = 0,
    Identical = 1,
    Changed = 2,
    ModelOnly = 3,
    BaselineOnly = 4,
    NoDifferences = 5,
    MovedAndChanged = 6,
    Moved = 7,
  };

  void SetText(const std::string& text);
  // The English text of the code, or the text as read for code 0.
  std::string GetText() const;
  int GetCode() const { return m_nCode; }
  bool IsIdentical() const { return m_nCode == Identical; }
  bool IsChanged() const { return m_nCode == Changed; }
  void SetIdentical() { m_nCode = Identical; }
  void SetChanged() { m_nCode = Changed; }

  // The English text of a code ("" for code 0).
  static std::string TextOf(int code);

 private:
  int m_nCode = Other;
  std::string m_strText;
};

// One line of an item's differences: either its status line (status text set) or a difference
// of one attribute between the baseline and the model.
struct CBaselineResultDiffValue {
  std::string m_strStatus;
  std::string m_strModel;
  std::string m_strBaseline;
  std::string m_strAttribute;
};

using CBaselineResultDiffList = std::vector<CBaselineResultDiffValue>;

}  // namespace dorvane
