// What the ID counters use of the project options: the manager's DirectReadOption (the stored
// text read straight from the repository) and SetOption, reached through Globals().ActiveManager.
// Without a manager a read answers "" and a write raises "Object variable or With block
// variable not set" (91), so that a counter that cannot be stored is never drawn from.
#pragma once

#include <string>

namespace tessaly::CounterOptions {

std::string DirectReadOption(const std::string& name);
// Whether the write succeeded; the manager logs its own failures.
bool SetOption(const std::string& name, const std::string& value);
// The manager's option cache learns a value written past it (a counter drawn on the file).
void KeepInCache(const std::string& name, const std::string& value);

}  // namespace tessaly::CounterOptions
