// The script host: runs a small line-oriented script against automation objects by name.
//
// It stands in for the platform's script host, so that every server of the system can be
// driven from outside its process. One statement per line; '#' starts a comment.
//
//   let calc = CreateObject("Valdo.TestCalculator")   variables hold any value
//   calc.Name = "abc"                                 property put (also calc.Item(1) = v)
//   print calc.Add(1, 2), calc.Name                   values joined by one space
//   ok = calc.SumInto(1, 2, out sum)                  out passes a variable by reference
//   assert calc.Name == "abc"                         also !=, or a lone Boolean
//   calc.Refresh                                      a call whose result is dropped
//
// Expressions: "text" (escapes \" \\ \n \r \t), integers, decimals, true, false, nothing,
// null, variables, member reads and calls (a.B, a.B(x, y)), concatenation with &, and the
// functions CreateObject(progId), arg(n) (the n-th script argument, 1-based) and env(name).
// A failed call stops the script with its error's number and description.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace valdo::script {

struct RunResult {
  int exitCode = 0;      // 0 success, 1 a failed call or assertion, 2 a syntax error
  std::string message;   // "line 3: error 0x80040201: out of cheese"
};

RunResult Run(const std::string& source, const std::vector<std::string>& args, std::ostream& out);

}  // namespace valdo::script
