// The README's gifmill section against the program: the request keys it lists are the ones the
// request reader knows, and each exit status it documents is the one the program gives for that
// case (the cases themselves run in GifMillCommandTest with the same numbers).
#include "GifMillProgram.h"
#include "GifRequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The section of the README between two lines (first containing `from`, up to one containing `to`).
std::vector<std::string> readmeLines(const std::string &from, const std::string &to)
{
    std::ifstream in(VANTIQA_README_PATH);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!inside && line.find(from) != std::string::npos)
            inside = true;
        else if (inside && line.find(to) != std::string::npos)
            break;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(GifMillReadme, ExitStatusesAreTheProgramsOwn)
{
    std::map<int, std::string> documented;
    const std::regex row(R"(^\s*\|\s*(\d+)\s*\|\s*(.*?)\s*\|\s*$)");
    for (const std::string &line : readmeLines("Exit statuses", "Built at")) {
        std::smatch match;
        if (std::regex_match(line, match, row))
            documented[std::stoi(match[1])] = match[2];
    }
    ASSERT_FALSE(documented.empty()) << "no status table in " << VANTIQA_README_PATH;

    const std::map<int, std::string> program {
        {0, "written"},
        {GifMillProgram::exitStatusForResult(-1), "nothing to make"},
        {GifMillProgram::exitStatusForResult(-2), "unusable"},
        {GifMillProgram::exitStatusForResult(-3), "cannot be created"},
        {GifMillProgram::exitStatusForResult(-4), "writing failed"},
        {GifMillProgram::kExitMissingFile, "does not exist"},
        {GifMillProgram::kExitEmptyPath, "empty path"},
        {GifMillProgram::kExitMissingArgument, "too few arguments"},
    };
    std::set<int> documentedStatuses, programStatuses;
    for (const auto &[status, text] : documented)
        documentedStatuses.insert(status);
    for (const auto &[status, words] : program) {
        programStatuses.insert(status);
        EXPECT_NE(documented[status].find(words), std::string::npos)
            << status << " is documented as \"" << documented[status] << "\"";
    }
    EXPECT_EQ(documentedStatuses, programStatuses);
}

TEST(GifMillReadme, RequestKeysAreTheReadersOwn)
{
    std::set<std::string> documented;
    const std::regex row(R"re(^\s*\|\s*"([A-Za-z]+)"\s*\|.*$)re");
    for (const std::string &line : readmeLines("The request's keys", "Exit statuses")) {
        std::smatch match;
        if (std::regex_match(line, match, row))
            documented.insert(match[1]);
    }
    const std::set<std::string> reader {GifRequest::kTypeKey,     GifRequest::kContentKey,   GifRequest::kSrcPathKey,
                                        GifRequest::kDstPathKey,  GifRequest::kStartTimeKey, GifRequest::kDurationKey,
                                        GifRequest::kDelayTimeKey};
    EXPECT_EQ(documented, reader);
}
