/*
 * Gives the program's registry the functions that create the side trees and run the custom tree
 * dialog. The tree factories answer null when no project is open, because each tree keeps to the
 * project's data; the dialog needs only the session and runs without one.
 */
#include "trees/sidetreeregistration.h"

#include "data/dorvanedata.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "trees/attributetree.h"
#include "trees/customtreedialog.h"
#include "trees/relationshiptree.h"

namespace dorvane {

void RegisterSideTrees(ProgramRegistry& registry) {
  CommandFactories& f = registry.factories;
  f.attributeTree = [](CMainFrame& frame, const AttributeTreeLayers& layers) -> std::unique_ptr<TreePage> {
    if (!frame.Data()) return nullptr;
    auto tree = std::make_unique<CTreeAttribute>(frame, *frame.Data());
    // The layers are set before the page is handed out, so the caller receives a configured tree.
    tree->SetLayers(layers);
    return tree;
  };
  f.categoryTree = [](CMainFrame& frame) -> std::unique_ptr<TreePage> {
    if (!frame.Data()) return nullptr;
    auto tree = std::make_unique<CTreeCategories>(frame, *frame.Data());
    tree->SetCategoryLayer();
    return tree;
  };
  f.relationshipTree = [](CMainFrame& frame, int mode) -> std::unique_ptr<TreePage> {
    if (!frame.Data()) return nullptr;
    return std::make_unique<CTreeRelationship>(frame, *frame.Data(), mode);
  };
  f.customTreeDialog = [](CMainFrame& frame) -> std::optional<CustomTreeChoice> {
    CDorvaneData* data = frame.Data();
    // The callback captures locals by reference and pointer, which holds because the dialog is
    // modal and ends within this call. It refreshes the tree menu even without a project, but
    // saves settings only with one.
    CCustomTreeDialog dialog(
        frame.Session(),
        [&frame, data] {
          frame.InvalidateTreeMenu();
          if (data) data->SaveAppSettings();
        },
        &frame);
    // A cancelled dialog gives no choice, yet whatever its callback has already saved stays saved.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  };
}

}  // namespace dorvane
