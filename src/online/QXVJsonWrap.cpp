/*
 * Wraps a JSON value that must be an object; make_payload builds one from key and value pairs.
 */
#include "QXVJsonWrap.h"

#include <stdexcept>

QXVJsonWrap::QXVJsonWrap (nlohmann::json value) : mValue (std::move (value))
{
    // Arrays, strings, numbers and null are all rejected here, so every wrap holds an object.
    if (! mValue.is_object())
        throw std::invalid_argument ("QXVJsonWrap must be constructed with an object");
}

QXVJsonWrap make_payload (std::initializer_list<std::pair<std::string, nlohmann::json>> pairs)
{
    auto object = nlohmann::json::object();
    for (const auto& [key, value] : pairs)
        object[key] = value;
    return QXVJsonWrap (std::move (object));
}
