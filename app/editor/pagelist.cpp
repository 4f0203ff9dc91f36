/*
 * Sets up the buttons and column lists of editor pages and handles the keys a page must keep to
 * itself. MakePageList creates a list and leaves its setup to SetupPageList, which also serves
 * lists made elsewhere. KeepColumnWidths comes after that, once the columns exist.
 */
#include "editor/pagelist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "editor/requestsheet.h"
#include "resources/stringtable.h"

namespace dorvane {

bool SwallowDialogKeys(QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event.accept(); return true;
    default: return false;
  }
}

QPushButton* MakePageButton(QWidget* parent, const char* id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(id);
  // Inside a QDialog, Qt would otherwise let Enter press this button.
  b->setAutoDefault(false);
  return b;
}

QTreeWidget* MakePageList(QWidget* parent, const char* id, std::initializer_list<uint32_t> captions) {
  auto* t = new QTreeWidget(parent);
  SetupPageList(*t, id, captions);
  return t;
}

void SetupPageList(QTreeWidget& list, const char* id, std::initializer_list<uint32_t> captions) {
  list.setObjectName(id);
  list.setRootIsDecorated(false);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList headers;
  for (uint32_t c : captions) headers << QString::fromStdString(ResourceString(c));
  list.setHeaderLabels(headers);
}

void KeepColumnWidths(CRequestSheet& page, QTreeWidget& list, const char* key, std::initializer_list<int> defaults) {
  int column = 0;
  for (int width : defaults) {
    // A stored width of 0 means none was stored, so the default applies.
    const int stored = page.LoadColumnWidth(key, column);
    list.setColumnWidth(column++, stored != 0 ? stored : width);
  }
  // Connected after the widths are set, so that applying defaults does not store them. The
  // connection keeps the key pointer and not a copy, so the text must outlive the page; a string
  // literal does.
  QObject::connect(list.header(), &QHeaderView::sectionResized, &page,
                   [&page, key](int index, int, int width) { page.SaveColumnWidth(key, index, width); });
}

}  // namespace dorvane
