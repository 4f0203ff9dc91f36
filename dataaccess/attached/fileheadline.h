// The notes of a file entry: a head line "[<name>][<file ID>][<yyyy/mmm/dd hh:mm:ss>]", CR LF,
// then the link's note. The month is written by its English abbreviation; any date form the
// project holds reads back.
#pragma once

#include <string>

namespace tessaly::FileHeadLine {

struct Parts {
  std::string name;
  std::string fileID;
  double registered = 0;  // the zero date when the third field is no date
  std::string note;
};

std::string Format(const Parts& parts);
// False when the notes have no bracketed head line; parts then hold the whole notes as note.
// Missing fields of a bracketed head line read as empty.
bool Parse(const std::string& notes, Parts& parts);
// "yyyy/mmm/dd hh:mm:ss".
std::string FormatTime(double oleDate);

}  // namespace tessaly::FileHeadLine
