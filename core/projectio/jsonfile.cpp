#include "core/projectio/jsonfile.h"

#include <set>
#include <vector>

#include "core/common/failure.h"

namespace velnor {

namespace {

using Json = nlohmann::ordered_json;

// Walks the text once without building anything (nlohmann's SAX parser keeps its own stack on
// the heap), checking depth and keys; the first problem ends the walk.
class Checker final : public nlohmann::json_sax<Json> {
 public:
  std::string problem;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    m_keys.emplace_back();
    m_inObject.push_back(true);
    return deepEnough();
  }
  bool key(string_t& name) override {
    if (m_keys.back().insert(name).second) return true;
    problem = "the key \"" + name + "\" is given twice in one object";
    return false;
  }
  bool end_object() override {
    m_keys.pop_back();
    m_inObject.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    m_inObject.push_back(false);
    return deepEnough();
  }
  bool end_array() override {
    m_inObject.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // Out of range (1e400) is told as a number's problem; anything else as the parser says it.
    problem = error.id == 406 ? std::string("a number out of range: ") + error.what() : error.what();
    return false;
  }

 private:
  bool deepEnough() {
    if (static_cast<int>(m_inObject.size()) <= kMaxJsonDepth) return true;
    problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  std::vector<std::set<std::string>> m_keys;  // of each open object
  std::vector<bool> m_inObject;               // each open container, innermost last
};

}  // namespace

Json parseJsonText(std::string_view text, const std::string& what) {
  Checker checker;
  if (!Json::sax_parse(text, &checker, nlohmann::detail::input_format_t::json) || !checker.problem.empty())
    throw Failure(what + ": " + (checker.problem.empty() ? std::string("not JSON") : checker.problem));
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {  // the walk above accepted the text, so this is not expected
    throw Failure(what + ": " + error.what());
  }
}

}  // namespace velnor
