// Counters kept in a tagged value of an element (a package's own counter, a requirement's
// child counter, the hierarchy's master counter on the information package's element), drawn
// as one step on the project file: the stored text is read, the next text computed and written
// back inside one write transaction (BEGIN IMMEDIATE), so that users drawing at the same time
// in different processes wait for each other and never get the same number.
//
// next(current) answers the text to store after current; current is absentText when the
// element has no such tagged value yet (the row is then added). A draw answers the text it read, or none
// when there is no project file to draw on (a server repository): the caller then draws through
// the tool, as before. Failures raise valdo::com::Error; nothing is written then.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tessaly::TaggedCounter {

using Next = std::function<std::string(const std::string& current)>;

std::optional<std::string> Draw(int32_t elementId, const std::string& tag, const std::string& absentText,
                                const Next& next);
// The same on an option of the information package's element.
std::optional<std::string> DrawOption(const std::string& name, const std::string& absentText, const Next& next);

}  // namespace tessaly::TaggedCounter
