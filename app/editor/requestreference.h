// CRequestReference: the "UML Items" page: the model of the modelling tool as a tree with
// check boxes (the picking pane, "289"), a tick for every model item the requirement is linked
// to. Ticking links the item, clearing unlinks it; the selected link's note ("1004") and, with
// the option UseRealisationStereotype, its relationship stereotype ("1372", label "1373") are
// edited below the tree. "Show Related UML Items Only" ("1055") prunes the tree to the linked
// branches; "Reload" ("1298") reads the tree and the links again.
//
// Changes go into the requirement's reference list at once and reach the project with the
// editor's save (OnApply: the list's Update); stereotypes the project does not know yet are
// handed to it at that save. The list is read when the tab is first shown for a requirement.
// GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "editor/requestsheet.h"
#include "trees/picking/projectitem.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tessaly {
struct _Reference;
struct _ReferenceList;
}  // namespace tessaly

namespace dorvane {

class CDorvaneComboBox;
class CProjectTreePane;
class CXEditBox;

class CRequestReference : public CRequestSheet {
  Q_OBJECT

 public:
  CRequestReference(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestReference() override;

  int GetImageIndex() const override { return 8; }
  void UpdateFont() override;
  void InitData() override { m_bLoaded = false; }
  void InitDataAtSelect() override;
  void SetInitialFocus() override;
  bool OnApply(bool silent) override;
  void SetEntriesReadOnly(bool readOnly) override;
  void InitDialog() override;
  void ResizeControls() override;
  void OnSplitterMoved(int delta) override;
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;

  void LoadReferences();
  // mode 0: no live link, 1: a live link, 2: as before.
  void UpdateStereotypeControls(int mode, bool active);
  void ShowRelatedOnly();
  // The pane's notice: kind -1 selected, 0 ticked, 1 cleared.
  void OnTreeItemNotify(const QString& guid, ProjectItemHandle item, int kind);
  void OnKillfocusAttribute();
  void OnReload();
  void OnShowRelatedOnly();

  CProjectTreePane* Pane() const { return pane_; }
  CXEditBox* Note() const { return note_; }
  CDorvaneComboBox* Stereotypes() const { return stereotype_; }
  QCheckBox* RelatedOnly() const { return relatedOnly_; }
  tessaly::_ReferenceList* References() const { return m_pReferenceList.Get(); }
  const std::vector<std::string>& NewStereotypes() const { return m_arrNewStereotypes; }
  bool UsesStereotypes() const { return m_bUseStereotype; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnAttributeChanged();
  void OnAttributeFocus();
  void ShowLink(tessaly::_Reference* reference);

  QCheckBox* relatedOnly_ = nullptr;
  QPushButton* reload_ = nullptr;
  CProjectTreePane* pane_ = nullptr;
  QLabel* stereotypeLabel_ = nullptr;
  CDorvaneComboBox* stereotype_ = nullptr;
  CXEditBox* note_ = nullptr;
  QWidget* placeholder_ = nullptr;

  valdo::com::ComPtr<tessaly::_ReferenceList> m_pReferenceList;
  std::string m_pEditItem;  // the GUID of the item whose note or stereotype is being edited
  std::string m_strEditNote;
  std::string m_strEditStereotype;
  std::vector<std::string> m_arrNewStereotypes;
  bool m_bAttributeChanged = false;
  bool m_bLinkEditable = false;
  bool m_bEntriesReadOnlyCopy = false;
  bool m_bLoaded = false;
  bool m_bUseStereotype = false;
  bool m_bShowRelatedOnly = false;
  bool showing_ = false;  // the page puts texts into the controls
  std::string m_strNote;
  std::string m_strStereotype;
};

}  // namespace dorvane
