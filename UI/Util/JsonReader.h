#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>
#include <utility>
#include <vector>

namespace harkel::ui {

// A JSON text that breaks the grammar or a limit of the reader.
class JsonFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One parsed JSON value. A number keeps its written form, so that a reader can tell an integer
// from a fraction or an exponent ("2" from "2.0" and "2e0") and convert it as it needs.
struct JsonValue
{
    enum class Kind
    {
        Null,
        Bool,
        Number,
        String,
        Object,
        Array
    };

    Kind Type = Kind::Null;
    bool Boolean = false;
    QString Text; // String: the unescaped text; Number: the written form
    std::vector<std::pair<QString, JsonValue>> Members; // Object, in the file's order
    std::vector<JsonValue> Items;                       // Array

    // Number written without fraction and exponent.
    bool IsIntegerNumber() const;
    // Number as a 64-bit float: a value too large reads as an infinity, one too small as zero.
    double ToDouble() const;
};

// A strict reader of standard JSON (RFC 8259): no comments, no trailing commas, nothing after
// the value but white space, no lone surrogates in escapes, and at most MaxDepth nested objects
// and arrays (the outermost counts as one). Reads a small document whole; not meant for big ones.
//
// Stateless; any thread.
class JsonReader
{
public:
    static constexpr int MaxDepth = 64;

    // Throws JsonFormatError.
    static JsonValue Parse(QStringView text);
};

} // namespace harkel::ui
