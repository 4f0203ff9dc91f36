/*
 * Interprets a script line by line: Run splits the source, and Statement turns each line into
 * tokens and executes it while parsing, with no syntax tree in between. Expressions pass through
 * Expr, Postfix and Primary, which call automation objects as soon as a member's value is needed.
 * Variables carry over from line to line, while the tokens and the position are replaced for each
 * statement. Failures travel as exceptions up to Run, which turns the first one into an exit code
 * and a message with the line number.
 */
#include "platform/script/script.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "platform/com/dispatch.h"
#include "platform/com/factory.h"

namespace valdo::script {

namespace {

using com::Variant;

struct SyntaxError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct AssertionFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Tok { End, Ident, String, Number, Punct };

// For a String, text holds the contents with quotes and escapes already resolved. Test kind before
// comparing text, since the string "=" has the same text as the sign.
struct Token {
  Tok kind = Tok::End;
  std::string text;
};

// The list is closed with an End token, which lets the parser look at the current token without a
// bounds check.
std::vector<Token> Lex(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          switch (e) {
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            // Handles \" and \\, and keeps the character of an unknown escape, so \q gives q.
            default: s += e; break;
          }
        } else {
          s += d;
        }
      }
      if (!closed) throw SyntaxError("unterminated string");
      out.push_back({Tok::String, s});
    } else if ((c >= '0' && c <= '9') ||
               (c == '-' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9' &&
                (out.empty() || out.back().kind == Tok::Punct))) {
      // A minus joins the number only at the start of the line or after punctuation. After a name
      // it is refused, so a negative number directly after print needs parentheses: print (-5).
      size_t j = i + 1;
      while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == '.')) ++j;
      out.push_back({Tok::Number, line.substr(i, j - i)});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i + 1;
      while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
      out.push_back({Tok::Ident, line.substr(i, j - i)});
      i = j;
    } else if ((c == '=' || c == '!') && i + 1 < line.size() && line[i + 1] == '=') {
      // Taken before the single characters below, or == would come out as two = tokens.
      out.push_back({Tok::Punct, line.substr(i, 2)});
      i += 2;
    } else if (std::string_view("().,=&").find(c) != std::string_view::npos) {
      out.push_back({Tok::Punct, std::string(1, c)});
      ++i;
    } else {
      throw SyntaxError(std::string("unexpected character '") + c + "'");
    }
  }
  out.push_back({Tok::End, ""});
  return out;
}

std::string Lower(std::string s) { return com::LowerName(s); }

// The text form used by print, & and assertion messages. Array elements go through Show again, so
// nested arrays come out as [1, [2, 3]].
std::string Show(const Variant& v0) {
  const Variant& v = v0.Deref();
  if (v.IsNull()) return "Null";
  if (v.IsArray()) {
    std::string s = "[";
    for (size_t i = 0; i < v.Array().size(); ++i) s += (i ? ", " : "") + Show(v.Array()[i]);
    return s + "]";
  }
  if (v.IsObject()) return v.ToUnknown() ? "[object]" : "Nothing";
  return v.ToString();
}

// The order of the tests sets the rule: objects by identity, then null, then text, and what
// remains as doubles. When just one side is a string, the other is compared by its printed form,
// so 5 == "5" holds.
bool SameValue(const Variant& a0, const Variant& b0) {
  const Variant& a = a0.Deref();
  const Variant& b = b0.Deref();
  if (a.IsObject() || b.IsObject()) return a.ToUnknown() == b.ToUnknown();
  // Null equals only Null and never reaches the text comparison, so it differs from the string
  // "Null".
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsString() && b.IsString()) return a.ToString() == b.ToString();
  if (a.IsString() || b.IsString()) return Show(a) == Show(b);
  return a.ToDouble() == b.ToDouble();
}

// Keeps args_ and out_ by reference, so both must outlive the interpreter.
class Interpreter {
 public:
  Interpreter(const std::vector<std::string>& args, std::ostream& out) : args_(args), out_(out) {}

  void Statement(const std::string& line) {
    toks_ = Lex(line);
    pos_ = 0;
    if (Peek().kind == Tok::End) return;
    if (IsWord("print")) {
      ++pos_;
      std::string text;
      if (Peek().kind != Tok::End) {
        text = Show(Expr());
        while (Accept(",")) text += " " + Show(Expr());
      }
      out_ << text << "\n";
    } else if (IsWord("assert")) {
      ++pos_;
      Variant left = Expr();
      bool compare = true, equal = true;
      if (Accept("==")) equal = true;
      else if (Accept("!=")) equal = false;
      else compare = false;
      if (compare) {
        Variant right = Expr();
        if (SameValue(left, right) != equal)
          throw AssertionFailed("assertion failed: " + Show(left) + (equal ? " == " : " != ") + Show(right));
      } else if (!left.ToBool()) {
        throw AssertionFailed("assertion failed");
      }
    } else if (IsWord("let")) {
      ++pos_;
      std::string name = ExpectIdent();
      Expect("=");
      vars_[Lower(name)] = Expr();
    } else if (Peek().kind == Tok::Ident && toks_[pos_ + 1].text == "=" && toks_[pos_ + 1].kind == Tok::Punct) {
      // The look at the token after the name stays in range because Lex ends every list with End.
      std::string name = ExpectIdent();
      Expect("=");
      vars_[Lower(name)] = Expr();
    } else {
      // Postfix leaves the last member uncalled, so one parse serves both calc.Item(1) = v and a
      // call whose result is dropped. Without an object there is nothing left to do.
      Assignable target = Postfix();
      if (Accept("=")) {
        if (!target.object) throw SyntaxError("only a member can be assigned here");
        Variant value = Expr();
        com::PutProperty(target.object.Get(), target.member, value, target.args);
      } else if (target.object) {
        com::CallMethod(target.object.Get(), target.member, target.args);
      }
    }
    // Statements act while they are parsed, so leftover tokens are noticed only afterwards: print
    // 1 2 writes 1 and then reports the 2.
    if (Peek().kind != Tok::End) throw SyntaxError("unexpected '" + Peek().text + "'");
  }

 private:
  // A member not yet read: evaluated as a call, or used as the target of a put.
  struct Assignable {
    // Null when the expression was not a member access; test it before using member or args.
    com::ComPtr<com::IDispatch> object;
    std::string member;
    std::vector<Variant> args;
    Variant value;  // when not a member
  };

  const Token& Peek() const { return toks_[pos_]; }
  bool IsWord(const char* w) const { return Peek().kind == Tok::Ident && Lower(Peek().text) == w; }
  bool Accept(const char* p) {
    if (Peek().kind == Tok::Punct && Peek().text == p) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(const char* p) {
    if (!Accept(p)) throw SyntaxError(std::string("expected '") + p + "'");
  }
  std::string ExpectIdent() {
    if (Peek().kind != Tok::Ident) throw SyntaxError("expected a name");
    return toks_[pos_++].text;
  }

  // Nesting (parentheses, arguments) is bounded so that a deep expression is refused with a
  // clear error instead of exhausting the stack.
  static constexpr int kMaxNesting = 256;
  // Expr holds one of these for its whole run, so each parenthesis or argument that leads back to
  // Expr adds a level, and the 257th active Expr is refused.
  struct NestingGuard {
    explicit NestingGuard(int& depth) : depth_(depth) {
      // If this throws, the destructor does not run and depth_ keeps the extra count. That has no
      // effect later, because Run stops at the first error.
      if (++depth_ > kMaxNesting)
        throw SyntaxError("expression nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    ~NestingGuard() { --depth_; }
    int& depth_;
  };

  // Works through a chain of & from left to right with each operand as text, so 1 & 2 gives the
  // string 12.
  Variant Expr() {
    NestingGuard nested(depth_);
    Variant v = Resolve(Postfix());
    while (Accept("&")) v = Variant(Show(v) + Show(Resolve(Postfix())));
    return v;
  }

  // Property reads and method calls take the same path here; a member written without parentheses
  // simply has an empty argument list.
  static Variant Resolve(Assignable a) {
    if (!a.object) return a.value;
    return com::CallMethod(a.object.Get(), a.member, std::move(a.args));
  }

  // Expects the opening parenthesis to be consumed already, and consumes the closing one.
  std::vector<Variant> Args() {
    std::vector<Variant> args;
    if (Accept(")")) return args;
    do {
      if (IsWord("out")) {
        ++pos_;
        std::string name = Lower(ExpectIdent());
        // The subscript creates a missing variable, so out may name one that was never assigned.
        // The pointer stays valid while later arguments add variables, because std::map does not
        // move its elements.
        args.push_back(Variant::Ref(&vars_[name]));
      } else {
        args.push_back(Expr());
      }
    } while (Accept(","));
    Expect(")");
    return args;
  }

  // Each further dot calls the member before it, and the last member is returned uncalled. In
  // calc.CreateChild("x").Name, CreateChild runs here and Name is left to the caller.
  Assignable Postfix() {
    Assignable a;
    a.value = Primary();
    while (Accept(".")) {
      if (a.object) a.value = Resolve(std::move(a));
      com::ComPtr<com::IDispatch> obj = a.value.ToDispatch();
      // Reached for nothing, which holds an empty pointer. A number such as 5 fails earlier, in
      // ToDispatch, as a type mismatch.
      if (!obj) throw com::Error(com::E_POINTER, "Object required");
      a = Assignable{obj, ExpectIdent(), {}, {}};
      if (Accept("(")) a.args = Args();
    }
    return a;
  }

  Variant Primary() {
    const Token t = Peek();
    ++pos_;
    switch (t.kind) {
      case Tok::String: return Variant(t.text);
      case Tok::Number:
        if (t.text.find('.') != std::string::npos) return Variant(std::strtod(t.text.c_str(), nullptr));
        {
          int64_t v = 0;
          // The minus is part of the text, so the lowest int64_t can be read although its positive
          // counterpart would not fit.
          auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
          if (ec != std::errc() || end != t.text.data() + t.text.size())
            throw SyntaxError("integer " + t.text + " is out of range");
          // Values that fit become int32_t: 2147483647 does, while 2147483648 stays int64_t.
          if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
          return Variant(v);
        }
      case Tok::Ident: break;
      default:
        if (t.text == "(") {
          Variant v = Expr();
          Expect(")");
          return v;
        }
        throw SyntaxError(t.kind == Tok::End ? "expression expected" : "unexpected '" + t.text + "'");
    }
    std::string w = Lower(t.text);
    if (w == "true") return Variant(true);
    if (w == "false") return Variant(false);
    if (w == "nothing") return Variant(com::ComPtr<com::IDispatch>());
    if (w == "null") return Variant::Null();
    // These names are functions only before a parenthesis; otherwise they are looked up as
    // variables.
    if ((w == "createobject" || w == "arg" || w == "env") && Accept("(")) {
      std::vector<Variant> a = Args();
      if (a.size() != 1) throw SyntaxError(t.text + " takes one argument");
      if (w == "createobject") {
        com::ComPtr<com::IUnknown> u = com::CreateObject(a[0].ToString());
        com::ComPtr<com::IDispatch> d = u.As<com::IDispatch>();
        if (!d) throw com::Error(com::E_NOINTERFACE, a[0].ToString() + " cannot be called by name");
        return Variant(d);
      }
      if (w == "arg") {
        int32_t n = a[0].ToInt32();
        // Testing the lower bound first keeps a negative n from becoming a huge size_t.
        if (n < 1 || static_cast<size_t>(n) > args_.size())
          throw com::Error(com::DISP_E_BADINDEX, "no script argument " + std::to_string(n));
        return Variant(args_[n - 1]);
      }
      const char* e = std::getenv(a[0].ToString().c_str());
      // getenv returns null for an unset name, and a std::string must not be built from null.
      return Variant(std::string(e ? e : ""));
    }
    // Uses find and not the subscript, so reading an unknown name is an error and does not create
    // it.
    auto it = vars_.find(w);
    if (it == vars_.end()) throw SyntaxError("undefined variable " + t.text);
    return it->second;
  }

  const std::vector<std::string>& args_;
  std::ostream& out_;
  // Keys are always passed through Lower. Args hands out pointers to the values, so a replacement
  // container must keep its elements in place.
  std::map<std::string, Variant> vars_;
  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Stops at the first failing line; output written before it stays in out. Blank and comment lines
// count towards the line number.
RunResult Run(const std::string& source, const std::vector<std::string>& args, std::ostream& out) {
  Interpreter interp(args, out);
  std::istringstream in(source);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string where = "line " + std::to_string(number) + ": ";
    try {
      interp.Statement(line);
    } catch (const SyntaxError& e) {
      return {2, where + "syntax error: " + e.what()};
    } catch (const AssertionFailed& e) {
      return {1, where + e.what()};
    } catch (const com::Error& e) {
      return {1, where + "error " + com::FormatHResult(e.Code()) + ": " + e.Description()};
    } catch (const std::exception& e) {
      return {1, where + "error: " + e.what()};
    }
  }
  return {};
}

}  // namespace valdo::script
