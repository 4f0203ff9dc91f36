// The project-browser image list: the 128 images of bitmap 243 followed by the 114 of
// bitmap 292, 242 icons of 16 x 16 (the indices of ProjectItemImageIndex). GUI thread only.
#pragma once

#include "ui/images/imagelist.h"

namespace dorvane {

const valdo::ui::ImageList& ProjectBrowserImages();

}  // namespace dorvane
