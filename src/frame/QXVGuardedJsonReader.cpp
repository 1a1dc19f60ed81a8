/*
 * Checks untrusted JSON in two passes. A SAX handler first walks the document without keeping any
 * value, and it stops at the first syntax error or at nesting past the limit. Only a document that
 * passes is then built by a full parse. Size and zero bytes are checked before either pass, and
 * readFile first loads the file through QXVRegularFileReader, turning its result into a refusal.
 */
#include "QXVGuardedJsonReader.h"

#include <cstring>
#include <string>

namespace
{
using JsonRefusal = QXVGuardedJsonReader::Refusal;

// Reads the events of a document without keeping any value; the first refusal stops the parser.
class JsonDepthGuard : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit JsonDepthGuard (int maxDepth) : mMaxDepth (maxDepth) {}

    // Stays None unless parse_error or enter sets it; parse reads it once sax_parse returns false,
    // to tell which limit stopped the parse.
    JsonRefusal refusal = JsonRefusal::None;

    bool null() override { return true; }
    bool boolean (bool) override { return true; }
    bool number_integer (number_integer_t) override { return true; }
    bool number_unsigned (number_unsigned_t) override { return true; }
    bool number_float (number_float_t, const string_t&) override { return true; }
    bool string (string_t&) override { return true; }
    bool binary (binary_t&) override { return true; }
    bool key (string_t&) override { return true; }
    bool start_object (std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array (std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }

    // Any syntax fault, including bytes that are not valid UTF-8, lands here; returning false ends
    // the parse.
    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        refusal = JsonRefusal::NotJson;
        return false;
    }

private:
    // Counts the objects and arrays that are open. With maxDepth 2, [[1]] reaches depth 2 and
    // passes, while [[[1]]] reaches 3 and is refused as TooDeep before anything on the third level
    // is read.
    bool enter()
    {
        if (++mDepth <= mMaxDepth)
            return true;
        refusal = JsonRefusal::TooDeep;
        return false;
    }

    bool leave()
    {
        --mDepth;
        return true;
    }

    const int mMaxDepth;
    int mDepth = 0;
};

JsonRefusal jsonRefusalOf (QXVRegularFileReader::Result result)
{
    switch (result)
    {
        case QXVRegularFileReader::Result::Ok:             return JsonRefusal::None;
        case QXVRegularFileReader::Result::Missing:        return JsonRefusal::Missing;
        case QXVRegularFileReader::Result::NotRegularFile: return JsonRefusal::NotRegularFile;
        case QXVRegularFileReader::Result::TooLarge:       return JsonRefusal::TooLarge;
        case QXVRegularFileReader::Result::Unreadable:     return JsonRefusal::Unreadable;
    }
    return JsonRefusal::Unreadable;
}

QXVGuardedJsonReader::Result refusedJson (JsonRefusal refusal)
{
    QXVGuardedJsonReader::Result result;
    result.refusal = refusal;
    return result;
}
} // namespace

// The cheap checks come first, so an oversized buffer or one holding a zero byte never reaches the
// parser; only a document the depth guard passed is built as a value.
QXVGuardedJsonReader::Result QXVGuardedJsonReader::parse (const char* bytes, size_t length, const Limits& limits)
{
    if (bytes == nullptr)
        return refusedJson (Refusal::NotJson);
    if ((juce::int64) length > limits.maxBytes)
        return refusedJson (Refusal::TooLarge);
    // No JSON text holds a zero byte, and the parser would take one for the end of the text.
    if (std::memchr (bytes, 0, length) != nullptr)
        return refusedJson (Refusal::NotJson);

    try
    {
        JsonDepthGuard guard (limits.maxDepth);
        // strict true refuses anything after the value, and the last argument false makes comments
        // errors; a false return with no refusal recorded still counts as NotJson.
        if (! nlohmann::json::sax_parse (bytes, bytes + length, &guard, nlohmann::json::input_format_t::json, true, false))
            return refusedJson (guard.refusal != Refusal::None ? guard.refusal : Refusal::NotJson);

        Result result;
        // With exceptions off, a failure comes back as a discarded value instead of a throw.
        result.value = nlohmann::json::parse (bytes, bytes + length, nullptr, false, false);
        if (result.value.is_discarded())
            return refusedJson (Refusal::NotJson);
        return result;
    }
    catch (const nlohmann::json::exception&)
    {
        return refusedJson (Refusal::NotJson);
    }
}

QXVGuardedJsonReader::Result QXVGuardedJsonReader::readFile (const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock bytes;
    // The file's size is bounded by maxBytes before any byte of it is parsed.
    if (const auto read = QXVRegularFileReader::read (file, limits.maxBytes, bytes); read != QXVRegularFileReader::Result::Ok)
        return refusedJson (jsonRefusalOf (read));
    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), limits);
}

bool QXVGuardedJsonReader::isHostile (Refusal refusal) noexcept
{
    return refusal == Refusal::TooDeep || refusal == Refusal::TooLarge || refusal == Refusal::NotRegularFile;
}

juce::String QXVGuardedJsonReader::describe (Refusal refusal)
{
    switch (refusal)
    {
        case Refusal::None:           return "accepted";
        case Refusal::Missing:        return "missing";
        case Refusal::NotRegularFile: return "not a regular file";
        case Refusal::TooLarge:       return "too large";
        case Refusal::Unreadable:     return "unreadable";
        case Refusal::NotJson:        return "not well-formed JSON";
        case Refusal::TooDeep:        return "nested too deeply";
    }
    return {};
}
