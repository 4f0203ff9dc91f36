// Hive files on disk: the parsed-hive cache, the lock file and the atomic replace.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hive_key.h"

namespace valdo::win::hive {

std::string FilePath(Hive hive);

// The current content of the hive (an empty tree when the file does not exist).
std::shared_ptr<const Key> Load(Hive hive);

// Under the hive's exclusive lock: hands the current tree to change; when change answers
// true the tree is written to a new file that replaces the old one. Not reentrant: change
// must not write to the same hive through the registry functions.
void Edit(Hive hive, const std::function<bool(Key&)>& change);

}  // namespace valdo::win::hive
