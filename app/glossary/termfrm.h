// CTermFrm: the glossary window: a frame of its own around one CTermView, with the menu
// File > "&Close" ("cmd32924"). It opens at the size the last one was closed with
// ("TermDlgCX", "TermDlgCY" of "Settings", the view's size) and never gets smaller than the
// form's design. GUI thread only.
#pragma once

#include <QMainWindow>

namespace dorvane {

class CDorvaneData;
class CTermView;
class DorvaneSession;

class CTermFrm : public QMainWindow {
  Q_OBJECT

 public:
  CTermFrm(CDorvaneData& data, DorvaneSession& session, QWidget* parent = nullptr);
  ~CTermFrm() override;

  CTermView* View() const { return view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SaveSize();

  CTermView* view_ = nullptr;
  bool saved_ = false;
};

}  // namespace dorvane
