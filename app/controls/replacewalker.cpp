/*
 * Replaces one text by another in the requirements and packages below the root and saves what
 * changed. Run flattens the tree into a list through Gather, then hands the nodes to
 * ReplaceInRequirement or ReplaceInPackage, which edit a copy of the text, write it back only when
 * something matched and record the result in m_outcome. ReplaceOccurrences does the work on plain
 * strings and ReplaceInRtf on linked documents. The views are told last, from the saved handles.
 */
#include "controls/replacewalker.h"

#include <fstream>

#include "controls/dialoghost.h"
#include "data/dorvanedata.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/textview.h"
#include "platform/rtf/writer.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgReplaceNotLocked = 679;
constexpr uint32_t kMsgReplaceNotSaved = 502;

// Takes the message the error resolves to, else the error as it stands; an empty error gets the
// general not-saved text.
std::string Reason(std::string lastError) {
  std::string reason = ResolveMessageKey(lastError);
  return reason.empty() ? (lastError.empty() ? ResourceString(kMsgReplaceNotSaved) : lastError) : reason;
}
}  // namespace

std::size_t ReplaceOccurrences(std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return 0;
  std::size_t count = 0;
  std::string out;
  std::size_t from = 0;
  // The search resumes behind the last match in the source, not in the output. With text "aaa",
  // find "aa" and replacement "b", the match at 0 moves from to 2, the tail "a" is appended, and
  // the result is "ba" with count 1.
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from).append(replacement);
    from = at + find.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return count;
}

std::string ReplaceInRtf(const std::string& rtf, const std::string& find, const std::string& replacement,
                         std::size_t* count) {
  std::size_t n = 0;
  if (!find.empty()) {
    valdo::rtf::Document doc = valdo::rtf::ReadRtf(rtf);
    // Paragraph by paragraph, so that many matches do not rebuild the whole text each time.
    valdo::rtf::EditParagraphsHolding(doc, find, [&](valdo::rtf::Document& part) {
      std::size_t from = 0;
      for (;;) {
        // The view is built anew on each turn, because ReplaceText has just changed the part and
        // the offsets behind the match may have moved.
        std::size_t at = valdo::rtf::TextView(part).Find(find, from);
        if (at == std::string::npos) break;
        from = valdo::rtf::ReplaceText(part, at, at + find.size(), replacement);
        ++n;
      }
    });
    if (count) *count = n;
    // Only a document with a match is written out again; the empty result otherwise tells the
    // caller to leave the original alone.
    if (n > 0) return valdo::rtf::WriteRtf(doc);
  }
  if (count) *count = n;
  return {};
}

bool CanReplace(const ReplaceOptions& o) {
  return !o.find.empty() && (o.summaries || o.details || o.packageNames);
}

ReplaceWalker::ReplaceWalker(CDorvaneData& data, DialogHost& host, ReplaceOptions options,
                             std::function<std::string()> tempRtfPath)
    : m_data(data), m_host(host), m_options(std::move(options)), m_tempRtfPath(std::move(tempRtfPath)) {}

ReplaceOutcome ReplaceWalker::Run(const Step& step) {
  m_outcome = {};
  if (!CanReplace(m_options) || !m_data.m_pRootPackage) return m_outcome;
  // Read once, so that locking and unlocking follow the same answer for the whole walk.
  m_bSecurity = m_data.GetEnableUserSecurity();
  std::vector<valdo::com::ComPtr<valdo::com::IDispatch>> nodes;
  Gather(m_data.m_pRootPackage->GetChildList(), nodes);
  const int total = static_cast<int>(nodes.size());
  if (step) step(0, total);
  for (int i = 0; i < total; ++i) {
    if (auto requirement = nodes[i].As<tessaly::_Requirement>())
      ReplaceInRequirement(*requirement);
    else if (auto package = nodes[i].As<tessaly::_Package>())
      ReplaceInPackage(*package);
    if (step) step(i + 1, total);
  }
  // The views are refreshed once the walk is over, not between saves.
  for (int32_t handle : m_outcome.saved) {
    m_host.UpdateAllViews(hint::kRefreshElement, handle);
    // The count stays at the total here; the call only lets the caller repaint between refreshes.
    if (step) step(total, total);
  }
  return m_outcome;
}

// Each node before the nodes below it, in the order of the child lists.
void ReplaceWalker::Gather(const valdo::com::ComPtr<tessaly::_ElementList>& list,
                           std::vector<valdo::com::ComPtr<valdo::com::IDispatch>>& nodes) {
  if (!list) return;
  for (int32_t i = 0; i < list->Count(); ++i) {
    valdo::com::ComPtr<valdo::com::IDispatch> node = list->GetAt(i);
    if (!node) continue;
    if (auto requirement = node.As<tessaly::_Requirement>()) {
      nodes.push_back(node);
      Gather(requirement->GetChildList(), nodes);
    } else if (auto package = node.As<tessaly::_Package>()) {
      nodes.push_back(node);
      Gather(package->GetChildList(), nodes);
    } else if (auto inner = node.As<tessaly::_ElementList>()) {
      // A nested list is no node itself: its members join the walk, but it adds nothing to the
      // total.
      Gather(inner, nodes);
    }
  }
}

void ReplaceWalker::ReplaceInRequirement(tessaly::_Requirement& requirement) {
  if (requirement.get_IsApproved() || requirement.get_IsFinished() || requirement.get_IsLocked()) return;
  const std::string& find = m_options.find;
  const std::string& with = m_options.replacement;
  std::string name = requirement.get_Name();
  const bool nameChanged = m_options.summaries && ReplaceOccurrences(name, find, with) > 0;
  bool linked = false;
  std::string rtf, detail;
  bool detailChanged = false;
  if (m_options.details) {
    linked = requirement.IsUseLinkedDocument();
    if (linked) {
      rtf = ReplaceInRtf(requirement.GetLinkedDocumentString(), find, with);
      detailChanged = !rtf.empty();
    } else {
      detail = requirement.get_DetailText();
      detailChanged = ReplaceOccurrences(detail, find, with) > 0;
    }
  }
  // Everything up to here worked on copies, so a requirement without a match is neither locked nor
  // saved.
  if (!nameChanged && !detailChanged) return;

  const std::string label = requirement.GetRequirementID().empty() ? name : requirement.GetRequirementID();
  // The lock comes before the first put, so a refusal leaves the object's texts as they were and
  // needs no Refresh.
  if (m_bSecurity && !requirement.SetExclusiveLock(true)) {
    m_outcome.notSaved.push_back(label + ": " + ResourceString(kMsgReplaceNotLocked));
    return;
  }
  if (nameChanged) requirement.put_Name(name);
  bool ready = true;
  std::string reason;
  if (detailChanged && linked) {
    const std::string path = m_tempRtfPath();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << rtf;
    out.close();
    // close flushes what is still buffered, so testing the stream after it catches a failed open,
    // write or flush alike.
    if (!out) {
      // A document cut short would be stored as the requirement's detail.
      ready = false;
      reason = ResourceString(kMsgReplaceNotSaved);
    } else {
      ready = requirement.SetLoadLinkedDocumentFilename(path);
    }
  } else if (detailChanged) {
    requirement.put_DetailText(detail);
  }
  // A failed file step leaves ready false and skips the save; a new name already put on the object
  // is then dropped by the Refresh below.
  const bool saved = ready && requirement.UpdateWithRelation(false);
  // reason is already set when the file could not be written; otherwise the object's last error is
  // read here, before Refresh and the unlocking make further calls on it.
  if (!saved && reason.empty()) reason = Reason(requirement.GetLastError());
  // What was not stored must not stay on the shared object, where the views and the next save
  // of anything would take it.
  if (!saved) requirement.Refresh();
  // Success and failure both pass here to give the lock back, so no return may be added between
  // taking the lock and this line.
  if (m_bSecurity) requirement.SetExclusiveLock(false);
  if (saved)
    m_outcome.saved.push_back(requirement.get_TLAID());
  else
    m_outcome.notSaved.push_back(label + ": " + reason);
}

void ReplaceWalker::ReplaceInPackage(tessaly::_Package& package) {
  if (!m_options.packageNames) return;
  std::string name = package.get_Name();
  if (ReplaceOccurrences(name, m_options.find, m_options.replacement) == 0) return;
  // The object still holds the old name, which is kept for the failure line because name already
  // carries the replacement.
  const std::string before = package.get_Name();
  package.put_Name(name);
  if (package.Update()) {
    m_outcome.saved.push_back(package.get_TLAID());
    return;
  }
  m_outcome.notSaved.push_back(before + ": " + Reason(package.GetLastError()));
  package.Refresh();
}

}  // namespace dorvane
