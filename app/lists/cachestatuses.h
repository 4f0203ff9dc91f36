// CCacheStatuses: the options that colour and guard the requirement rows of one list window,
// read at once so that the rows never look into the option map.
//
// The list window makes one, hands it to its provider (which hands it to every requirement row)
// and calls Load again after the options changed. Besides the Part's members it keeps the
// positions of the project's status and type names, so a sort by Status or Type finds a
// position by lookup, not by searching the list per comparison. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace dorvane {

struct ListServices;

class CCacheStatuses {
 public:
  explicit CCacheStatuses(const ListServices& services);
  virtual ~CCacheStatuses() = default;

  // A failing call of the data layer raises DataCallError.
  void Load();

  std::string m_strFinishStatus;
  std::string m_strApproveStatus;
  bool m_bUseTLColor = false;
  // 0x00BBGGRR; 0 keeps the colour found so far.
  uint32_t m_clrConsidered = 0;
  uint32_t m_clrApproved = 0;
  uint32_t m_clrMustReview = 0;
  uint32_t m_clrTimeLimit = 0;
  uint32_t m_clrModified = 0;
  uint32_t m_clrCurrentLoginModified = 0;
  bool m_bAutoIDEnabled = false;
  bool m_bVersionControl = false;

  // Position in the project's list; the list's length for a name not in it.
  int StatusPosition(const std::string& name) const;
  int TypePosition(const std::string& name) const;

 private:
  const ListServices& services_;
  std::unordered_map<std::string, int> statusIndex_;
  std::unordered_map<std::string, int> typeIndex_;
  int statusCount_ = 0;
  int typeCount_ = 0;
};

// A colour option as decimal text; a text that is no number reads 0.
uint32_t ColorOption(const std::string& text);

}  // namespace dorvane
