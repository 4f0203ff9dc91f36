/*
 * Compiles a formula text into postfix steps and runs them on a stack of doubles. SetExpression
 * cuts the text into tokens, then a recursive descent through expression, term and factor moves
 * one shared position over them. Each level emits an operator after its operands, so postfix_ and
 * steps_ grow together, one entry per token emitted. Calculate needs just steps_, while
 * UsesVariable searches postfix_, so both must be cleared together.
 */
#include "data/columns/calc.h"

#include <cstdlib>

namespace dorvane {

namespace {

bool IsOperatorChar(char c) {
  return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/';
}

}  // namespace

int CCalc::SetExpression(std::string_view formula) {
  postfix_.clear();
  steps_.clear();
  size_t pos = 0;
  // The last test refuses leftovers: "1 2" parses the 1 and stops at position 1 of 2. Steps
  // already emitted by then are dropped below, so no half formula can be computed.
  bool ok = Tokenize(formula) && ParseExpression(pos, 0) && pos == tokens_.size();
  tokens_.clear();
  if (!ok) {
    postfix_.clear();
    steps_.clear();
  }
  return ok ? 1 : 0;
}

bool CCalc::Tokenize(std::string_view text) {
  tokens_.clear();
  std::string number;
  auto closeNumber = [&] {
    // A moved-from string has an unspecified value, hence the explicit clear afterwards.
    if (!number.empty()) tokens_.push_back(std::move(number));
    number.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      continue;
    }
    closeNumber();
    if (c == ' ') continue;
    if (c == '$') {
      // A name runs up to the next blank or operator, so "$Risk-1" gives "$Risk", "-" and "1", and
      // a name cannot contain either. The index then steps back one because the loop adds one.
      size_t end = i + 1;
      while (end < text.size() && text[end] != ' ' && !IsOperatorChar(text[end])) ++end;
      tokens_.emplace_back(text.substr(i, end - i));
      i = end - 1;
    } else if (IsOperatorChar(c)) {
      tokens_.emplace_back(1, c);
    } else {
      return false;
    }
  }
  closeNumber();
  return true;
}

// expression: term { ("+" | "-") term }
bool CCalc::ParseExpression(size_t& pos, int depth) {
  if (!ParseTerm(pos, depth)) return false;
  while (pos < tokens_.size() && (tokens_[pos] == "+" || tokens_[pos] == "-")) {
    std::string op = tokens_[pos++];
    if (!ParseTerm(pos, depth)) return false;
    // Emitting inside the loop makes equal operators group from the left: "8-2-1" becomes 8 2 - 1
    // - and gives 5, not 7.
    Emit(op);
  }
  return true;
}

// term: factor { ("*" | "/") factor }
bool CCalc::ParseTerm(size_t& pos, int depth) {
  // Terms are complete before the caller emits its + or -, which is what makes * and / bind
  // tighter: "2+3*4" becomes 2 3 4 * +.
  if (!ParseFactor(pos, depth)) return false;
  while (pos < tokens_.size() && (tokens_[pos] == "*" || tokens_[pos] == "/")) {
    std::string op = tokens_[pos++];
    if (!ParseFactor(pos, depth)) return false;
    Emit(op);
  }
  return true;
}

// factor: number | variable | "-" factor | "(" expression ")"
bool CCalc::ParseFactor(size_t& pos, int depth) {
  // Depth grows by one for each open parenthesis and each unary minus, so 255 levels pass and the
  // 256th fails. Chains such as "1+1+1" loop instead of recursing and do not count.
  if (depth >= kMaxNesting || pos >= tokens_.size()) return false;
  const std::string& token = tokens_[pos];
  char c = token[0];
  if ((c >= '0' && c <= '9') || c == '$') {
    Emit(tokens_[pos++]);
    return true;
  }
  if (token == "-") {
    ++pos;
    if (!ParseFactor(pos, depth + 1)) return false;
    // Negation needs its own mark because "-" already means subtraction; the tokenizer cannot
    // produce "--" itself. It takes one factor, so "-$Risk*2" negates before multiplying.
    Emit("--");
    return true;
  }
  if (token == "(") {
    ++pos;
    if (!ParseExpression(pos, depth + 1)) return false;
    if (pos >= tokens_.size() || tokens_[pos] != ")") return false;
    ++pos;
    return true;
  }
  return false;
}

void CCalc::Emit(const std::string& token) {
  postfix_.push_back(token);
  Step step{Op::Number, 0.0, {}};
  if (token == "+") step.op = Op::Add;
  else if (token == "-") step.op = Op::Subtract;
  else if (token == "*") step.op = Op::Multiply;
  else if (token == "/") step.op = Op::Divide;
  else if (token == "--") step.op = Op::Negate;
  else if (token[0] == '$') {
    step.op = Op::Variable;
    step.name = token.substr(1);
  } else {
    step.number = std::strtod(token.c_str(), nullptr);
  }
  steps_.push_back(std::move(step));
}

double CCalc::Calculate(const CalcValues& values) const {
  // A parsed formula never pops below the initial 0.0, so the stack needs no checks beyond
  // its size, which the postfix length bounds.
  thread_local std::vector<double> stack;
  stack.clear();
  // This 0.0 is the result when no formula is held.
  stack.push_back(0.0);
  for (const Step& step : steps_) {
    switch (step.op) {
      case Op::Number:
        stack.push_back(step.number);
        break;
      case Op::Variable: {
        auto it = values.find(step.name);
        stack.push_back(it == values.end() ? 0.0 : it->second);
        break;
      }
      case Op::Negate:
        stack.back() = -stack.back();
        break;
      default: {
        // The right operand was pushed last, so it comes off first; the left one is replaced in
        // place by the result. For "8-2", 2 is popped and 8 becomes 6.
        double right = stack.back();
        stack.pop_back();
        double& left = stack.back();
        switch (step.op) {
          case Op::Add: left += right; break;
          case Op::Subtract: left -= right; break;
          case Op::Multiply: left *= right; break;
          default: left /= right; break;
        }
      }
    }
  }
  return stack.back();
}

bool CCalc::UsesVariable(std::string_view name) const {
  for (const std::string& token : postfix_)
    if (token.size() == name.size() + 1 && token[0] == '$' && std::string_view(token).substr(1) == name) return true;
  return false;
}

}  // namespace dorvane
