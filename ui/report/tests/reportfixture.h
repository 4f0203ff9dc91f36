// A shown report control with text columns, and helpers to drive it with the mouse and keys.
#pragma once

#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecorditems.h"

namespace valdo::ui::testing {

// A record of text cells; `tag` tells rows apart when their cells are equal.
class TextRecord : public ReportRecord {
 public:
  TextRecord(int tag, const QStringList& texts) : tag_(tag) {
    for (const QString& text : texts) add<ReportRecordItemText>(text);
  }
  int tag() const { return tag_; }

 private:
  int tag_;
};

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = std::make_unique<ReportControl>();
    control_->resize(600, 400);
  }

  ReportColumn* addColumn(int item, const QString& caption, int width = 100) {
    return control_->addColumn(std::make_unique<ReportColumn>(item, caption, width));
  }
  TextRecord* addRow(int tag, const QStringList& texts) {
    return static_cast<TextRecord*>(
        control_->addRecord(std::make_unique<TextRecord>(tag, texts)));
  }
  void show() {
    control_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control_.get()));
  }
  // The tags of the rows in the order shown.
  std::vector<int> shownTags() const {
    std::vector<int> tags;
    for (int r = 0; r < control_->rowCount(); ++r)
      tags.push_back(static_cast<TextRecord*>(control_->row(r))->tag());
    return tags;
  }
  QPoint cellCenter(ReportRecord* record, ReportColumn* column) const {
    return control_->cellRect(record, column).center();
  }
  void click(ReportRecord* record, ReportColumn* column,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(control_->viewport(), Qt::LeftButton, modifiers,
                      cellCenter(record, column));
  }
  void doubleClick(ReportRecord* record, ReportColumn* column) {
    QTest::mouseDClick(control_->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cellCenter(record, column));
  }
  // Lets queued work (an editor's commit after Enter) run.
  static void settle() { QCoreApplication::processEvents(); }
  // The open in-place editor, or null.
  template <class Editor>
  Editor* openEditor() const {
    for (Editor* editor : control_->viewport()->findChildren<Editor*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }

  std::unique_ptr<ReportControl> control_;
};

}  // namespace valdo::ui::testing
