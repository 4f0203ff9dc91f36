// What the editor's tests share: the requirements of an open project in tree order, typing.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/request.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane::testing {

inline std::vector<valdo::com::ComPtr<tessaly::_Requirement>> AllRequirements(CDorvaneData& data) {
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> out;
  std::vector<valdo::com::ComPtr<tessaly::_ElementList>> lists{data.GetRootPackage()->GetChildList()};
  while (!lists.empty()) {
    auto list = lists.back();
    lists.pop_back();
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto item = list->GetAt(i);
      if (auto p = item.As<tessaly::_Package>()) lists.push_back(p->GetChildList());
      if (auto r = item.As<tessaly::_Requirement>()) out.push_back(r);
    }
  }
  return out;
}

// The editor's window for a controller driven without pages.
class NoView : public EditorView {
 public:
  CRequestSheet* CreatePage(const PageRow&) override { return nullptr; }
  void DestroyPages() override {}
  void SetTabs(const std::vector<std::pair<std::string, int>>&) override {}
  void ShowPage(int) override {}
  void SetRedraw(bool) override {}
  void EditorModified(bool) override {}
  void EditorReadOnly(bool) override {}
  void UpdateSheet(int, int32_t, int32_t) override {}
};

// A shown editor in normal mode over the project, its modified notices recorded.
inline std::unique_ptr<CRequest> MakeShownEditor(CDorvaneData& data, DorvaneSession& session,
                                                 std::vector<bool>& modified) {
  EditorContext c;
  c.data = &data;
  c.session = &session;
  auto editor = std::make_unique<CRequest>(0, c);
  QObject::connect(editor.get(), &CRequest::editorModified, [&modified](bool m) { modified.push_back(m); });
  editor->resize(700, 500);
  editor->show();
  return editor;
}

// Key presses carrying each character, as an input method delivers them.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace dorvane::testing
