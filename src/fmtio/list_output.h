// List-directed records, as the console lines and most listing lines are written.
//   - a text item is written unchanged; a record that begins with a text item gets one blank
//     in front of it;
//   - an integer is a blank, a minus sign when negative, and its digits;
//   - a real is a blank, a sign position (blank or minus) and the magnitude in the "%.9G" form
//     with a decimal point added when that form has none ("0." for zero, "1.E+10"); a negative
//     zero is written as zero; a non-finite real is written "Infinity" or "NaN" after the sign;
//   - when the record so far plus the next item would reach 80 characters, the record is ended
//     first;
//   - a write with no items is an empty record.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace duvore::fmtio {

class ListItem {
 public:
  ListItem(const char* text) : kind_(Kind::text), text_(text) {}
  ListItem(std::string_view text) : kind_(Kind::text), text_(text) {}
  ListItem(const std::string& text) : kind_(Kind::text), text_(text) {}
  ListItem(int value) : kind_(Kind::integer), integer_(value) {}
  ListItem(double value) : kind_(Kind::real), real_(value) {}

  enum class Kind { text, integer, real };
  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  int integer() const { return integer_; }
  double real() const { return real_; }

 private:
  Kind kind_;
  std::string_view text_;
  int integer_ = 0;
  double real_ = 0;
};

// Appends the record(s) of one list-directed write, each ended by '\n'.
void write_list(std::string& out, std::initializer_list<ListItem> items);
std::string list_record(std::initializer_list<ListItem> items = {});

// One real as a list-directed item (with its leading blank and sign position).
void put_list_real(std::string& out, double value);

}  // namespace duvore::fmtio
