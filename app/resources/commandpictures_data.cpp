#include "resources/commandpictures.h"

namespace dorvane {

std::span<const CommandPicture> CommandPictures() {
  // Order is the strip's order; a picture appears once. Commands that read alike but act on
  // other things (Delete Package, the package's Properties) stay without one, so a picture
  // always means one command.
  static constexpr CommandPicture kTable[] = {
      // Toolbar 128.
      {32904, "actions/document-new"},            // New Project
      {57601, "actions/document-open"},           // Open
      {32800, "actions/list-add"},                // New Requirement
      {57607, "actions/document-print"},          // Print
      {57664, "ours/about-program"},              // About
      // The menus.
      {57609, "actions/document-print-preview"},  // Print Preview
      {32771, "actions/view-refresh"},            // Reload
      {57665, "actions/system-log-out"},          // Exit
      {57634, "actions/edit-copy"},               // Copy
      {57635, "actions/edit-cut"},                // Cut
      {57637, "actions/edit-paste"},              // Paste
      {32780, "actions/edit-delete"},             // Delete
      {32827, "actions/edit-find"},               // Find
      {32921, "actions/edit-find-replace"},       // Replace
      {32828, "actions/system-search"},           // Search Tree
      {32784, "ours/filter"},                     // Filter List
      {32806, "actions/document-properties"},     // Properties
      {32836, "actions/folder-new"},              // New Package
      {32823, "categories/preferences-system"},   // Project Options
      {32922, "categories/preferences-desktop"},  // Local Options
      {57667, "apps/help-browser"},               // Help
      // The tab menu.
      {32845, "ours/close"},                      // Close
      {32853, "ours/close-all"},                  // Close All
  };
  return kTable;
}

std::span<const IconPicture> IconPictures() {
  static constexpr IconPicture kTable[] = {
      {280, "apps/preferences-system-windows"},  // View1, View2
      {281, "apps/preferences-desktop-theme"},   // App. Look
      {282, "mimetypes/x-office-spreadsheet"},   // List Fields
      {283, "ours/statuses"},                    // Status and Initial Values
      {284, "categories/applications-system"},   // General Features 1 and 2
      {285, "ours/attributes"},                  // User-Defined Attributes
      {kIconProgram, "ours/about-program"},      // the program's windows
  };
  return kTable;
}

}  // namespace dorvane
