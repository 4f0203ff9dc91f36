/*
 * Deletes the relation between two requirements, at once when both ends are given, or after the
 * user picks the other end from a list. DeleteRelation is the entry point: without a second
 * requirement it fills the combo box and runs the dialog, whose OK handler confirms and deletes in
 * the same way. Both paths store the two handles in sourceId_ and targetId_ only after the
 * deletion has succeeded.
 */
#include "lists/relationdeletedialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/datacallerror.h"
#include "data/session.h"
#include "lists/listservices.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"

namespace dorvane {

namespace com = valdo::com;
namespace win = valdo::win;
using tessaly::_Requirement;

CRelationDeleteDialog::CRelationDeleteDialog(const DorvaneSession& session, com::ComPtr<_Requirement> first,
                                             com::ComPtr<_Requirement> second, QWidget* parent)
    : QDialog(parent), session_(session), first_(std::move(first)), second_(std::move(second)) {
  // Only the first requirement is mandatory; a null second one makes DeleteRelation show the
  // dialog.
  if (!first_) throw DataCallError(com::E_POINTER, "no requirement for the relation", _Requirement::kIID);
  setObjectName(QStringLiteral("157"));
  setWindowTitle(QStringLiteral("Delete Relationship"));
  from_ = new QLabel(this);
  from_->setObjectName(QStringLiteral("1148"));
  auto* what = new QLabel(QStringLiteral("Delete the following relationship:"), this);
  choice_ = new QComboBox(this);
  choice_->setObjectName(QStringLiteral("1150"));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("IDOK"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("IDCANCEL"));
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(choice_, &QComboBox::currentIndexChanged, this, [this] { OnSelChange(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(from_);
  layout->addWidget(what);
  layout->addWidget(choice_);
  layout->addLayout(buttons);
}

CRelationDeleteDialog::~CRelationDeleteDialog() = default;

std::string CRelationDeleteDialog::EntryText(_Requirement& requirement) {
  return requirement.GetRequirementID() + " " + requirement.get_Name();
}

bool CRelationDeleteDialog::Confirmed(_Requirement& second) const {
  // Any value but "true", an empty one included, counts as consent without a question.
  if (!IsTrueText(session_.Option("ConfirmDelete"))) return true;
  const std::string question =
      FormatText(ResourceString(284).c_str(), EntryText(*first_).c_str(), EntryText(second).c_str());
  return ShowMessageBox(question, win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

int CRelationDeleteDialog::DeleteRelation() {
  if (!second_) {
    // Runs before exec, so the box is filled when the dialog appears.
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 0;
  }
  if (!Confirmed(*second_)) return 0;
  if (!first_->DeleteRelation(second_->get_TLAID())) {
    ShowMessageBox(ResourceString(407));
    return 0;
  }
  sourceId_ = first_->get_TLAID();
  targetId_ = second_->get_TLAID();
  return 1;
}

void CRelationDeleteDialog::OnInitDialog() {
  from_->setText(QString::fromStdString(FormatText("From %s:", EntryText(*first_).c_str())));
  com::ComPtr<tessaly::_ElementList> incoming = first_->GetRelatedRequirements(1);
  com::ComPtr<tessaly::_ElementList> outgoing = first_->GetRelatedRequirements(0);
  if (!incoming || !outgoing) {
    ShowMessageBox(ResourceString(239));
    return;
  }
  auto add = [this](tessaly::_ElementList& list, bool skipChanges) {
    for (int32_t i = 0, n = list.Count(); i < n; ++i) {
      auto requirement = list.GetAt(i).As<_Requirement>();
      // Change requirements are left out of the incoming side only; the outgoing list is added
      // with skipChanges false.
      if (!requirement || (skipChanges && requirement->get_IsChange())) continue;
      const std::string text = EntryText(*requirement);
      choice_->addItem(QString::fromStdString(text));
      // The shown text is the key by which OnSelChange and OnOK find the requirement again.
      entries_[text] = requirement;
    }
  };
  add(*incoming, true);
  add(*outgoing, false);
  choice_->setEnabled(choice_->count() > 0);
  // Adding the first item already fires the index signal, but before its entry is in the map, so
  // OK was disabled then. With no items the signal does not fire at all. This call sets the final
  // state in both cases.
  OnSelChange();
}

void CRelationDeleteDialog::OnSelChange() {
  ok_->setEnabled(entries_.count(choice_->currentText().toStdString()) > 0);
}

void CRelationDeleteDialog::OnOK() {
  const std::string text = choice_->currentText().toStdString();
  auto it = entries_.find(text);
  // With an empty box the text is empty and has no entry, so the dialog closes as if cancelled.
  if (it == entries_.end()) {
    TraceLog("CRelationDeleteDialog::OnOK Warning %s", text.c_str());
    reject();
    return;
  }
  second_ = it->second;
  // Answering No leaves the dialog open; the next OK replaces second_ with the new choice.
  if (!Confirmed(*second_)) return;
  if (!first_->DeleteRelation(second_->get_TLAID())) {
    reject();
    return;
  }
  sourceId_ = first_->get_TLAID();
  targetId_ = second_->get_TLAID();
  // Makes exec return Accepted, which DeleteRelation turns into 1.
  QDialog::accept();
}

}  // namespace dorvane
