// An image list: icons of one size, addressed by index, as the trees, lists, tabs and menus
// keep them. Strips are appended in order, so the index of an image is its place in the
// concatenation (two strips of 128 and 114 images give the indices 0 to 241).
//
// Every icon carries a greyed form for disabled items (QIcon::Disabled), made from the image
// once at Append. An image whose size differs from the list's is placed at the top left of a
// transparent image of the list's size and cut there, as the platform's lists do; callers that
// want the middle rows crop the strip first (ImageStrip::CroppedToHeight).
//
// Icon() of an index outside the list answers a null icon, never a neighbour's.
// GUI thread only (icons hold pixmaps).
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <vector>

namespace valdo::ui {

class ImageStrip;

// The greyed form of an image: grey levels, lightened, alpha kept.
QImage GreyedImage(const QImage& image);
// An icon of the image with its greyed form as the disabled mode.
QIcon IconWithGreyedForm(const QImage& image);

class ImageList {
 public:
  explicit ImageList(QSize imageSize = QSize(16, 16));

  QSize ImageSize() const { return imageSize_; }
  int Count() const { return static_cast<int>(images_.size()); }
  bool IsEmpty() const { return images_.empty(); }

  // Each answers the index of the first image appended (Count() when nothing was).
  int Append(const ImageStrip& strip);
  int Append(const QImage& image);

  QImage Image(int index) const;  // null outside the list
  QIcon Icon(int index) const;    // null outside the list
  QImage GreyedImage(int index) const;

  void Clear();

 private:
  QImage Fit(const QImage& image) const;

  QSize imageSize_;
  std::vector<QImage> images_;
  std::vector<QIcon> icons_;
};

}  // namespace valdo::ui
