/*
 * Ties the relationship map to the main window. The registered factory turns a handle into a
 * requirement, wraps the window in a views object and passes both to the project's data, which
 * calls back to make a map and to open it as a page or in a viewer window. Maps get their options,
 * selection, editor and resolution through callbacks that hold a plain pointer to the window, so
 * the window has to outlive them.
 */
#include "trees/relmap/relationshipmapregistration.h"

#include <QGuiApplication>

#include "controls/viewimage.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "trees/relmap/imagedata.h"
#include "trees/relmap/imagepane.h"

namespace dorvane {

namespace {

constexpr uint32_t kMapTitleFormat = 359;  // "Requirement Relationships", after the name

// Null when no project is open; the cast also gives null for an element that is not a requirement,
// such as a package.
valdo::com::ComPtr<tessaly::_Requirement> RequirementOf(CMainFrame& frame, int32_t handle) {
  if (!frame.Data()) return nullptr;
  return frame.Data()->GetElementByTLAID(handle).As<tessaly::_Requirement>();
}

class MapViews : public RelationshipMapViews {
 public:
  explicit MapViews(CMainFrame& frame) : frame_(frame) {}

  std::unique_ptr<Map> NewMap(valdo::com::ComPtr<tessaly::_Requirement> requirement) override {
    return NewFrameMap(frame_, std::move(requirement));
  }
  bool ShiftHeld() const override {
    // Asks the system for the keys held at this moment; keyboardModifiers() would give the state
    // as of the last event Qt handled.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  }
  void OpenPage(std::unique_ptr<Map> map, const std::string& title, const std::string& saveName) override {
    std::unique_ptr<CImageData> image(dynamic_cast<CImageData*>(map.release()));
    if (!image) return;
    auto pane = std::make_unique<CImagePane>();
    pane->SetImageData(std::move(image));
    pane->SetFileName(saveName);
    // The callback stays in the pane after this views object is gone, which the factory keeps only
    // for one call. It therefore captures the window and not this.
    CMainFrame* frame = &frame_;
    pane->m_requirementOf = [frame](int32_t handle) { return RequirementOf(*frame, handle); };
    frame_.GetMainView()->OpenSheet(
        std::make_unique<SheetProperty>(title, ResourceString(kMapTitleFormat), std::move(pane), kImagePage), false);
  }
  void OpenWindow(std::unique_ptr<Map> map, const std::string& title) override {
    std::unique_ptr<ViewImageMap> image(dynamic_cast<ViewImageMap*>(map.release()));
    if (!image || !frame_.Data()) return;
    auto* viewer = new CViewImage(*frame_.Data(), frame_.Session(), &frame_);
    // Its boxes name the project's elements by handle: the window goes with the project.
    QObject::connect(&frame_, &CMainFrame::projectClosing, viewer, &QWidget::close);
    CMainFrame* frame = &frame_;
    // The check commands go to the current list page, which answers a row's state in the data.
    viewer->m_activePage = [frame](int request, int32_t element) -> std::optional<int> {
      // Looked up at each call, so the answer comes from the list that is current then, not from
      // the one shown when the viewer opened. Without a list there is no answer at all.
      ListWindow* list = frame->GetMainView() ? frame->GetMainView()->CurrentList() : nullptr;
      if (!list) return std::nullopt;
      CDorvaneHint hint;
      hint.SetValue(element);
      // The element travels as the hint's value and the answer comes back through its data
      // pointer. The pointer is to a local, so the page has to write before it returns; if it
      // writes nothing, the viewer gets -1.
      int answer = -1;
      hint.SetData(&answer);
      list->OnUpdateSheet(request, &hint);
      return answer;
    };
    viewer->SetImage(std::move(image));
    viewer->SetTitle(title);
    viewer->show();
  }

 private:
  CMainFrame& frame_;
};

}  // namespace

std::unique_ptr<CImageData> NewFrameMap(CMainFrame& frame, valdo::com::ComPtr<tessaly::_Requirement> requirement) {
  CMainFrame* f = &frame;
  MapHost host;
  // Read at each call and not copied into the host, so a map that asks again sees a changed
  // option.
  host.option = [f](const std::string& key) { return f->Session().Option(key); };
  host.isThreePane = [f] { return f->IsThreePane(); };
  host.selectInEditor = [f](int32_t handle) {
    CDorvaneHint hint;
    hint.SetValue(handle);
    f->UpdateAllViews(hint::kSelectElement, &hint);
  };
  host.requirementOf = [f](int32_t handle) { return RequirementOf(*f, handle); };
  host.editModally = [f](int32_t handle) {
    // The factory slot is looked up when a box is edited. Without a factory, without a dialog or
    // when SetRequirement refuses the handle, nothing opens.
    auto& make = f->Registry().factories.requirementDialog;
    if (!make) return;
    if (std::unique_ptr<RequirementDialog> dialog = make(*f, kRequirementDialogNormal); dialog && dialog->SetRequirement(handle))
      dialog->Exec();
  };
  host.dotsPerInch = [f] { return static_cast<double>(f->logicalDpiX()); };
  return std::make_unique<CImageData>(std::move(host), std::move(requirement));
}

std::unique_ptr<RelationshipMapViews> FrameMapViews(CMainFrame& frame) { return std::make_unique<MapViews>(frame); }

void RegisterRelationshipMap(ProgramRegistry& registry) {
  registry.factories.relationshipMap = [](CMainFrame& frame, int32_t requirement) {
    if (!frame.Data()) return;
    valdo::com::ComPtr<tessaly::_Requirement> object = RequirementOf(frame, requirement);
    if (!object) return;
    // Lives until ShowRelationshipMap returns, so what that call opens must not keep a pointer to
    // it.
    std::unique_ptr<RelationshipMapViews> views = FrameMapViews(frame);
    frame.Data()->ShowRelationshipMap(object, *views);
  };
}

}  // namespace dorvane
