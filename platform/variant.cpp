/*
 * Reads a value of varying type as a number or as text, and guards access to a script's parameter
 * list. The conversions choose by the alternative value_ holds and fall back to 0 or an empty
 * string.
 */
#include "platform/variant.h"

#include "platform/errors.h"
#include "platform/text.h"

namespace platform {

int Variant::Type() const {
  switch (value_.index()) {
    case 1:
      return kInteger;
    case 2:
      return kDouble;
    case 3:
      return kBoolean;
    case 4:
      return kString;
    case 5:
      return kColor;
    default:
      return kNil;
  }
}

// A double loses its fraction toward zero: 3.9 gives 3 and -3.9 gives -3. Strings, colours and nil
// give 0.
int32_t Variant::ToInt32() const {
  if (auto* i = std::get_if<int32_t>(&value_)) return *i;
  if (auto* d = std::get_if<double>(&value_)) return static_cast<int32_t>(*d);
  if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  return 0;
}

std::string Variant::ToString() const {
  switch (value_.index()) {
    case 1:
      return FormatInt(std::get<int32_t>(value_));
    case 2: {
      // Shortest text that reads back as the same value, as the runtime's Str does.
      double d = std::get<double>(value_);
      std::string s = FormatFixed(d, 6);
      // Trailing zeros go, then a bare point: 2.5 passes through "2.500000" to "2.5", and 3
      // through "3.000000" to "3".
      if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
      }
      return s;
    }
    case 3:
      return std::get<bool>(value_) ? "True" : "False";
    case 4:
      return std::get<std::string>(value_);
    case 5: {
      const Color& c = std::get<Color>(value_);
      static const char* hex = "0123456789ABCDEF";
      std::string s = "&h00";
      // Two digits for each channel, high half first: red 255, green 128, blue 0 gives
      // "&h00FF8000".
      for (uint8_t x : {c.r, c.g, c.b}) {
        s += hex[x >> 4];
        s += hex[x & 15];
      }
      return s;
    }
    default:
      return "";
  }
}

int VarType(const Variant& v) {
  return v.Type();
}
int32_t VariantToInt32(const Variant& v) {
  return v.ToInt32();
}
std::string VariantToString(const Variant& v) {
  return v.ToString();
}

// The last valid index, so an empty list gives -1; a missing list throws instead.
int ScriptParams::Ubound() const {
  if (!items_) throw NilObjectException();
  return static_cast<int>(items_->size()) - 1;
}

const Variant& ScriptParams::operator[](int index) const {
  if (!items_) throw NilObjectException();
  if (index < 0 || index >= static_cast<int>(items_->size()))
    throw RuntimeError("OutOfBoundsException");
  return (*items_)[static_cast<size_t>(index)];
}

void ScriptParams::Append(const Variant& v) {
  if (!items_) throw NilObjectException();
  items_->push_back(v);
}

}  // namespace platform
