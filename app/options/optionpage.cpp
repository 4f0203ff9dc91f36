/*
 * Makes a page's widgets on first use, applies a read-only mark whenever both exist, and passes
 * edits and questions on to the sheet.
 */
#include "options/optionpage.h"

#include "options/optiondialog.h"

namespace dorvane {

OptionPage::OptionPage(QString caption, QWidget* parent) : QWidget(parent), caption_(std::move(caption)) {}

OptionPage::~OptionPage() = default;

void OptionPage::EnsureMade() {
  if (made_) return;
  // Set before the hooks run, so a SetReadOnly call inside OnInitPage reaches the widgets at once.
  made_ = true;
  MakeWidgets();
  OnInitPage();
  if (readOnly_) ApplyReadOnly();
}

void OptionPage::SetReadOnly() {
  readOnly_ = true;
  if (made_) ApplyReadOnly();
}

intptr_t OptionPage::OnQuerySiblings(int, const std::string&) { return 0; }

void OptionPage::SetModified(bool modified) {
  if (sheet_) sheet_->SetModified(modified);
}

intptr_t OptionPage::QuerySiblings(int code, const std::string& name) {
  return sheet_ ? sheet_->QuerySiblings(code, name) : 0;
}

}  // namespace dorvane

#include "moc_optionpage.cpp"
