/*
 * Puts one requirement editor under a bar with a caption and two buttons and ties it to a host
 * object that takes the decisions. Control runs in a circle: buttons, actions and the editor's
 * modified signal call the host, the host drives the editor through the HostedEditor overrides at
 * the end, which hand on to the editor or its controller, and the host then calls ShowHostState to
 * bring the bar up to date. The bar's widgets and the editor have to exist before the host is
 * made, because its first load uses them.
 */
#include "editor/requirementdialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/dorvanedata.h"
#include "editor/pagelist.h"
#include "editor/request.h"
#include "editor/requestsheet.h"
#include "shell/frame/mainframe.h"
#include "shell/waitcursor.h"

namespace dorvane {

namespace {

constexpr int kSaveCommand = 32914;
constexpr int kNewCommand = 32800;

}  // namespace

// The host is created after the widgets and before the connections, whose lambdas use host_.
CRequirementDialog::CRequirementDialog(EditorContext context, std::function<void(int, int32_t, int32_t)> broadcast,
                                       QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
  setObjectName("302");
  caption_ = new QLabel(this);
  caption_->setObjectName("1068");
  update_ = MakePageButton(this, "1248", "&Update");
  new_ = MakePageButton(this, "1200", "&New");
  auto* bar = new QHBoxLayout;
  bar->addWidget(caption_, 1);
  bar->addWidget(update_);
  bar->addWidget(new_);
  editor_ = new CRequest(0, context_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(bar);
  layout->addWidget(editor_, 1);

  RequirementHost::Services services;
  services.data = context_.data;
  CMainFrame* frame = context_.frame;
  // The frame pointer is captured by value. Without a frame the selection reads as 0, which the
  // host takes as no element.
  services.currentTreeItem = [frame] { return frame ? frame->GetCurrentTreeItem() : 0; };
  services.changed = [this] { ShowHostState(); };
  // The cast is needed because HostedEditor is a private base: the conversion is allowed here but
  // not inside make_unique.
  host_ = std::make_unique<RequirementHost>(static_cast<HostedEditor&>(*this), std::move(services));

  auto* save = new QAction(this);
  save->setObjectName("cmd" + QString::number(kSaveCommand));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  // Ctrl+U works only while the focus is in this form or one of its children.
  save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(save);
  auto* newOne = new QAction(this);
  newOne->setObjectName("cmd" + QString::number(kNewCommand));
  addAction(newOne);
  // Action and button both go through OnUpdateButton rather than straight to the host, so that
  // they share the wait cursor and the focus handling.
  connect(save, &QAction::triggered, this, &CRequirementDialog::OnUpdateButton);
  connect(update_, &QPushButton::clicked, this, &CRequirementDialog::OnUpdateButton);
  connect(newOne, &QAction::triggered, this, [this] { host_->OnNew(); });
  connect(new_, &QPushButton::clicked, this, [this] { host_->OnNew(); });
  connect(editor_, &CRequest::editorModified, this, [this](bool modified) { host_->SetModified(modified); });
  connect(editor_, &CRequest::updateSheet, this, [broadcast = std::move(broadcast)](int kind, int value, int param) {
    // Calling an empty std::function throws, so a form made without a broadcast drops the update.
    if (broadcast) broadcast(kind, value, param);
  });

  // The controller is set to a new requirement (0) first, as LoadEditor fills the pages and builds
  // the caption from it. LoadEditor does not show the buttons; they stay hidden until the first
  // SwitchRequirement sets ButtonsShown.
  editor_->Controller().SetRequirement(0, true);
  host_->LoadEditor();
}

CRequirementDialog::~CRequirementDialog() = default;

// Takes the whole state from the host each time, so it does not matter which part changed. It
// needs host_ set, which holds because the host's constructor does not call changed.
void CRequirementDialog::ShowHostState() {
  update_->setEnabled(host_->UpdateEnabled());
  new_->setEnabled(host_->NewEnabled());
  update_->setVisible(host_->ButtonsShown());
  new_->setVisible(host_->ButtonsShown());
  caption_->setText(QString::fromStdString(host_->Caption()));
}

void CRequirementDialog::OnUpdateButton() {
  {
    // The inner block ends the wait cursor before the focus moves.
    WaitCursor wait;
    host_->Save(false);
  }
  // Runs whether or not the save succeeded; the current page can be null.
  if (CRequestSheet* page = editor_->Page(editor_->Controller().CurrentPage())) page->SetInitialFocus();
}

int32_t CRequirementDialog::GetTLAID() { return editor_->Controller().GetTLAID(); }
bool CRequirementDialog::ConfirmDiscardChanges() { return editor_->Controller().ConfirmDiscardChanges(); }
void CRequirementDialog::EndEdit() { editor_->Controller().EndEdit(); }

// The host switches this off and on around InitData, so that the pages are not painted half
// filled.
void CRequirementDialog::SetRedraw(bool on) {
  editor_->setUpdatesEnabled(on);
  if (on) editor_->update();
}

void CRequirementDialog::SetRequirement(int32_t tlaid, bool notifyOld) {
  editor_->Controller().SetRequirement(tlaid, notifyOld);
}
void CRequirementDialog::SetParentTLAID(int32_t parent) { editor_->Controller().SetParentTLAID(parent); }
void CRequirementDialog::SetNewRequirementCategory(int index) { editor_->Controller().SetNewRequirementCategory(index); }
uint32_t CRequirementDialog::GetParentLockMessage() { return editor_->Controller().GetParentLockMessage(); }

std::string CRequirementDialog::GetParentLockText(uint32_t message) {
  return editor_->Controller().ParentLockText(message);
}
void CRequirementDialog::InitData() { editor_->Controller().InitData(false); }
void CRequirementDialog::FocusCurrentPage() { editor_->Controller().FocusCurrentSheet(); }
bool CRequirementDialog::Update(bool quiet) { return editor_->Controller().Update(quiet); }
std::string CRequirementDialog::BuildCaption() { return editor_->Controller().BuildCaption(false); }
// Shown without the focus: a lock deferred at selection stays owed until the user enters.
void CRequirementDialog::SelectElement(int32_t tlaid) { editor_->Controller().SelectElement(tlaid, false); }
void CRequirementDialog::SelectSheet(int index) { editor_->Controller().SelectSheet(index, false); }
void CRequirementDialog::CreateSheets() { editor_->Controller().CreateSheets(false); }
void CRequirementDialog::UpdateFont() { editor_->Controller().UpdateFont(); }
void CRequirementDialog::ReloadLookups() { editor_->ReloadLookups(); }
// Passes the hint to the editor's pages only; it does not go through broadcast and so does not
// reach other views.
void CRequirementDialog::UpdateSheet(int kind, CDorvaneHint* hint) { editor_->SendToAllPages(kind, hint); }

}  // namespace dorvane

#include "moc_requirementdialog.cpp"
