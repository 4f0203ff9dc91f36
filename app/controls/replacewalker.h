// The Replace dialog's walk, without widgets: one text replaced by another in the summaries,
// details (plain or linked RTF document) and package names below the requirements root.
//
// Matching is exact and case-sensitive, non-overlapping, left to right; inserted text is not
// scanned again. Approved, finished and locked requirements keep their texts while their
// children are visited; the root package's own name never changes. Each changed node is saved
// once; the views hear of the saved ones after the walk. Under user security a requirement is
// written only under its exclusive lock; one that cannot be locked or saved is listed.
// The nodes are gathered first, so that the count of the walk is known before the first save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

class CDorvaneData;
class DialogHost;

struct ReplaceOptions {
  std::string find;
  std::string replacement;
  bool summaries = true;
  bool details = false;
  bool packageNames = false;
};

// The count of replacements made in text.
std::size_t ReplaceOccurrences(std::string& text, const std::string& find, const std::string& replacement);
// The same in an RTF document, through its text; the rewritten RTF, or "" when nothing matched.
std::string ReplaceInRtf(const std::string& rtf, const std::string& find, const std::string& replacement,
                         std::size_t* count = nullptr);
// Replace All may run: a find text and at least one target.
bool CanReplace(const ReplaceOptions& options);

struct ReplaceOutcome {
  std::vector<int32_t> saved;         // handles, in walk order
  std::vector<std::string> notSaved;  // "<ID or name>: <reason>"
};

class ReplaceWalker {
 public:
  // After each node: the nodes done and the nodes of the walk. Between the refreshes of the
  // views after the walk: both the total.
  using Step = std::function<void(int done, int total)>;

  // tempRtfPath gives a fresh path ending ".rtf" for each rewritten linked document.
  ReplaceWalker(CDorvaneData& data, DialogHost& host, ReplaceOptions options,
                std::function<std::string()> tempRtfPath);
  ReplaceOutcome Run(const Step& step = {});

 private:
  void Gather(const valdo::com::ComPtr<tessaly::_ElementList>& list,
              std::vector<valdo::com::ComPtr<valdo::com::IDispatch>>& nodes);
  void ReplaceInRequirement(tessaly::_Requirement& requirement);
  void ReplaceInPackage(tessaly::_Package& package);

  CDorvaneData& m_data;
  DialogHost& m_host;
  ReplaceOptions m_options;
  std::function<std::string()> m_tempRtfPath;
  bool m_bSecurity = false;
  ReplaceOutcome m_outcome;
};

}  // namespace dorvane
