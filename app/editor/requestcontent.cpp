/*
 * Fills the primary summary, alias and detail fields from a requirement and writes them back when
 * the editor applies the page. A load runs with loading_ set, so the change handlers ignore it;
 * afterwards modified_ limits the editor to one notice and detailChanged_ decides whether the
 * detail is written. Applying checks the summary first, then writes the detail, then the name and
 * alias. When the written detail is known to read back as shown, a flag lets the following reset
 * skip the full reload.
 */
#include "editor/requestcontent.h"

#include <QGridLayout>
#include <QLabel>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/requirementsaver.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

using editorids::kEnterSummary;
using editorids::kSummaryCaption;
constexpr uint32_t kExceedsQuestion = 508;
constexpr const char* kNoName = "(no name)";

}  // namespace

bool WriteDetailPane(CXRichEditCtrl& pane, const DorvaneSession& session, tessaly::_Requirement& requirement) {
  // Both branches end with the old RTFDetail attribute removed and the linked-document flag set to
  // match the form just written, so a requirement that changes format does not keep a mark of the
  // previous one.
  if (session.bUseExFormat != 0) {
    // The file first: a detail that cannot be written leaves the requirement as it was.
    std::string path;
    // MakeTempFileName reports failure by throwing; it is turned into a message and false here, as
    // a failed SaveRTFFile is, so callers have one result to test.
    try {
      path = MakeTempFileName() + ".rtf";
    } catch (const std::system_error& e) {
      ShowMessageBox(SaveErrorMessage(e.what()));
      return false;
    }
    if (!pane.SaveRTFFile(path)) {
      ShowMessageBox(SaveErrorMessage(path));
      return false;
    }
    requirement.DelExtendedAttribute("RTFDetail");
    requirement.SetLoadLinkedDocumentFilename(path);
    requirement.SetUseLinkedDocument(true);
    return true;
  }
  requirement.DelExtendedAttribute("RTFDetail");
  std::string rtf;
  pane.GetRTFText(CXRichEditCtrl::TextFormat::Rtf, rtf);
  requirement.put_RTFEDDetail(rtf);
  requirement.SetUseLinkedDocument(false);
  return true;
}

DescriptionSheet::DescriptionSheet(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Description", editor, parent) {}

void DescriptionSheet::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  summary_->setFocus();
}

void DescriptionSheet::Track(CXEdit* edit) {
  // A page without an alias passes null, which is skipped. textEdited is emitted for typing but
  // not for a programmatic setText.
  if (edit) connect(edit, &QLineEdit::textEdited, this, &DescriptionSheet::OnTextChanged);
}

void DescriptionSheet::Track(CXRichEditCtrl* pane) {
  connect(pane, &CXRichEditCtrl::richEditModified, this, &DescriptionSheet::OnDetailModified);
}

void DescriptionSheet::SetModifiedColors(std::initializer_list<CXEdit*> edits,
                                         std::initializer_list<CXRichEditCtrl*> panes) {
  // The option is read as a decimal number: "255" gives 255, while an empty or non-numeric value
  // gives 0. Zero means no colour is set, so black cannot be chosen.
  const COLORREF changed = static_cast<COLORREF>(std::strtoul(Session().Option("ModifiedBkColor").c_str(), nullptr, 10));
  if (changed == 0) return;
  for (CXEdit* edit : edits)
    if (edit) edit->SetModifiedBkColor(changed);
  for (CXRichEditCtrl* pane : panes) pane->SetModifiedColor(changed);
}

// Does not touch loading_ or the change flags itself; the caller sets loading_ before and clears
// the flags after. A null font leaves the pane's font alone.
void DescriptionSheet::LoadPrimary(tessaly::_Requirement* r, const QFont* font) {
  if (!r) {
    summary_->SetText(QString());
    if (alias_) alias_->SetText(QString());
    pane_->SetRTFText(CXRichEditCtrl::TextFormat::PlainText, "");
    if (font) pane_->SetFont(*font, true);
    return;
  }
  summary_->SetText(QString::fromStdString(r->get_Name()));
  if (alias_) alias_->SetText(QString::fromStdString(r->get_Alias()));
  SetDetail(*pane_, *r, font, Session());
}

bool DescriptionSheet::ReloadStoredPrimary(tessaly::_Requirement* r) {
  // The flag is taken and cleared in one step, so one save permits one shortcut; a second reset
  // without a new write returns false and needs a full load.
  const bool stored = std::exchange(detailStoredAsShown_, false);
  if (!stored || !r) return false;
  loading_ = true;
  summary_->SetText(QString::fromStdString(r->get_Name()));
  if (alias_) alias_->SetText(QString::fromStdString(r->get_Alias()));
  pane_->SettleAsStored();
  modified_ = false;
  detailChanged_ = false;
  loading_ = false;
  return true;
}

// Tells the editor once per load: after the first change modified_ stays true until a load or a
// successful ReloadStoredPrimary clears it.
void DescriptionSheet::OnTextChanged() {
  if (loading_ || modified_) return;
  NotifyModified();
  modified_ = true;
}

void DescriptionSheet::OnDetailModified() {
  if (loading_) return;
  // Set before OnTextChanged, which returns early when the summary was already edited; the detail
  // would otherwise go unwritten.
  detailChanged_ = true;
  OnTextChanged();
}

bool DescriptionSheet::CheckSummary(std::string& summary, bool silent) {
  if (summary.empty()) {
    if (silent) {
      summary = kNoName;
      return true;
    }
    ActivatePage();
    ShowMessageBox(ResourceString(kEnterSummary));
    return false;
  }
  // Counts code points, not UTF-16 units, so a character outside the basic plane counts once. 240
  // characters pass without a question, 241 raise it.
  const qsizetype characters = QString::fromStdString(summary).toUcs4().size();
  if (characters > kSummaryLimit && !silent) {
    ActivatePage();
    const std::string question = FormatText(ResourceString(kExceedsQuestion).c_str(),
                                            ResourceString(kSummaryCaption).c_str(), kSummaryLimit, kSummaryLimit);
    using namespace valdo::win;
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO) return false;
  }
  return true;
}

bool DescriptionSheet::ApplyPrimary(tessaly::_Requirement& r, bool silent) {
  detailStoredAsShown_ = false;
  std::string summary = summary_->GetText().toStdString();
  if (!CheckSummary(summary, silent)) return false;
  if (detailChanged_) {
    // Comes before put_Name, so a detail that cannot be written also leaves the name and alias
    // unchanged. detailChanged_ is not cleared here, so a repeated attempt writes the detail
    // again.
    if (!WriteDetailPane(*pane_, Session(), r)) return false;
    // Known now, from the pane's model, so that the load after the save need not read the
    // stored detail back to find it shows the same.
    QFont font;
    // Stays false when the detail was not written, with the extended format on, or when no font
    // can be made; the page then has to be loaded in full.
    detailStoredAsShown_ = Session().bUseExFormat == 0 && CreateDetailFont(Session(), font, 0) &&
                           pane_->ReadsBackAsShown(font);
  }
  r.put_Name(summary);
  if (alias_) r.put_Alias(alias_->GetText().toStdString());
  return true;
}

CRequestContent::CRequestContent(int templateId, EditorController& editor, QWidget* parent)
    : DescriptionSheet(templateId, editor, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(9, 9, 9, 9);
  summary_ = new CXEdit(this);
  summary_->setObjectName("1068");
  // Only this template has an alias; with others alias_ stays null, which is why each use of it is
  // tested.
  if (templateId == 378) {
    grid->addWidget(new QLabel("Summary:", this), 0, 0);
    grid->addWidget(summary_, 0, 1);
    alias_ = new CXEdit(this);
    alias_->setObjectName("1469");
    grid->addWidget(new QLabel("Alias:", this), 1, 0);
    grid->addWidget(alias_, 1, 1);
  } else {
    grid->addWidget(new QLabel("Summary:", this), 0, 0, 1, 2);
    grid->addWidget(summary_, 1, 0, 1, 2);
  }
  grid->addWidget(new QLabel("Detail:", this), 2, 0, 1, 2);
  pane_ = new CXRichEditCtrl(Session(), this);
  pane_->setObjectName("1075");
  pane_->Create();
  grid->addWidget(pane_, 3, 0, 1, 2);
  grid->setRowStretch(3, 1);

  // Font and colours are set before the fields are tracked, so setting them up cannot count as an
  // edit.
  UpdateFont();
  SetModifiedColors({summary_, alias_}, {pane_});
  Track(summary_);
  Track(alias_);
  Track(pane_);
}

CRequestContent::~CRequestContent() = default;

void CRequestContent::SetReadOnly(bool readOnly) {
  summary_->SetReadOnly(readOnly);
  if (alias_) alias_->SetReadOnly(readOnly);
  pane_->SetReadOnly(readOnly);
}

void CRequestContent::UpdateFont() {
  QFont font;
  if (CreateDetailFont(Session(), font, 0)) pane_->SetFont(font, true);
}

void CRequestContent::InitData() {
  loading_ = true;
  // A full load cancels a shortcut left over from an earlier write, which would otherwise be
  // applied to whatever is loaded now.
  detailStoredAsShown_ = false;
  QFont font;
  const bool haveFont = CreateDetailFont(Session(), font, 0);
  valdo::com::ComPtr<tessaly::_Requirement> r = IsNewRequirement() ? nullptr : GetRequirement();
  LoadPrimary(r.Get(), haveFont ? &font : nullptr);
  modified_ = false;
  detailChanged_ = false;
  loading_ = false;
}

bool CRequestContent::OnApply(bool silent) {
  valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  return r && ApplyPrimary(*r, silent);
}

bool CRequestContent::ResetLoaded() {
  return !IsNewRequirement() && ReloadStoredPrimary(GetRequirement().Get());
}

}  // namespace dorvane

#include "moc_requestcontent.cpp"
