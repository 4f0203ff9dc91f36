// TermConvert: rewrites the glossary terms whose name still packs their fields ("name##reading
// ##other##abbreviation##English##English abbreviation") into the name alone and a meaning of
// labelled lines, the old meaning as the description. Run by the open under a user interface
// that is not English; a term without "##" is left alone, so a converted term is not converted
// again. A failing step is logged "TermConvert ErrHandler [n][d]" and the next step follows;
// nothing reaches the caller.
#pragma once

#include <string>

namespace tessaly::TermConvertModule {

void TermConvert();

// The labelled meaning of a packed term name and its old meaning (the name part excluded).
std::string LabelledMeaning(const std::string& packedName, const std::string& meaning, std::string& name);

}  // namespace tessaly::TermConvertModule
