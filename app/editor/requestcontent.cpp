#include "editor/requestcontent.h"

#include <QGridLayout>
#include <QLabel>
#include <cstdlib>
#include <system_error>

#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/requirementsaver.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"

namespace dorvane {

namespace {

constexpr uint32_t kEnterSummary = 268;
constexpr uint32_t kSummaryCaption = 174;
constexpr uint32_t kExceedsQuestion = 508;
constexpr const char* kNoName = "(no name)";

}  // namespace

bool CheckSummary(CRequestSheet& page, std::string& summary, bool silent) {
  if (summary.empty()) {
    if (silent) {
      summary = kNoName;
      return true;
    }
    page.ActivatePage();
    ShowMessageBox(ResourceString(kEnterSummary));
    return false;
  }
  const qsizetype characters = QString::fromStdString(summary).toUcs4().size();
  if (characters > kSummaryLimit && !silent) {
    page.ActivatePage();
    const std::string question = FormatText(ResourceString(kExceedsQuestion).c_str(),
                                            ResourceString(kSummaryCaption).c_str(), kSummaryLimit, kSummaryLimit);
    using namespace valdo::win;
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO) return false;
  }
  return true;
}

bool WriteDetail(CXRichEditCtrl& pane, tessaly::_Requirement& requirement, const DorvaneSession& session) {
  requirement.DelExtendedAttribute("RTFDetail");
  if (session.bUseExFormat != 0) {
    std::string path;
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
    requirement.SetLoadLinkedDocumentFilename(path);
    requirement.SetUseLinkedDocument(true);
    return true;
  }
  std::string rtf;
  pane.GetRTFText(CXRichEditCtrl::TextFormat::Rtf, rtf);
  requirement.put_RTFEDDetail(rtf);
  requirement.SetUseLinkedDocument(false);
  return true;
}

CRequestContent::CRequestContent(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Description", editor, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(9, 9, 9, 9);
  summary_ = new CXEdit(this);
  summary_->setObjectName("1068");
  const bool withAlias = templateId == 378;
  if (withAlias) {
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

  UpdateFont();
  const COLORREF changed = static_cast<COLORREF>(std::strtoul(Session().Option("ModifiedBkColor").c_str(), nullptr, 10));
  if (changed != 0) {
    summary_->SetModifiedBkColor(changed);
    if (alias_) alias_->SetModifiedBkColor(changed);
    pane_->SetModifiedColor(changed);
  }
  connect(summary_, &QLineEdit::textEdited, this, &CRequestContent::OnTextChanged);
  if (alias_) connect(alias_, &QLineEdit::textEdited, this, &CRequestContent::OnTextChanged);
  connect(pane_, &CXRichEditCtrl::richEditModified, this, &CRequestContent::OnDetailModified);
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
  QFont font;
  const bool haveFont = CreateDetailFont(Session(), font, 0);
  valdo::com::ComPtr<tessaly::_Requirement> r = IsNewRequirement() ? nullptr : GetRequirement();
  if (!r) {
    summary_->SetText(QString());
    if (alias_) alias_->SetText(QString());
    pane_->SetRTFText(CXRichEditCtrl::TextFormat::PlainText, "");
    if (haveFont) pane_->SetFont(font, true);
  } else {
    summary_->SetText(QString::fromStdString(r->get_Name()));
    if (alias_) alias_->SetText(QString::fromStdString(r->get_Alias()));
    SetDetail(*pane_, *r, haveFont ? &font : nullptr, Session());
  }
  modified_ = false;
  detailChanged_ = false;
  loading_ = false;
}

void CRequestContent::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  summary_->setFocus();
}

void CRequestContent::OnTextChanged() {
  if (loading_ || modified_) return;
  NotifyModified();
  modified_ = true;
}

void CRequestContent::OnDetailModified() {
  if (loading_) return;
  detailChanged_ = true;
  OnTextChanged();
}

bool CRequestContent::OnApply(bool silent) {
  valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  if (!r) return false;
  std::string summary = summary_->GetText().toStdString();
  if (!CheckSummary(*this, summary, silent)) return false;
  if (detailChanged_ && !WriteDetail(*pane_, *r, Session())) return false;
  r->put_Name(summary);
  if (alias_) r->put_Alias(alias_->GetText().toStdString());
  return true;
}

}  // namespace dorvane
