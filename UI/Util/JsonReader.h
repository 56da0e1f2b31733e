#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <stdexcept>

namespace harkel::ui {

// A JSON text that breaks the grammar or a limit of the reader.
class JsonFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One value of a member, as the reader hands it over. A number keeps its written form, so that a
// reader can tell an integer from a fraction or an exponent ("2" from "2.0" and "2e0") and
// convert it as it needs. An object or an array is checked but never built: only its kind is
// told.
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

    // Number written without fraction and exponent.
    bool IsIntegerNumber() const;
    // Number as a 64-bit float: a value too large reads as an infinity, one too small as zero.
    double ToDouble() const;
};

// A strict reader of standard JSON (RFC 8259) documents whose top level is an object: no
// comments, no trailing commas, nothing after the value but white space, no lone surrogates in
// escapes, and at most MaxDepth nested objects and arrays (the outermost counts as one).
//
// The caller picks the members it wants by key; every other value is checked as it is read and
// dropped at once, so what the reader holds never grows with a skipped value (a long string, a
// deep or wide array). Nested objects and arrays are never built.
//
// Stateless; any thread.
class JsonReader
{
public:
    static constexpr int MaxDepth = 64;

    // Reads the document. For each member of the top-level object, in the file's order, wants is
    // asked with its key; when it answers true, take gets the key and the value. Returns false
    // when the document is the literal null. Throws JsonFormatError for malformed JSON and for a
    // top level that is neither an object nor null.
    static bool
    ReadObject(QStringView text, const std::function<bool(const QString& key)>& wants,
               const std::function<void(const QString& key, const JsonValue& value)>& take);
};

} // namespace harkel::ui
