// The bar above every page of the main view: a choice of saved list layouts (combo box 1424)
// and a close button (1365), with the page's window below them.
//
// Layouts are offered only for requirement lists: "[Local Setting]" first, then every option
// whose key begins with "RequirementListItemList_". Choosing one sends the page update kind
// 4096 with a hint of value 18 whose data is the chosen name (empty for the first entry); an
// update 4096 with value 2 refills the list and keeps the choice. The close button runs Close
// (32845) of the main view. User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace dorvane {

class DorvaneSession;
class SheetProperty;
class CDorvaneHint;

class CSheetBase : public QWidget {
  Q_OBJECT
 public:
  CSheetBase(DorvaneSession& session, QWidget* parent);

  void SetPage(SheetProperty& page);
  void FillLayouts();
  void SetBarVisible(bool visible);
  bool SupportsLayouts() const { return layouts_; }
  // UM_UPDATE_SHEET to the bar.
  void OnUpdateSheet(int kind, CDorvaneHint* hint);
  void SetCloseHandler(std::function<void()> handler) { close_ = std::move(handler); }

  QComboBox* LayoutBox() const { return combo_; }

 private:
  void SelectLayout(int index);

  DorvaneSession& session_;
  SheetProperty* page_ = nullptr;
  QComboBox* combo_;
  QToolButton* closeButton_;
  QWidget* pageWindow_ = nullptr;
  bool layouts_ = false;
  bool toolButton_ = true;
  bool filling_ = false;
  std::function<void()> close_;
};

}  // namespace dorvane
