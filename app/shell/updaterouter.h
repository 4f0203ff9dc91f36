// The document's update of all views and the forwarding rules of the two tabbed panes.
//
// The views that hold pages (the tree pane and the main view) are PageViews; the editor pane
// of the three-pane layout is one more view that forwards to its editor. An update reaches
// every view but the sending view; a PageView forwards it to each of its pages but the hint's
// sender, by these rules: kind 0 reaches nobody; a select (kinds 3 and 11) that comes from the
// other pane goes on only while the option SameSelectItem is "true"; kind 256 with 57602
// (project closed) closes all the view's pages and reaches none; the main view delivers to a
// page's bar before the page. Synchronous; user-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace dorvane {

class CDorvaneHint;

enum class ViewKind { TreePane, MainView, EditorPane };

class PageView {
 public:
  virtual ~PageView() = default;
  virtual ViewKind Kind() const = 0;
  virtual int PageCount() const = 0;
  // The page's window, compared with the hint's sender.
  virtual QObject* PageWindow(int index) const = 0;
  // UM_UPDATE_SHEET to the page's bar (main view only) and to the page.
  virtual void SendToBar(int /*index*/, int /*kind*/, CDorvaneHint* /*hint*/) {}
  virtual void SendToPage(int index, int kind, CDorvaneHint* hint) = 0;
  virtual void CloseAllPages() = 0;
  // The editor pane's own reaction (it holds no pages); unused by the tabbed panes.
  virtual void OnEditorUpdate(int /*kind*/, CDorvaneHint* /*hint*/) {}
};

class UpdateRouter {
 public:
  // option: the option map's text for a key ("" when absent).
  explicit UpdateRouter(std::function<std::string(const std::string&)> option);

  void AddView(PageView* view);
  void RemoveView(PageView* view);

  // The document update: every view but the sender view (null: all).
  void UpdateAllViews(PageView* senderView, int kind, CDorvaneHint* hint);
  // A page's broadcast through its view: the hint's sender becomes the page; all other views
  // get the update with this view as sender, and with alsoSelf this view's other pages too.
  void UpdateAllViewsFrom(PageView* view, bool alsoSelf, QObject* senderPage, int kind, CDorvaneHint* hint);
  // One view's forwarding of an update that came from fromView (null: the frame or outside).
  void Forward(PageView& view, const PageView* fromView, int kind, CDorvaneHint* hint);

 private:
  std::function<std::string(const std::string&)> option_;
  std::vector<PageView*> views_;
};

}  // namespace dorvane
