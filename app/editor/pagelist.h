// The lists and reports of the editor's pages: rows without a tree, captions from the string
// table, and column widths kept under "%sTabListColumnWidth%d" of the page's list key.
#pragma once

#include <cstdint>
#include <initializer_list>

class QKeyEvent;
class QPushButton;
class QString;
class QTreeWidget;
class QWidget;

namespace dorvane {

class CRequestSheet;

// Enter and Esc on a page: the page is no dialog, so they end nothing and must not reach the
// window around it; true when the key was one of them (accepted).
bool SwallowDialogKeys(QKeyEvent& event);
// A button named by its control id that is not a default button.
QPushButton* MakePageButton(QWidget* parent, const char* id, const QString& text);
QTreeWidget* MakePageList(QWidget* parent, const char* id, std::initializer_list<uint32_t> captions);
// The same for a list made by the caller (a colour list).
void SetupPageList(QTreeWidget& list, const char* id, std::initializer_list<uint32_t> captions);
// The stored widths where set, else the defaults; a width the user sets is stored.
void KeepColumnWidths(CRequestSheet& page, QTreeWidget& list, const char* key, std::initializer_list<int> defaults);

}  // namespace dorvane
