// CSmallIconComboBox: a drop-down list of small icons without text, each with a 32-bit value
// (the requirement-category option page picks a category's icon with it). Icons are values in
// Qt, so the control keeps its own copies. With no selection the field shows no icon.
// GUI thread only.
#pragma once

#include <QComboBox>
#include <cstdint>

namespace dorvane {

class CSmallIconComboBox : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int kValueRole = Qt::UserRole + 60;

  explicit CSmallIconComboBox(QWidget* parent = nullptr);

  // The new item's index; -1, with nothing added, for a null icon.
  int AddItem(const QIcon& icon, uint32_t value);
  // The first item with the value selected: its index; -1 when none, the selection unchanged.
  int SelectValue(uint32_t value);
  // The selected item's value; 0 when nothing is selected.
  uint32_t GetSelectedValue() const;
  // The icon the selection field shows (null without a selection).
  QIcon ShownIcon() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace dorvane
