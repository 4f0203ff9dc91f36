/*
 * Hosts one requirement editor in a modal window and passes work between its buttons, the editor's
 * controller and the callbacks of the context. Callers first choose what to show; those setters
 * inform the controller and store caption, page or element, and the first show event then loads it
 * all through Initialise and LoadRequirement. Signals from the editor switch OK and Apply, and the
 * enabled state of OK doubles as the mark for unsaved changes that CanClose reads. Every way out,
 * and every move to a neighbour, asks its questions before anything is replaced.
 */
#include "editor/requestdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/pagelist.h"
#include "editor/request.h"
#include "editor/requestsheet.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/tracelog.h"
#include "shell/waitcursor.h"
#include "shell/windowplacement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace {

constexpr uint32_t kNewRequirementCaption = 164;
constexpr uint32_t kNewChangeCaption = 331;
constexpr uint32_t kCreateAndNext = 645;
constexpr uint32_t kCancelChangeQuestion = 323;
// The window as its template draws it, in pixels.
constexpr int kDialogDesignWidth = 590;
constexpr int kDialogDesignHeight = 454;

QString Text(uint32_t id) { return QString::fromStdString(ResourceString(id)); }

// The object type sits in some bits of the id, so the mask is needed before comparing.
// LoadRequirement uses this to offer the original just for a parent that is itself a requirement.
bool IsRequirement(int32_t tlaid) { return (tlaid & tessaly::kObjectTypeMask) == tessaly::TypeRequirement; }

}  // namespace

CRequestDialog::CRequestDialog(int mode, EditorContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName("106");
  setWindowTitle("Requirement");
  setSizeGripEnabled(true);
  // Must use context_: the parameter has already been moved from in the initialiser list.
  editor_ = new CRequest(mode, context_, this);
  caption_ = Text(mode == 1 ? kNewChangeCaption : kNewRequirementCaption);

  original_ = MakePageButton(this, "1195", "Original &Requirement");
  up_ = MakePageButton(this, "1053", "&Up");
  down_ = MakePageButton(this, "1196", "&Down");
  ok_ = MakePageButton(this, "1", "&OK");
  ok_->setDefault(true);
  cancel_ = MakePageButton(this, "2", "&Cancel");
  apply_ = MakePageButton(this, "1422", "&Apply");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(original_);
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_, 1);
  layout->addLayout(buttons);

  resize(kDialogDesignWidth, kDialogDesignHeight);
  // Taken after resize, because this size is both the minimum set below and the lower bound
  // Initialise applies to the stored size.
  creationSize_ = size();
  setMinimumSize(creationSize_);

  connect(original_, &QPushButton::clicked, this, &CRequestDialog::OnButtonOriginal);
  connect(up_, &QPushButton::clicked, this, &CRequestDialog::OnButtonUp);
  connect(down_, &QPushButton::clicked, this, &CRequestDialog::OnButtonDown);
  connect(ok_, &QPushButton::clicked, this, &CRequestDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CRequestDialog::reject);
  // Passing true matters just for a requirement that was new before the save; for an existing one
  // Apply stores and stays on it.
  connect(apply_, &QPushButton::clicked, this, [this] { Save(true); });
  connect(editor_, &CRequest::editorModified, this, &CRequestDialog::OnEditorModified);
  connect(editor_, &CRequest::updateSheet, this, &CRequestDialog::OnUpdateSheet);
}

// The size is written while the window still has it, and the controller is closed before its
// editor goes. Deleting the editor here ends it while the dialog's members still exist; left to
// Qt, it would be deleted by the base destructor, after them.
CRequestDialog::~CRequestDialog() {
  SaveWindowSize();
  editor_->Controller().Close();
  delete editor_;
}

void CRequestDialog::SetParentTLAID(int32_t parent) { editor_->Controller().SetParentTLAID(parent); }

int CRequestDialog::GetParentLockMessage() { return static_cast<int>(editor_->Controller().GetParentLockMessage()); }

std::string CRequestDialog::GetParentLockText(int message) {
  return editor_->Controller().ParentLockText(static_cast<uint32_t>(message));
}

void CRequestDialog::SetNewRequirementCategory(int index) {
  editor_->Controller().SetNewRequirementCategory(index);
  caption_ = QString::fromStdString(editor_->Controller().BuildCaption(false));
}

// Id 0 means a new requirement, captioned by mode. For another id, a null object from the
// controller gives false and leaves the old caption. The widgets are not refilled here:
// LoadRequirement has to follow, as it does in Initialise and Move.
bool CRequestDialog::SetRequirement(int32_t tlaid) {
  EditorController& c = editor_->Controller();
  c.SetRequirement(tlaid, true);
  if (tlaid == 0) {
    caption_ = Text(c.Mode() == 1 ? kNewChangeCaption : kNewRequirementCaption);
    return true;
  }
  if (!c.GetRequirement()) return false;
  caption_ = QString::fromStdString(c.BuildCaption(false));
  return true;
}

void CRequestDialog::SetActivePage(int page) { activePage_ = page; }

// An element that belongs to no page is refused and leaves the earlier start element in place.
bool CRequestDialog::SelectElement(int32_t element) {
  if (EditorController::PageOfElement(element) < 0) return false;
  startElement_ = element;
  return true;
}

void CRequestDialog::SetRevision(valdo::com::ComPtr<tessaly::_Requirement> revision) {
  editor_->Controller().SetRevision(std::move(revision));
  caption_ = QString::fromStdString(editor_->Controller().BuildCaption(true));
}

void CRequestDialog::SetViewOnly(bool viewOnly) { editor_->Controller().SetViewOnly(viewOnly); }

valdo::com::ComPtr<tessaly::_Requirement> CRequestDialog::GetRequirement() {
  return editor_->Controller().GetRequirement();
}

// Show events can come more than once, for instance after hiding, so the flag keeps a later one
// from reloading over typed values.
void CRequestDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!initialised_) Initialise();
}

void CRequestDialog::Initialise() {
  initialised_ = true;
  TraceLog("CRequestDialog::OnInitDialog START");
  const int cx = GetProfileInt(kSettingsSection, "ReqDlgCX", creationSize_.width());
  const int cy = GetProfileInt(kSettingsSection, "ReqDlgCY", creationSize_.height());
  // The stored size counts only where it exceeds the creation size: with a creation width of 590,
  // a stored 500 gives 590 and a stored 800 stays 800.
  resize(std::max(cx, creationSize_.width()), std::max(cy, creationSize_.height()));
  // A size stored on a larger screen must not put the buttons below this one.
  PlaceOnScreen(*this);
  previous_ = next_ = 0;
  // Without an active list pane both ids stay 0, which disables Up and Down.
  if (!noNavigation_ && context_.listPaneActive && context_.listPaneActive()) AskAdjacent();
  up_->setEnabled(previous_ != 0);
  down_->setEnabled(next_ != 0);
  // Has to come after the two lines above: it can switch Up and Down off for a new requirement, a
  // revision or a view-only window, but does not switch them on.
  LoadRequirement();
  // Selects pages 1 to TabCount() - 1; the unset -1, 0 and anything beyond the set keep the page
  // that the load left. The start element is applied afterwards and so has the last word.
  if (activePage_ > 0 && activePage_ < editor_->Controller().TabCount()) editor_->Controller().SelectSheet(activePage_);
  if (startElement_ != 0) editor_->Controller().SelectElement(startElement_, false);
  TraceLog("CRequestDialog::OnInitDialog END");
}

// Argument 0 asks for the next row and 1 for the previous one. An id of 0 means there is no
// neighbour, which is also the result without a callback.
void CRequestDialog::AskAdjacent() {
  next_ = context_.adjacentListItem ? context_.adjacentListItem(0) : 0;
  previous_ = context_.adjacentListItem ? context_.adjacentListItem(1) : 0;
}

void CRequestDialog::LoadRequirement() {
  setWindowTitle(caption_);
  EditorController& c = editor_->Controller();
  c.InitData(false);
  c.FocusCurrentSheet();
  // Cleared after InitData, so a modified signal raised while the pages fill cannot leave the
  // buttons enabled and make CanClose ask about changes nobody made.
  ok_->setEnabled(false);
  apply_->setEnabled(false);
  valdo::com::ComPtr<tessaly::_Requirement> r = c.GetRequirement();
  // No object means a requirement not yet stored: it has no place in the list, so there are no
  // neighbours, and an original exists just for a change (mode other than 0) whose parent is a
  // requirement.
  if (!r) {
    original_->setEnabled(c.Mode() != 0 && IsRequirement(c.GetParentTLAID()));
    up_->setEnabled(false);
    down_->setEnabled(false);
    apply_->setText(Text(kCreateAndNext));
  } else if (c.IsRevisionView()) {
    original_->setEnabled(false);
    up_->setEnabled(false);
    down_->setEnabled(false);
  } else {
    original_->setEnabled(r->get_IsChange() && IsRequirement(c.GetParentTLAID()));
    if (c.IsViewOnly()) {
      up_->setEnabled(false);
      down_->setEnabled(false);
    }
  }
}

bool CRequestDialog::Save(bool createNext) {
  WaitCursor wait;
  EditorController& c = editor_->Controller();
  // Read before Update, since a successful store can end the new state and the branch below
  // depends on how it was before.
  const bool wasNew = c.IsNewRequirement();
  const bool ok = c.Update(false);
  if (ok && wasNew && createNext) {
    // The parent id is fetched before the editor switches to id 0 and is handed back as the parent
    // for the next one.
    const int32_t parent = c.GetParentTLAID();
    c.SetParentTLAID(parent);
    c.SetRequirement(0, true);
    LoadRequirement();
  } else if (ok) {
    caption_ = QString::fromStdString(c.BuildCaption(false));
    setWindowTitle(caption_);
    c.FocusCurrentSheet();
  }
  return ok;
}

// EndEdit comes first so that a value still being edited is finished before the checks. The
// controller may then refuse, and after that an enabled OK button, meaning unsaved changes, brings
// up the window's own question. False means stay and leave everything as it is.
bool CRequestDialog::CanClose() {
  EditorController& c = editor_->Controller();
  c.EndEdit();
  if (!c.ConfirmDiscardChanges()) return false;
  if (ok_->isEnabled()) {
    using namespace valdo::win;
    if (ShowMessageBox(ResourceString(kCancelChangeQuestion), MB_YESNO | MB_ICONQUESTION) == IDNO) return false;
  }
  return true;
}

// A failed save keeps the window open. A refusal at the second step does too, but by then the
// requirement is already stored.
void CRequestDialog::accept() {
  if (Save(false) && editor_->Controller().ConfirmDiscardChanges()) QDialog::accept();
}

// Qt also routes Escape and the title bar's close button here, so they ask the same questions as
// Cancel.
void CRequestDialog::reject() {
  if (CanClose()) QDialog::reject();
}

// A wParam other than 1 does nothing and still answers 1, as does a repeated message once closing
// has begun.
int CRequestDialog::CloseRequirementWindow(int wParam) {
  if (wParam != 1) return 1;
  if (closing_) return 1;
  // A No to the questions keeps the window and what was typed.
  if (!CanClose()) return 0;
  closing_ = true;
  // Calls the base directly, because the override would run CanClose and its questions a second
  // time.
  QDialog::reject();
  return 1;
}

void CRequestDialog::OnEditorModified(bool modified) {
  ok_->setEnabled(modified);
  apply_->setEnabled(modified);
}

void CRequestDialog::OnUpdateSheet(int kind, int32_t value, int32_t param) {
  if (context_.updateAllViews) context_.updateAllViews(kind, value, param);
}

void CRequestDialog::OnButtonUp() { Move(false); }
void CRequestDialog::OnButtonDown() { Move(true); }

// From 20 in a list 10, 20, 30, moving down loads 30. The views are told to select it before
// AskAdjacent runs, so the new neighbours are those of 30, not of 20. With target 0 just the
// neighbours are refreshed.
void CRequestDialog::Move(bool down) {
  if (!CanClose()) return;
  const int32_t target = down ? next_ : previous_;
  if (target != 0) {
    SetRequirement(target);
    if (context_.selectInViews) context_.selectInViews(target);
    LoadRequirement();
  }
  AskAdjacent();
  up_->setEnabled(previous_ != 0);
  down_->setEnabled(next_ != 0);
}

// Opens a second, nested window on the parent and blocks until it closes. It is view-only and asks
// for no neighbours.
void CRequestDialog::OnButtonOriginal() {
  CRequestDialog original(0, context_, this);
  original.SetNoNavigation();
  original.SetRequirement(editor_->Controller().GetParentTLAID());
  original.SetViewOnly(true);
  original.exec();
}

void CRequestDialog::keyPressEvent(QKeyEvent* event) {
  // Qt usually reports Ctrl+Shift+Tab as Key_Backtab, so both that key and Shift mean backwards.
  // Returning early keeps QDialog from treating the key as a focus change.
  if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    editor_->Controller().MoveToAdjacentPage(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CRequestDialog::SaveWindowSize() {
  // A dialog that was created but not shown still has its creation size, which would overwrite the
  // stored one.
  if (!initialised_) return;
  WriteProfileInt(kSettingsSection, "ReqDlgCX", width());
  WriteProfileInt(kSettingsSection, "ReqDlgCY", height());
}

}  // namespace dorvane

#include "moc_requestdialog.cpp"
