/*
 * Links a requirement to items of the project tree: a ticked item is a link, and each link carries
 * a note and optionally a stereotype. InitDataAtSelect reads the link list and ticks the tree;
 * OnTreeItemNotify then adds or deletes links, and the focus handlers write typed text into the
 * link being edited. OnApply flushes such text and sends the list's changes with one Update. Items
 * and links are matched by GUID throughout. showing_ separates text set by the page from text
 * typed by the user.
 */
#include "editor/requestreference.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "controls/controlrules.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/xeditbox.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"
#include "tessaly/package.h"
#include "trees/picking/projecttreepane.h"
#include "resources/qtext.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_Reference;

using editorids::kUnexpected;
// The template's geometry: the splitter's top from the bottom edge, the margins.
constexpr int kReferenceDesignWidth = 480;
// At this height the splitter lies at y = 360 - 110 = 250. ResizeControls applies the same
// distance from the bottom to the real height.
constexpr int kReferenceDesignHeight = 360;
constexpr int kSplitterFromBottom = 110;
constexpr int kMargin = 12;
constexpr int kTreeTop = 36;


// A failed call inside the page's own handlers is reported, never let out into the event loop.
template <class F>
void Guarded(const char* where, F&& work) {
  // Handles std::exception and what derives from it. Steps finished before the throw are not
  // undone.
  try {
    work();
  } catch (const std::exception& e) {
    TraceLog("%s ERROR [%s]", where, e.what());
    ShowMessageBox(FormatText("%s\n(%s)", ResourceString(kUnexpected).c_str(), e.what()));
  }
}

}  // namespace

CRequestReference::CRequestReference(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "UML Items", editor, parent) {
  m_strPageName = "Reference";
  m_nSplitterMinTop = 120;
  m_nSplitterMinBottom = 80;
  resize(kReferenceDesignWidth, kReferenceDesignHeight);

  relatedOnly_ = new QCheckBox("Show Related UML Items Only", this);
  relatedOnly_->setObjectName("1055");
  relatedOnly_->setGeometry(kMargin, 10, 260, 20);
  reload_ = MakePageButton(this, "1298", "Reload");
  reload_->setGeometry(kReferenceDesignWidth - kMargin - 80, 8, 80, 24);
  // With a main frame the tree is built on it; without one it is built directly from the project
  // data and the session.
  if (CMainFrame* frame = editor.Context().frame)
    pane_ = new CProjectTreePane(*frame, this);
  else
    pane_ = new CProjectTreePane(Data(), editor.Session(), std::string(), nullptr, this);
  pane_->setGeometry(kMargin, kTreeTop, kReferenceDesignWidth - 2 * kMargin, 200);
  placeholder_ = new QWidget(this);
  placeholder_->setObjectName(QString::number(130));
  placeholder_->setGeometry(kMargin + 2, kReferenceDesignHeight - kSplitterFromBottom, kReferenceDesignWidth - 2 * kMargin - 4, 4);
  placeholder_->hide();
  stereotypeLabel_ = new QLabel("Relationship Stereotype:", this);
  stereotypeLabel_->setObjectName("1373");
  stereotype_ = new CDorvaneComboBox(this);
  stereotype_->setObjectName("1372");
  stereotype_->setEditable(true);
  stereotype_->setInsertPolicy(QComboBox::NoInsert);
  // The note has its own focus signals; for this box eventFilter turns the focus events into the
  // same two calls.
  stereotype_->installEventFilter(this);
  note_ = new CXEditBox(Session(), this);
  note_->setObjectName("1004");
  note_->SetNotifyID(1004);
  setTabOrder(relatedOnly_, pane_);
  setTabOrder(pane_, note_);

  connect(pane_, &CProjectTreePane::itemNotify, this, &CRequestReference::OnTreeItemNotify);
  connect(relatedOnly_, &QCheckBox::clicked, this, &CRequestReference::OnShowRelatedOnly);
  connect(reload_, &QPushButton::clicked, this, &CRequestReference::OnReload);
  connect(note_, &CXEditBox::editChanged, this, &CRequestReference::OnAttributeChanged);
  connect(note_, &CXEditBox::editFocusIn, this, &CRequestReference::OnAttributeFocus);
  connect(note_, &CXEditBox::editFocusOut, this, &CRequestReference::OnKillfocusAttribute);
  connect(stereotype_, &QComboBox::editTextChanged, this, [this] {
    if (!showing_) OnAttributeChanged();
  });
  // The picked text is set under showing_, so that setEditText raises no change of its own. The
  // single OnAttributeChanged call then reads the final text.
  connect(stereotype_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    m_strStereotype = stereotype_->itemText(index).toStdString();
    showing_ = true;
    stereotype_->setEditText(Q(m_strStereotype));
    showing_ = false;
    OnAttributeChanged();
  });
}

CRequestReference::~CRequestReference() = default;

// Sets the tree's root and type filter and reads the stereotype option. The option must be known
// before UpdateStereotypeControls and ResizeControls run, since both depend on it.
void CRequestReference::InitDialog() {
  CRequestSheet::InitDialog();
  UpdateFont();
  if (com::ComPtr<tessaly::_Package> root = Data().GetRootPackage()) {
    std::set<std::string> types;
    for (const auto& [type, unused] : Data().m_mapCategoryObjectTypes) types.insert(type);
    pane_->SetRootAndTypeFilter(root->get_GUID(), types);
  }
  m_bUseStereotype = COptionBoolStr::IsTrue(Session().Option("UseRealisationStereotype"));
  stereotypeLabel_->setVisible(m_bUseStereotype);
  stereotype_->setVisible(m_bUseStereotype);
  UpdateStereotypeControls(0, false);
  if (m_bUseStereotype) {
    // Adding the first item to an empty editable box selects it and changes its text. Unblocked,
    // that would mark the page as modified before the user has done anything.
    const QSignalBlocker block(stereotype_);
    for (const std::string& s : Data().m_aRealisationStereotypes) stereotype_->addItem(Q(s));
    m_arrNewStereotypes.clear();
  }
  ResizeControls();
}

void CRequestReference::UpdateFont() {
  QFont font;
  if (CreateDetailFont(Session(), font, 1)) note_->SetFont(&font);
}

void CRequestReference::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  pane_->SetTreeFocus();
}

// Shows one link's texts, or empty read-only fields for null. A deleted link still shows its texts
// but cannot be edited. Setting the texts under showing_ keeps OnAttributeChanged from taking them
// for typing.
void CRequestReference::ShowLink(_Reference* reference) {
  if (reference) {
    m_strNote = reference->get_Comment();
    m_strStereotype = reference->get_Stereotype();
    UpdateStereotypeControls(reference->IsDeleted() ? 0 : 1, reference->get_IsActiveStereotype());
  } else {
    m_strNote.clear();
    m_strStereotype.clear();
    UpdateStereotypeControls(0, false);
  }
  showing_ = true;
  stereotype_->SelectOrSetText(Q(m_strStereotype));
  note_->SetText(Q(m_strNote));
  showing_ = false;
}

// Loads once and returns at once while m_bLoaded is set. Ticks, list and pending edit are cleared
// first, so nothing from a previous requirement remains when the new one has no links or is not
// stored.
void CRequestReference::InitDataAtSelect() {
  if (m_bLoaded) return;
  m_bLoaded = true;
  pane_->ClearChecks();
  m_pReferenceList = nullptr;
  m_bAttributeChanged = false;
  m_pEditItem.clear();
  ShowLink(nullptr);
  if (!IsNewRequirement()) {
    LoadReferences();
    if (m_bShowRelatedOnly) {
      // An earlier filter may have removed rows that are linked now, so the tree is refreshed
      // before it is cut down again.
      pane_->RefreshTree(false);
      ShowRelatedOnly();
    }
    if (ProjectItemHandle selected = pane_->GetSelectedItem()) {
      com::ComPtr<_Reference> r = m_pReferenceList ? m_pReferenceList->GetByGUID(selected->GetGUID()) : nullptr;
      ShowLink(r.Get());
    }
  }
  // Without a stored requirement there is no list to link into.
  pane_->SetEditable(!m_bEntriesReadOnlyCopy && m_pReferenceList);
}

// Fetches the list again and ticks its items by GUID. Old ticks go first; with no list the tree
// stays unticked.
void CRequestReference::LoadReferences() {
  pane_->ClearChecks();
  com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  m_pReferenceList = r ? r->GetReferenceList() : nullptr;
  if (!m_pReferenceList) return;
  for (int32_t i = 0, n = m_pReferenceList->Count(); i < n; ++i)
    if (com::ComPtr<_Reference> ref = m_pReferenceList->GetAt(i)) pane_->SetItemChecked(ref->get_ReferenceItemGUID(), true);
}

// Removes the rows themselves rather than hiding them, so only a refresh of the tree brings them
// back. Painting is held off so the expanded tree does not flash up in between.
void CRequestReference::ShowRelatedOnly() {
  pane_->setUpdatesEnabled(false);
  pane_->AllExpand();
  pane_->RemoveUncheckedItems();
  pane_->setUpdatesEnabled(true);
}

// Selecting only shows the link. Checking creates one if the GUID has none yet, and any other kind
// is handled as unchecking and deletes it. Without a link list nothing is changed.
void CRequestReference::OnTreeItemNotify(const QString& guid, ProjectItemHandle item, int kind) {
  Guarded("CRequestReference::OnTreeItemNotify", [&] {
    const std::string id = guid.toStdString();
    com::ComPtr<_Reference> ref = m_pReferenceList ? m_pReferenceList->GetByGUID(id) : nullptr;
    ShowLink(ref.Get());
    if (kind == kItemSelected || !m_pReferenceList) return;
    if (kind == kItemChecked) {
      // A link deleted earlier in this edit is taken again rather than added twice.
      if (!ref) ref = m_pReferenceList->AddNew();
      if (!ref) return;
      // The object type is passed only for browser items; everything else gets 0, and a missing
      // item also gets an item ID of 0.
      const int32_t objectType = item && item->IsBrowserItem() ? item->GetObjectType() : 0;
      ref->SetReferenceItemIDs(objectType, item ? item->GetItemID() : 0, id);
      NotifyModified();
      UpdateStereotypeControls(1, ref->get_IsActiveStereotype());
      return;
    }
    if (ref) ref->Delete();
    NotifyModified();
    UpdateStereotypeControls(0, false);
  });
}

// Both texts are copied at each change, so the write on leaving the field has current values for
// both even if only one was typed in. These copies stay intact when ShowLink replaces the shown
// text.
void CRequestReference::OnAttributeChanged() {
  if (showing_) return;
  NotifyModified();
  m_strEditStereotype = stereotype_->currentText().toStdString();
  m_strEditNote = note_->GetText().toStdString();
  m_bAttributeChanged = true;
}

// Remembers which item the edit belongs to, so the text later goes to that item even if the
// selection has moved on. With nothing selected the GUID is empty and the edit is not written.
void CRequestReference::OnAttributeFocus() {
  ProjectItemHandle selected = pane_->GetSelectedItem();
  m_pEditItem = selected ? selected->GetGUID() : std::string();
  m_bAttributeChanged = false;
}

// Writes the copied texts to the remembered link, and only if something was typed since the field
// got the focus.
void CRequestReference::OnKillfocusAttribute() {
  if (m_pEditItem.empty() || !m_bAttributeChanged) return;
  Guarded("CRequestReference::OnKillfocusAttribute", [&] {
    com::ComPtr<_Reference> ref = m_pReferenceList ? m_pReferenceList->GetByGUID(m_pEditItem) : nullptr;
    if (!ref) {
      TraceLog("CRequestReference::OnKillfocusAttribute NG A");
    } else {
      ref->put_Comment(m_strEditNote);
      if (m_bUseStereotype) {
        ref->put_Stereotype(m_strEditStereotype);
        const QString typed = Q(m_strEditStereotype);
        // A name not yet among the choices is added to the box and kept in m_arrNewStereotypes,
        // from which OnApply adds it to the project data.
        if (!typed.isEmpty() && FindExact(ComboItemTexts(*stereotype_), typed) < 0) {
          const QSignalBlocker block(stereotype_);
          stereotype_->addItem(typed);
          m_arrNewStereotypes.push_back(m_strEditStereotype);
        }
      }
    }
  });
  // Forgetting the item keeps the same edit from being written a second time.
  m_pEditItem.clear();
  m_bAttributeChanged = false;
}

bool CRequestReference::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stereotype_) {
    if (event->type() == QEvent::FocusIn) OnAttributeFocus();
    if (event->type() == QEvent::FocusOut) OnKillfocusAttribute();
  }
  return CRequestSheet::eventFilter(watched, event);
}

// Mode 1 makes the link editable, 0 does not, and 2 keeps the last answer while the read-only
// state changes. After mode 1, for example, switching the entries to read-only closes the note,
// and switching back opens it again because m_bLinkEditable is still true.
void CRequestReference::UpdateStereotypeControls(int mode, bool active) {
  if (mode != 2) m_bLinkEditable = mode == 1;
  const bool editable = m_bLinkEditable && !m_bEntriesReadOnlyCopy;
  note_->SetReadOnly(!editable);
  if (m_bUseStereotype) stereotype_->setEnabled(editable && active);
}

void CRequestReference::SetEntriesReadOnly(bool readOnly) {
  m_bEntriesReadOnlyCopy = readOnly;
  // Before loading there is no list yet, so the pane follows readOnly alone; InitDataAtSelect
  // settles it once the list is known.
  pane_->SetEditable(!readOnly && (m_pReferenceList || !m_bLoaded));
  UpdateStereotypeControls(2, false);
}

// A page never loaded has nothing to save and reports success. Only a failed Update of the list
// returns false.
bool CRequestReference::OnApply(bool /*silent*/) {
  if (!m_bLoaded) return true;
  // A note still being typed belongs to this save.
  OnKillfocusAttribute();
  // Comes after the pending edit is written, because that step can still add a name. A failure is
  // only logged and does not stop the links from being saved.
  if (m_bUseStereotype) {
    if (!Data().AddRealisationStereotypes(m_arrNewStereotypes))
      TraceLog("CRequestReference::OnApply WARN Add Fail Stereotypes");
    m_arrNewStereotypes.clear();
  }
  if (!m_pReferenceList) {
    TraceLog("CRequestReference::OnApply WARN A");
    return true;
  }
  if (m_pReferenceList->Update()) return true;
  TraceLog("CRequestReference::OnApply ERROR B");
  ShowMessageBox(FormatText("Reference Update ERROR (%s)", ResolveMessageKey(m_pReferenceList->GetLastError()).c_str()));
  return false;
}

// The tree is refreshed before the ticks are set, and the ticks are set before filtering, since
// the filter removes whatever is unticked.
void CRequestReference::OnReload() {
  pane_->RefreshTree(true);
  LoadReferences();
  m_bShowRelatedOnly = relatedOnly_->isChecked();
  m_strNote = note_->GetText().toStdString();
  if (m_bShowRelatedOnly) ShowRelatedOnly();
}

// Switching the filter off has to refresh the tree, because the filter removed its rows.
void CRequestReference::OnShowRelatedOnly() {
  m_bShowRelatedOnly = relatedOnly_->isChecked();
  m_strNote = note_->GetText().toStdString();
  if (m_bShowRelatedOnly)
    ShowRelatedOnly();
  else
    pane_->RefreshTree(false);
}

void CRequestReference::OnUpdateSheet(int kind, CDorvaneHint* /*hint*/) {
  // Only the item lists read anew call for a reload: a reload drops the unsaved ticks, and the
  // pane passes every other update on to the pages too.
  if (kind == hint::kBrowserItemsReloaded && m_bLoaded) OnReload();
}

// Lays the page out from the splitter, whose position is an offset from its design place. At 480
// by 360 with offset 0, splitterY is 250 and the pane is 210 high; the note starts at 290 with the
// stereotype row and at 262 without it. The max calls keep sizes from going negative in a small
// window.
void CRequestReference::ResizeControls() {
  CRequestSheet::ResizeControls();
  if (!pane_) return;
  const int w = width();
  const int h = height();
  const int splitterY = h - kSplitterFromBottom + m_nSplitterPos;
  reload_->move(w - kMargin - reload_->width(), reload_->y());
  pane_->setGeometry(kMargin, kTreeTop, std::max(0, w - 2 * kMargin), std::max(0, splitterY - 4 - kTreeTop));
  int noteTop = splitterY + 12;
  if (m_bUseStereotype) {
    stereotypeLabel_->setGeometry(kMargin, splitterY + 14, 140, 20);
    stereotype_->setGeometry(kMargin + 144, splitterY + 10, 220, 24);
    noteTop = splitterY + 40;
  }
  note_->setGeometry(kMargin, noteTop, std::max(0, w - 2 * kMargin), std::max(0, h - kMargin - noteTop));
  update();
}

void CRequestReference::OnSplitterMoved(int delta) {
  CRequestSheet::OnSplitterMoved(delta);
  update();
}

// A key that SwallowDialogKeys reports as taken goes no further; the rest get the base class's
// handling.
void CRequestReference::keyPressEvent(QKeyEvent* event) {
  if (!SwallowDialogKeys(*event)) CRequestSheet::keyPressEvent(event);
}

}  // namespace dorvane

#include "moc_requestreference.cpp"
