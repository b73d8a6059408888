// List-directed (free-format) input from a text file, as spreadsheets save it:
//   - every read starts at the beginning of the next line and consumes the rest of its last
//     line;
//   - values are separated by commas, blanks, tabs or a mix; a line that ends before the read
//     has all its values continues on the next line (with a warning on the error stream naming
//     both lines and the quantity read, since a missing spreadsheet cell otherwise shifts every
//     later value silently);
//   - an empty field (two commas with nothing between) leaves its variable as it was; a slash
//     ends the read and leaves the remaining variables as they were;
//   - r*value repeats a value r times, r* gives r empty fields;
//   - D or E exponents, Windows line ends and a UTF-8 byte-order mark are accepted;
//   - a read of no values consumes exactly one line (headings and comments).
// Errors (a value that is not a number of the kind asked for, a non-finite number, the end of
// the file) throw IoError with "file:line: message", naming the quantity being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace duvore::fmtio {

// One variable of a read: where the value goes and what it is called in messages.
struct Field {
  enum class Kind { integer, real, any_number };
  Field(std::string_view what, int& target) : what(what), kind(Kind::integer), integer(&target) {}
  Field(std::string_view what, double& target) : what(what), kind(Kind::real), real(&target) {}
  // A number of either kind that is read and ignored (the index fields of table rows).
  static Field ignored(std::string_view what) { return Field(what); }

  std::string_view what;
  Kind kind;
  int* integer = nullptr;
  double* real = nullptr;

 private:
  explicit Field(std::string_view what) : what(what), kind(Kind::any_number) {}
};

class ListReader {
 public:
  // `name` is the file name used in messages; `content` the whole file.
  ListReader(std::string name, std::string content, std::ostream& warnings);
  // Reads the whole file; throws IoError naming it when it cannot be opened.
  static ListReader open(const std::string& name, const std::string& path, std::ostream& warnings);

  // One read of the fields, in order. `heading` names a read of no values in messages.
  void read(std::initializer_list<Field> fields);
  void skip(std::string_view heading);

  int line_number() const { return next_line_; }  // 1-based number of the next line to read

 private:
  // A line of content_ by position rather than by view, so that moving the reader (a short
  // content lives inside the string object itself) leaves no view pointing into the old one.
  struct LineSpan {
    std::size_t begin;
    std::size_t size;
  };

  int line_count() const { return static_cast<int>(lines_.size()); }
  std::string_view line(int number) const;  // 1-based
  void store(const Field& field, std::string_view value, std::string_view token, int line) const;
  void warn_continuation(int from_line, int to_line, std::string_view what) const;
  [[noreturn]] void fail_value(int line, const Field& field, std::string_view token,
                               std::string_view problem) const;
  [[noreturn]] void fail_end_of_file(std::string_view what) const;

  std::string name_;
  std::string content_;
  std::ostream& warnings_;
  std::vector<LineSpan> lines_;
  int next_line_ = 1;
};

}  // namespace duvore::fmtio
