// CTermView: the glossary form (dialog 195): the term ("1237"), type ("1198", editable) and
// description ("1075") of the term being edited, the filter by type ("1199", "<All>" first)
// and description ("1386"), the term list ("1002": Type, Term) and the buttons New ("1200"),
// Save ("1031"), Delete ("1201"), Filter ("1387") and Close ("1321").
//
// The terms are the project's glossary list kept by the central data object; the list shows
// them through TermRows, which keeps the current term across sorts and refills. Save and
// Delete write at once; the filter applies when Filter is pressed. While the project is
// read-only Save and Delete stay disabled. GUI thread only.
#pragma once

#include <QSize>
#include <QWidget>

#include "glossary/termrows.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace dorvane {

class CDorvaneComboBox;
class CDorvaneData;
class CXEdit;
class DorvaneSession;

class CTermView : public QWidget {
  Q_OBJECT

 public:
  CTermView(CDorvaneData& data, DorvaneSession& session, QWidget* parent = nullptr);
  ~CTermView() override;

  // The size of the form as designed; the frame never gets smaller.
  QSize DesignSize() const;
  // The size stored by the last view ("TermDlgCX", "TermDlgCY"), else the design size.
  QSize StoredSize() const;

  void FillList();
  void NewTerm();
  void SaveTerm();
  void DeleteTerm();
  void OnFilter();
  void SortByColumn(int column);

  const TermRows& Rows() const { return rows_; }
  QTreeWidget* List() const { return list_; }
  QLineEdit* TermField() const { return term_; }
  CDorvaneComboBox* TypeField() const { return type_; }
  QPlainTextEdit* DescriptionField() const { return description_; }
  CDorvaneComboBox* FilterType() const { return filterType_; }
  CXEdit* FilterDescription() const { return filterDescription_; }

 signals:
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnFieldChanged();
  void OnListClick();
  // Writes the row's texts (appending for -1) and learns a new type; the row's index.
  int SetRow(int row, tessaly::_Term& term);
  void ShowRows();
  void ShowCurrent();
  void ScaleColumns(int oldWidth, int newWidth);
  bool ReadOnly() const;

  CDorvaneData& data_;
  DorvaneSession& session_;
  TermRows rows_;
  QLineEdit* term_ = nullptr;
  CDorvaneComboBox* type_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  CDorvaneComboBox* filterType_ = nullptr;
  CXEdit* filterDescription_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace dorvane
