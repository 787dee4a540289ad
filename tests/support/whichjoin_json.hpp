#pragma once
// Just enough of a JSON reader to check whichjoin's output in the tests:
// objects, arrays, strings (with \u escapes), numbers, true, false, null.
// A malformed text fails the test that parses it.

#include <map>
#include <string>
#include <vector>

namespace json {

struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    bool is_null() const { return kind == Null; }
    bool is_object() const { return kind == Object; }
    bool has(const std::string& key) const { return members.contains(key); }
    const Value& operator[](const std::string& key) const;
};

// Parses one JSON text; throws std::runtime_error when it is not one.
Value parse(const std::string& text);

} // namespace json
