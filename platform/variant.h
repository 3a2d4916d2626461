#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
};

// A value of the runtime's variant type. Type codes follow the runtime's numbering.
class Variant {
 public:
  enum TypeCode { kNil = 0, kInteger = 2, kDouble = 5, kString = 8, kBoolean = 11, kColor = 16 };

  Variant() = default;
  Variant(int32_t v) : value_(v) {}
  Variant(double v) : value_(v) {}
  Variant(bool v) : value_(v) {}
  Variant(const char* v) : value_(std::string(v)) {}
  Variant(std::string v) : value_(std::move(v)) {}
  Variant(Color v) : value_(v) {}

  int Type() const;
  int32_t ToInt32() const;
  std::string ToString() const;

 private:
  std::variant<std::monostate, int32_t, double, bool, std::string, Color> value_;
};

int VarType(const Variant& v);
int32_t VariantToInt32(const Variant& v);
std::string VariantToString(const Variant& v);

// The Script parameter list: an ordered list of variants, shared by reference like the
// runtime's arrays. A default list is empty; Nil() is the missing list.
class ScriptParams {
 public:
  ScriptParams() : items_(std::make_shared<std::vector<Variant>>()) {}
  ScriptParams(std::initializer_list<Variant> items)
      : items_(std::make_shared<std::vector<Variant>>(items)) {}
  static ScriptParams Nil() { return ScriptParams(nullptr); }

  bool IsNil() const { return items_ == nullptr; }
  // Index of the last element, -1 for an empty list. Raises on a nil list.
  int Ubound() const;
  const Variant& operator[](int index) const;
  void Append(const Variant& v);

 private:
  explicit ScriptParams(std::nullptr_t) {}
  std::shared_ptr<std::vector<Variant>> items_;
};

}  // namespace platform
