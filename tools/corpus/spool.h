// Output kept aside until a command has read the whole project: what a command prints only once
// every cluster read well, without holding it all in memory. A spool writes to a temporary file,
// or to memory when no temporary file can be had.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/failure.h"
#include "core/text/encoding.h"

namespace velnor::corpus {

class Spool {
 public:
  Spool() : m_file(std::tmpfile()) {}
  ~Spool() {
    if (m_file) std::fclose(m_file);
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void write(std::string_view bytes) {
    m_size += bytes.size();
    if (m_file && std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size()) return;
    if (m_file) toMemory(bytes.size());  // a full disk: what the file holds moves to memory
    m_memory.append(bytes);
  }
  bool empty() const { return m_size == 0; }
  std::size_t size() const { return m_size; }

  // Reading from the start, after the writing is done.
  void rewind() {
    m_read = 0;
    if (m_file && std::fseek(m_file, 0, SEEK_SET) != 0) throw Failure("a temporary file cannot be read back");
  }
  // Reads n bytes, or fails.
  void read(void* into, std::size_t n) {
    if (n == 0) return;
    if (m_file) {
      if (std::fread(into, 1, n, m_file) != n) throw Failure("a temporary file cannot be read back");
    } else {
      if (m_read + n > m_memory.size()) throw Failure("a temporary file cannot be read back");
      std::memcpy(into, m_memory.data() + m_read, n);
    }
    m_read += n;
  }
  // Writes everything to `out`.
  void copyTo(std::FILE* out) {
    rewind();
    char buffer[1 << 16];
    for (std::size_t left = m_size; left > 0;) {
      const std::size_t n = std::min(left, sizeof buffer);
      read(buffer, n);
      std::fwrite(buffer, 1, n, out);
      left -= n;
    }
  }

 private:
  // Takes what the file holds, less the `failed` bytes of the write that did not go through.
  void toMemory(std::size_t failed) {
    const std::size_t kept = m_size - failed;
    m_memory.resize(kept);
    std::rewind(m_file);
    const bool read = std::fread(m_memory.data(), 1, kept, m_file) == kept;
    std::fclose(m_file);
    m_file = nullptr;
    if (!read) throw Failure("a temporary file cannot be read back");
  }

  std::FILE* m_file;
  std::string m_memory;
  std::size_t m_size = 0, m_read = 0;
};

// Rows of cells set out as columnsText sets them out, each column as wide as its widest cell over
// every row added; the rows wait in a spool meanwhile.
class ColumnSpool {
 public:
  explicit ColumnSpool(std::vector<bool> alignRight) : m_alignRight(std::move(alignRight)) {}

  void add(const std::vector<std::string>& row) {
    std::string bytes;
    appendNumber(bytes, row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (m_widths.size() <= c) m_widths.push_back(0);
      m_widths[c] = std::max(m_widths[c], displayWidth(row[c]));
      appendNumber(bytes, row[c].size());
      bytes += row[c];
    }
    m_spool.write(bytes);
    ++m_rows;
  }

  void copyTo(std::FILE* out) {
    m_spool.rewind();
    std::vector<std::string> row;
    for (std::size_t r = 0; r < m_rows; ++r) {
      row.resize(readNumber());
      for (std::string& cell : row) {
        cell.resize(readNumber());
        m_spool.read(cell.data(), cell.size());
      }
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const std::string padding(m_widths[c] - displayWidth(row[c]), ' ');
        if (c > 0) line += "  ";
        const bool right = c < m_alignRight.size() && m_alignRight[c];
        line += right ? padding + row[c] : row[c] + padding;
      }
      line.erase(line.find_last_not_of(' ') + 1);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out);
    }
  }

 private:
  static void appendNumber(std::string& bytes, std::size_t n) {
    const auto value = static_cast<std::uint64_t>(n);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  std::size_t readNumber() {
    std::uint64_t value = 0;
    m_spool.read(&value, sizeof value);
    return static_cast<std::size_t>(value);
  }

  std::vector<bool> m_alignRight;
  std::vector<std::size_t> m_widths;
  std::size_t m_rows = 0;
  Spool m_spool;
};

// A JSON value as it stands `depth` levels within a document dumped with two-space indents.
inline std::string indentedJson(const nlohmann::ordered_json& value, std::size_t depth) {
  const std::string margin(2 * depth, ' ');
  const std::string text = value.dump(2);
  std::string out = margin;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    out += c;
    if (c == '\n') out += margin;
  }
  return out;
}

// An array member of a JSON object whose elements are written one by one: the object holds it
// as an empty array, and `write` writes the elements through the sink, each as indentedJson sets
// it down two levels within the object, joined by ",\n".
struct ArrayMember {
  std::string key;
  bool empty = true;
  std::function<void(const std::function<void(std::string_view)>& sink)> write;
};

// Writes `text`, an object as indentedJson sets it down at `depth` (0: dump(2)), through `sink`,
// with each of `arrays` (members of that object, in the order they stand) holding its elements.
inline void writeJsonWithArrays(const std::string& text, std::size_t depth, const std::vector<ArrayMember>& arrays,
                                const std::function<void(std::string_view)>& sink) {
  const std::string margin(2 * depth + 2, ' ');
  const std::string_view all(text);
  std::size_t at = 0;
  for (const ArrayMember& array : arrays) {
    // Only a member of this object starts a line with this margin and a quote; no string value
    // holds a line break.
    const std::string member = "\n" + margin + nlohmann::ordered_json(array.key).dump() + ": []";
    const std::size_t found = text.find(member, at);
    if (found == std::string::npos || array.empty) continue;
    const std::size_t close = found + member.size() - 1;  // the "]"
    sink(all.substr(at, close - at));
    sink("\n");
    array.write(sink);
    sink("\n" + margin);
    at = close;
  }
  sink(all.substr(at));
}

// The elements of a JSON array written one by one, as they stand in the document dumped with
// two-space indents where the array is a member of the outermost object.
class JsonArraySpool {
 public:
  // The element with its own array members written as it is set down (see writeJsonWithArrays).
  void add(const nlohmann::ordered_json& element, const std::vector<ArrayMember>& arrays = {}) {
    m_spool.write(m_spool.empty() ? "" : ",\n");
    writeJsonWithArrays(indentedJson(element, 2), 2, arrays, [this](std::string_view bytes) { m_spool.write(bytes); });
  }
  bool empty() const { return m_spool.empty(); }
  // The spool as an array member of the outermost object.
  ArrayMember member(std::string key) {
    return {std::move(key), empty(), [this](const std::function<void(std::string_view)>& sink) {
              m_spool.rewind();
              char buffer[1 << 16];
              for (std::size_t left = m_spool.size(); left > 0;) {
                const std::size_t n = std::min(left, sizeof buffer);
                m_spool.read(buffer, n);
                sink(std::string_view(buffer, n));
                left -= n;
              }
            }};
  }

 private:
  Spool m_spool;
};

// Prints `document` as dump(2) prints it, with a newline, each of `arrays` (members of the
// outermost object, left empty arrays in it) holding its elements.
inline void printJsonWithArrays(const nlohmann::ordered_json& document, const std::vector<ArrayMember>& arrays) {
  writeJsonWithArrays(document.dump(2), 0, arrays,
                      [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); });
  std::fputs("\n", stdout);
}

}  // namespace velnor::corpus
