// A column of the report control: which cell of each record it shows (its item index), its
// caption, internal name, width, header icon, alignment and what its in-place editor is. The
// program's columns derive from it. Owned by the control once added; UI thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace valdo::ui {

class ReportControl;

// The in-place editor of a column's cells.
struct ReportEditOptions {
  enum class Editor {
    Line,    // one line of text
    Digits,  // one line that takes digits only
    Memo,    // several lines, a vertical scroll bar, Enter for a new line
    Choice,  // a drop-down list of `choices`
  };
  Editor editor = Editor::Line;
  QStringList choices;
};

class ReportColumn {
 public:
  ReportColumn(int itemIndex, QString caption, int width, bool autoSize = true);
  virtual ~ReportColumn();
  ReportColumn(const ReportColumn&) = delete;
  ReportColumn& operator=(const ReportColumn&) = delete;

  int itemIndex() const { return itemIndex_; }
  const QString& caption() const { return caption_; }
  void setCaption(const QString& caption);
  // The name the program finds the column by.
  const QString& internalName() const { return internalName_; }
  void setInternalName(const QString& name) { internalName_ = name; }

  // The width the column has on screen. With automatic sizing the control shares the view's
  // width among the auto-sized columns in proportion to the widths they were given.
  int width() const;
  void setWidth(int width);
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

  // Index into the control's icons; -1 none.
  int headerIcon() const { return headerIcon_; }
  void setHeaderIcon(int index);

  bool isSortable() const { return sortable_; }
  void setSortable(bool sortable) { sortable_ = sortable; }
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  // Alignment of the cells; the caption's own alignment, when set, wins over it in the header.
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);
  bool hasCaptionAlignment() const { return hasCaptionAlignment_; }
  Qt::Alignment captionAlignment() const { return captionAlignment_; }
  void setCaptionAlignment(Qt::Alignment alignment);

  // Cells of a word-wrapping column are drawn and measured as multi-line texts.
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool wrap);

  ReportEditOptions& editOptions() { return editOptions_; }
  const ReportEditOptions& editOptions() const { return editOptions_; }

  // The control that holds the column, and its position among the control's columns.
  ReportControl* control() const { return control_; }
  int index() const { return index_; }

 private:
  friend class ReportControl;
  void changed();

  int itemIndex_;
  QString caption_;
  QString internalName_;
  int width_;        // the width given; the shown width lives in the header
  bool autoSize_;
  int headerIcon_ = -1;
  bool sortable_ = true;
  bool visible_ = true;
  bool editable_ = true;
  bool wordWrap_ = false;
  bool hasCaptionAlignment_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  Qt::Alignment captionAlignment_ = Qt::AlignLeft;
  ReportEditOptions editOptions_;
  ReportControl* control_ = nullptr;
  int index_ = -1;
};

}  // namespace valdo::ui
