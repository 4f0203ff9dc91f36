// The dialogs the rich-text editor's commands open, behind an interface so that a test (or a
// host) can answer them without a screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace valdo::ui {

class RichTextDialogs {
 public:
  enum class CellDeletion { Cancel, Rows, Columns };

  virtual ~RichTextDialogs() = default;
  virtual std::optional<QColor> ChooseColor(const QColor& initial, QWidget* parent) = 0;
  virtual std::optional<QFont> ChooseFont(const QFont& initial, QWidget* parent) = 0;
  // Columns and rows of a new table.
  virtual std::optional<QSize> ChooseTableSize(QWidget* parent) = 0;
  virtual CellDeletion ChooseCellDeletion(QWidget* parent) = 0;
  // A picture file; empty when cancelled.
  virtual QString ChoosePictureFile(QWidget* parent) = 0;
};

// Qt's colour, font and file dialogs and two small dialogs of our own.
RichTextDialogs& StandardRichTextDialogs();

}  // namespace valdo::ui
