/*
 * Tests request pieces that need no network: how a response makes its status and HTTP code agree,
 * the names of completion statuses including out-of-range values, the preamble of a request's log
 * lines, the masking of secret-looking query parameters, and the form of new request identifiers.
 */
#include "online/QXVRequestBase.h"
#include "online/QXVRequestLoggingHelpers.h"
#include "online/QXVRequestResponse.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using Status = QXVRequestCompletionStatus;

TEST (RequestResponse, StatusAndCodeAreMadeConsistent)
{
    struct Case
    {
        Status status;
        std::optional<int> code;
        Status expectedStatus;
        std::optional<int> expectedCode;
        bool successful;
    };
    // Success always ends with code 200, even from 204 or no code. A NetworkFailure carrying a
    // non-200 code becomes BadStatus with that code, since a reply did arrive. A 200 beside any
    // failure is dropped. For example, {NetworkFailure, 404} ends as {BadStatus, 404}, not
    // successful.
    const Case cases[] = {
        { Status::Success, 204, Status::Success, 200, true },
        { Status::Success, std::nullopt, Status::Success, 200, true },
        { Status::NetworkFailure, 200, Status::NetworkFailure, std::nullopt, false },
        { Status::NetworkFailure, 404, Status::BadStatus, 404, false },
        { Status::FileFailure, std::nullopt, Status::FileFailure, std::nullopt, false },
        { Status::BadStatus, 503, Status::BadStatus, 503, false },
        { Status::BadStatus, 200, Status::BadStatus, std::nullopt, false },
    };
    for (const auto& c : cases)
    {
        const QXVRequestResponse response (c.status, c.code, std::nullopt);
        EXPECT_EQ (response.status, c.expectedStatus) << (int) c.status;
        EXPECT_EQ (response.code, c.expectedCode) << (int) c.status;
        EXPECT_EQ (response.isSuccessful(), c.successful) << (int) c.status;
    }
}

TEST (RequestResponse, StatusNamesIncludingValuesOutsideTheList)
{
    // Listed in enum order, so each name's index is the status value it must name.
    const juce::StringArray names { "Success", "BadStatus", "NetworkFailure", "PermissionsFailure", "FileFailure",
                                    "EarlyTermination", "JSONParseFailure", "Unknown" };
    for (int value = 0; value < names.size(); ++value)
        EXPECT_EQ (completionStatusToString ((Status) value), names[value]);
    // Values past either end give "UNKNOWN REASON", which differs from the name of the Unknown
    // member.
    EXPECT_EQ (completionStatusToString ((Status) 8), "UNKNOWN REASON");
    EXPECT_EQ (completionStatusToString ((Status) -1), "UNKNOWN REASON");
}

TEST (RequestLogging, PreamblePadsTheNameAndCutsTheIdentifier)
{
    const juce::String id = "0123abcd-ef01-4234-9abc-def012345678";
    // The name is padded with dashes to 22 characters, then the first 8 characters of the
    // identifier follow. "Ping Test" has 9 characters, so 13 dashes are added.
    EXPECT_EQ (QXVRequestLoggingHelpers::getLogLinePreamble (id, "Ping Test"), "[Ping Test-------------0123abcd] ");
    EXPECT_EQ (QXVRequestLoggingHelpers::getLogLinePreamble (id, "ExactlyTwentyTwoChars!"), "[ExactlyTwentyTwoChars!0123abcd] ");
    // A longer name is kept whole rather than cut, so the preamble simply grows.
    EXPECT_EQ (QXVRequestLoggingHelpers::getLogLinePreamble (id, "A name longer than twenty-two"), "[A name longer than twenty-two0123abcd] ");
    EXPECT_EQ (QXVRequestLoggingHelpers::getLogLinePreamble (id, ""), "[----------------------0123abcd] ");
    // An identifier shorter than 8 characters is used as it is.
    EXPECT_EQ (QXVRequestLoggingHelpers::getLogLinePreamble ("abc", "X"), "[X---------------------abc] ");
}

TEST (RequestLogging, SecretLookingQueryValuesAreFiltered)
{
    // Passing true makes key lookups ignore case.
    juce::StringPairArray parameters (true);
    parameters.set ("product_version", "1.2.0");
    parameters.set ("api_key", "k1");
    parameters.set ("UserPassword", "p1");
    // Masking matches key fragments anywhere in the key, case-insensitively. "hotpot" holds "otp",
    // "classname" holds "ssn", and "session" holds neither, so it stays visible.
    parameters.set ("hotpot", "contains otp");
    parameters.set ("classname", "contains ssn");
    parameters.set ("session", "visible");

    const auto masked = QXVRequestLoggingHelpers::maskParameters (parameters);
    EXPECT_EQ (masked["product_version"], "1.2.0");
    EXPECT_EQ (masked["api_key"], "[FILTERED]");
    EXPECT_EQ (masked["UserPassword"], "[FILTERED]");
    EXPECT_EQ (masked["hotpot"], "[FILTERED]");
    EXPECT_EQ (masked["classname"], "[FILTERED]");
    EXPECT_EQ (masked["session"], "visible");
    // The input is left untouched; maskParameters returns a masked copy.
    EXPECT_EQ (parameters["api_key"], "k1");
}

TEST (RequestBase, IdentifiersAreDistinctVersion4Uuids)
{
    // Version nibble fixed to 4, and the variant character limited to 8, 9, a or b.
    const std::regex uuid ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    std::set<char> variants;
    for (int i = 0; i < 400; ++i)
    {
        const auto id = QXVRequestBase::createRequestID().toStdString();
        EXPECT_TRUE (std::regex_match (id, uuid)) << id;
        seen.insert (id);
        // Offset 19 is the first character of the fourth group (8+1+4+1+4+1), which is the variant
        // character.
        variants.insert (id[19]);
    }
    EXPECT_EQ (seen.size(), 400u);
    // All four variant characters should appear in 400 draws; missing one by chance is vanishingly
    // unlikely, so a missing one points to biased generation.
    EXPECT_EQ (variants.size(), 4u);
}
