/*
 * Asks the user for a colour, a font, a table size, what to delete, or a picture file through
 * modal Qt dialogs, and returns the answer as a plain value. Cancelling has its own result in each
 * case, so callers can tell it from a choice. The dialogs change no document; applying the answer
 * is left to the caller.
 */
#include "ui/richtext/richtextdialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QSpinBox>

namespace valdo::ui {

namespace {

class StandardDialogs : public RichTextDialogs {
 public:
  std::optional<QColor> ChooseColor(const QColor& initial, QWidget* parent) override {
    const QColor color = QColorDialog::getColor(initial, parent);
    // QColorDialog signals a cancel with an invalid colour.
    if (!color.isValid()) return std::nullopt;
    return color;
  }

  std::optional<QFont> ChooseFont(const QFont& initial, QWidget* parent) override {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) return std::nullopt;
    return font;
  }

  // Offers 1 to 63 columns and 1 to 1000 rows, both starting at 2. The widgets are children of the
  // local dialog and go away with it.
  std::optional<QSize> ChooseTableSize(QWidget* parent) override {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Insert Table"));
    auto* layout = new QFormLayout(&dialog);
    auto* columns = new QSpinBox(&dialog);
    columns->setRange(1, 63);
    columns->setValue(2);
    auto* rows = new QSpinBox(&dialog);
    rows->setRange(1, 1000);
    rows->setValue(2);
    layout->addRow(QStringLiteral("&Columns:"), columns);
    layout->addRow(QStringLiteral("&Rows:"), rows);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Columns travel as the width and rows as the height: 3 columns by 5 rows is QSize(3, 5).
    return QSize(columns->value(), rows->value());
  }

  CellDeletion ChooseCellDeletion(QWidget* parent) override {
    const QStringList items = {QStringLiteral("Delete entire rows"),
                               QStringLiteral("Delete entire columns")};
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, QStringLiteral("Delete Cells"),
                                               QStringLiteral("Delete:"), items, 0, false, &ok);
    if (!ok) return CellDeletion::Cancel;
    // The list is not editable, so any text other than the first item is the second.
    return item == items[0] ? CellDeletion::Rows : CellDeletion::Columns;
  }

  QString ChoosePictureFile(QWidget* parent) override {
    // Returns a null string on cancel.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Insert Object"), QString(),
                                        QStringLiteral("Pictures (*.png *.jpg *.jpeg)"));
  }
};

}  // namespace

RichTextDialogs& StandardRichTextDialogs() {
  // One instance without state serves all editors, made on the first call.
  static StandardDialogs dialogs;
  return dialogs;
}

}  // namespace valdo::ui
