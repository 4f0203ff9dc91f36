/*
 * Shows the paths of the project's requirements root and use case packages and lets the user pick
 * others. A pick goes through a chooser dialog, is held as a package id in its role and shown as a
 * path, and reaches the project only on apply. Both buttons share one routine, which works on
 * whichever role it is given. A new root can also lead to a reload of the project.
 */
#include "options/optionpackage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/dorvanedata.h"
#include "data/packagechooser.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
constexpr uint32_t kTitleRequirements = 142;
constexpr uint32_t kTitleUseCases = 139;
constexpr uint32_t kMsgReloadForRoot = 151;

std::string NodePath(const valdo::com::ComPtr<tessaly::_Package>& package) {
  return package ? package->GetTLNodePath() : std::string();
}
}  // namespace

COptionPackage::COptionPackage(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("Packages"), parent), context_(context) {
  setObjectName("Packages");
}

COptionPackage::~COptionPackage() = default;

void COptionPackage::MakeWidgets() {
  auto* grid = new QGridLayout(this);
  requirements_ = new QLineEdit(this);
  requirements_->setObjectName("1342");
  requirements_->setReadOnly(true);
  useCases_ = new QLineEdit(this);
  useCases_->setObjectName("1344");
  useCases_->setReadOnly(true);
  requirementsBrowse_ = new QPushButton(tr("Browse"), this);
  requirementsBrowse_->setObjectName("1347");
  useCasesBrowse_ = new QPushButton(tr("Browse"), this);
  useCasesBrowse_->setObjectName("1348");
  grid->addWidget(new QLabel(tr("Requirements Package:"), this), 0, 0);
  grid->addWidget(requirements_, 1, 0);
  grid->addWidget(requirementsBrowse_, 1, 1);
  grid->addWidget(new QLabel(tr("Use Cases Package:"), this), 2, 0);
  grid->addWidget(useCases_, 3, 0);
  grid->addWidget(useCasesBrowse_, 3, 1);
  grid->setRowStretch(4, 1);
  // Browse writes through role.edit, so both roles need their field before a button can be
  // clicked.
  root_.edit = requirements_;
  useCase_.edit = useCases_;
  connect(requirementsBrowse_, &QPushButton::clicked, this, [this] { Browse(root_, kTitleRequirements, true); });
  connect(useCasesBrowse_, &QPushButton::clicked, this, [this] { Browse(useCase_, kTitleUseCases, false); });
}

void COptionPackage::OnInitPage() {
  if (context_.projectOpen && context_.data) {
    useCases_->setText(Q(NodePath(context_.data->GetUsecasePackage())));
    requirements_->setText(Q(NodePath(context_.data->GetRootPackage())));
  } else {
    SetReadOnly();
  }
  // 0 stands for no pick, so OnApply leaves that package alone.
  root_.chosen = useCase_.chosen = 0;
}

void COptionPackage::ApplyReadOnly() {
  if (!requirementsBrowse_) return;
  requirementsBrowse_->setEnabled(false);
  useCasesBrowse_->setEnabled(false);
}

void COptionPackage::Browse(Role& role, uint32_t title, bool root) {
  CDorvaneData* data = context_.data;
  if (!data || !data->m_dialogs.createPackageChooser) return;
  // The dialog is made on the first click and kept in the role, so its title and starting package
  // are set only then.
  if (!role.dialog) {
    role.dialog = data->m_dialogs.createPackageChooser(*data);
    if (!role.dialog) return;
    role.dialog->EnableAddNew(true);
    role.dialog->SetTitle(title);
    auto current = root ? data->GetRootPackage() : data->GetUsecasePackage();
    if (current) role.dialog->SetInitialPackage(current->get_TLAID());
  }
  if (role.dialog->DoModal() != win::IDOK) return;
  int32_t id = role.dialog->GetSelectedPackageID();
  if (id == 0) return;
  role.edit->setText(Q(NodePath(data->GetPackageByTLID(id))));
  role.chosen = id;
  SetModified();
}

// A refused package ends the apply with the picks kept, so the next apply tries again. If 57 was
// picked as root and nothing for use cases, only SetRootPackage(57) is called.
bool COptionPackage::OnApply() {
  CDorvaneData* data = context_.data;
  if (!data) return true;
  if (root_.chosen && !data->SetRootPackage(root_.chosen)) return false;
  if (useCase_.chosen && !data->SetUsecasePackage(useCase_.chosen)) return false;
  if (root_.chosen &&
      ShowMessageBox(OptionText(kMsgReloadForRoot), win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES) {
    // Zeroed before the callback, so an apply during or after the reload does not set the same
    // packages again.
    root_.chosen = useCase_.chosen = 0;
    if (context_.reloadProject) context_.reloadProject();
  }
  return true;
}

bool COptionPackage::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

}  // namespace dorvane

#include "moc_optionpackage.cpp"
