// CCalc: the formula evaluator of computed attributes ("Priority value" and the user-defined
// Calculation attributes).
//
// SetExpression parses a formula of whole numbers, "$name" variables, + - * / and parentheses
// once into postfix order; Calculate evaluates it against a map of attribute values as often
// as needed. A syntax error leaves no formula, which computes 0.0. Formulas come from project
// options, so nesting deeper than kMaxNesting is refused as a syntax error rather than
// recursing without bound. Not thread-safe; one evaluator per item.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Attribute values by name (the caption, as written after "$").
using CalcValues = std::map<std::string, double, std::less<>>;

class CCalc {
 public:
  static constexpr int kMaxNesting = 256;

  CCalc() = default;
  virtual ~CCalc() = default;

  // 1 when the formula parsed, 0 on a syntax error (then no formula is held).
  int SetExpression(std::string_view formula);
  double Calculate(const CalcValues& values) const;
  // The parsed formula holds "$" + name exactly.
  bool UsesVariable(std::string_view name) const;
  const std::vector<std::string>& Postfix() const { return postfix_; }

 private:
  enum class Op : unsigned char { Number, Variable, Add, Subtract, Multiply, Divide, Negate };
  struct Step {
    Op op;
    double number;
    std::string name;  // variable name without "$"
  };

  bool Tokenize(std::string_view formula);
  bool ParseExpression(size_t& pos, int depth);
  bool ParseTerm(size_t& pos, int depth);
  bool ParseFactor(size_t& pos, int depth);
  void Emit(const std::string& token);

  std::vector<std::string> postfix_;
  std::vector<std::string> tokens_;
  std::vector<Step> steps_;  // postfix_ compiled for evaluation
};

}  // namespace dorvane
