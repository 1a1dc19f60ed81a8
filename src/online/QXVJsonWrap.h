#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

// One JSON object, the form in which usage-event payloads travel (always by value).
class QXVJsonWrap
{
public:
    // Throws std::invalid_argument when the value is not an object.
    explicit QXVJsonWrap (nlohmann::json value);
    ~QXVJsonWrap() = default;

    QXVJsonWrap (const QXVJsonWrap&) = default;
    QXVJsonWrap (QXVJsonWrap&&) noexcept = default;
    QXVJsonWrap& operator= (const QXVJsonWrap&) = default;
    QXVJsonWrap& operator= (QXVJsonWrap&&) noexcept = default;

    nlohmann::json& get() noexcept { return mValue; }
    const nlohmann::json& get() const noexcept { return mValue; }

private:
    nlohmann::json mValue;
};

// An object with the pairs assigned in list order: a later pair replaces an earlier one of the
// same key.
QXVJsonWrap make_payload (std::initializer_list<std::pair<std::string, nlohmann::json>> pairs);
