// The README's gifmill section against the program: the request keys it lists are the ones the
// request reader knows, each exit status it documents is the one the program gives for that case,
// and each case it documents gives that status and output when the built program runs it.
#include "FileSizeLimit.h"
#include "GifMillProgram.h"
#include "GifMillTestMedia.h"
#include "GifRequest.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The section of the README between two lines (first containing `from`, up to one containing `to`).
std::vector<std::string> readmeLines(const std::string &from, const std::string &to)
{
    // A README that cannot be opened gives no lines instead of an error, so callers have to notice
    // an empty result. Neither marker line is part of the result, and without a closing line the
    // section runs to the end of the file.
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

// The README's exit-status table: status -> when.
std::map<int, std::string> documentedStatuses()
{
    // A status listed twice keeps the text of its later row.
    std::map<int, std::string> documented;
    // Header and separator rows fail the match because their first cell is not a number. The lazy
    // second group leaves the padding to the \s* after it, so "| 3 | cannot be created |" gives 3
    // and "cannot be created" without spaces around it.
    const std::regex row(R"(^\s*\|\s*(\d+)\s*\|\s*(.*?)\s*\|\s*$)");
    for (const std::string &line : readmeLines("Exit statuses", "Built at")) {
        std::smatch match;
        if (std::regex_match(line, match, row))
            documented[std::stoi(match[1])] = match[2];
    }
    return documented;
}

} // namespace

TEST(GifMillReadme, ExitStatusesAreTheProgramsOwn)
{
    std::map<int, std::string> documented = documentedStatuses();
    // Without a table the checks below would report one failure per status and hide the real
    // cause, so the test stops here.
    ASSERT_FALSE(documented.empty()) << "no status table in " << VANTIQA_README_PATH;

    // Results -1 to -4 go through exitStatusForResult and the rest use the program's constants, so
    // a renumbered status shows up as a difference from the README. The words are fragments looked
    // for in the row, which may say more.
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
    // This set hides the function of the same name from here on, so the table has to be read
    // before it.
    std::set<int> documentedStatuses, programStatuses;
    // The documented statuses are collected before the next loop, because documented[status] there
    // inserts an empty text for a missing status. If 255 had no row, collecting afterwards would
    // find the inserted 255 and the final comparison would no longer notice the gap.
    for (const auto &[status, text] : documented)
        documentedStatuses.insert(status);
    for (const auto &[status, words] : program) {
        programStatuses.insert(status);
        EXPECT_NE(documented[status].find(words), std::string::npos)
            << status << " is documented as \"" << documented[status] << "\"";
    }
    // Comparing whole sets also catches a README row for a status that is not in the list above.
    EXPECT_EQ(documentedStatuses, programStatuses);
}

TEST(GifMillReadme, RequestKeysAreTheReadersOwn)
{
    std::set<std::string> documented;
    // The pattern contains a parenthesis followed by a quote, which would end a plain raw string,
    // hence the "re" delimiter. Only a quoted first cell made of letters counts as a key.
    const std::regex row(R"re(^\s*\|\s*"([A-Za-z]+)"\s*\|.*$)re");
    // The words that open the status table close this section, so its numeric rows stay out of the
    // key search.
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

// Every case the README describes, run through the built program on generated input. Each row names
// the words of the README's status table it illustrates, so a status the README documents without a
// case here, or a case whose status the README words differently, fails.
TEST(GifMillReadme, EachDocumentedCaseRunsAsDocumented)
{
    using namespace GifMillTestMedia;
    const std::string home = TempHome::path();
    // Inputs are written to the home folder and not here, so after a run this folder holds nothing
    // but what the program wrote.
    const std::string out = home + "/out";
    std::filesystem::create_directories(out);
    const std::string dst = out + "/x.gif";
    const std::string video = testVideo(500, 100); // 1 s
    // The name says PNG but the content is text, so the picture has to be rejected by its content.
    // One case puts it between two good pictures, another makes it the only entry.
    const std::string text = writeFile(home + "/notes.png", "not a picture\n");
    // A regular file used as a parent folder gives a destination that no program can create.
    const std::string fileAsFolder = writeFile(home + "/plain", "x");
    // A folder passes a check for existence but cannot be read as a request, which separates
    // status 1 from the missing-file status 253.
    std::filesystem::create_directories(home + "/dir.plist");

    // The 0.5 s delay given here is what the photo case expects back as 50 centiseconds.
    // EXPECT_TRUE is needed because the ASSERT macros return without a value and cannot be used in
    // a lambda that returns a string.
    auto photoRequest = [&](const std::string &name, std::vector<std::string> content, const std::string &to) {
        const std::string path = home + "/" + name;
        EXPECT_TRUE(GifRequest::photo(std::move(content), 0.5, to).writeToFile(path));
        return path;
    };
    // What a run left behind: nothing, or the GIF's frame count, size and first delay.
    auto gifAt = [](const std::string &path) {
        if (!std::filesystem::exists(path))
            return std::string("no file");
        const GifInfo gif = readGif(path);
        if (!gif.ok)
            return std::string("unreadable GIF");
        // A delay of -1 stands for a GIF without any frame, where front() would be undefined.
        return std::to_string(gif.frames.size()) + " frames " + std::to_string(gif.width) + "x"
            + std::to_string(gif.height) + " delay " + std::to_string(gif.delays.empty() ? -1 : gif.delays.front());
    };

    // The flag with a default comes last so that rows can leave it out.
    struct Case
    {
        const char *what;
        std::vector<std::string> args;
        int status;
        const char *readmeWords; // in the README's row for this status
        std::string lastMessage; // prefix of the program's last line on stderr
        std::string written; // where the GIF is looked for
        std::string gif; // what gifAt says of it
        bool fullDisk = false;
    };
    // Requests and media are generated while this array is initialised, before the first run.
    // Frame counts follow from four frames a second: the 1 s videos give 4 frames, and the 16 s
    // video, cut to 10 s, gives 40. Rows without a delay expect the default of 30 centiseconds.
    const Case cases[] = {
        {"photo request: pictures in order, the text file skipped",
         {photoRequest("photo.plist", {testImage(96, 64, "png"), text, testImage(96, 64, "jpg")}, dst)},
         0,
         "written",
         "succ",
         dst,
         "2 frames 96x64 delay 50"},
        {"video request with every key: a 2.7 s start is read as 2 s",
         {videoRequest(home + "/video.plist", counterVideo(), real(2.7), real(1), real(0.25), dst)},
         0,
         "written",
         "succ",
         dst,
         "4 frames 64x48 delay 25"},
        {"a whole video", {video, dst}, 0, "written", "succ", dst, "4 frames 500x100 delay 30"},
        {"a folder as destination names the GIF after the video",
         {video, out},
         0,
         "written",
         "succ",
         out + "/" + std::filesystem::path(video).stem().string() + ".GIF",
         "4 frames 500x100 delay 30"},
        {"a video over 15 s gives its first 10 s",
         {longVideo(), dst},
         0,
         "written",
         "succ",
         dst,
         "40 frames 64x48 delay 30"},
        {"a span over 15 s gives the first 10 s",
         {videoRequest(home + "/long.plist", longVideo(), "<integer>0</integer>", real(20), "", dst)},
         0,
         "written",
         "succ",
         dst,
         "40 frames 64x48 delay 30"},
        {"malformed request",
         {writeFile(home + "/junk.plist", "<plist><dict><key>")},
         1,
         "malformed request",
         "Can't process the plist.",
         dst,
         "no file"},
        {"unreadable request", {home + "/dir.plist"}, 1, "unreadable", "Can't process the plist.", dst, "no file"},
        {"malformed video",
         {writeFile(home + "/bytes.mp4", std::string(4096, '\x5a')), dst},
         1,
         "or video",
         "error:",
         dst,
         "no file"},
        {"no frame",
         {photoRequest("text.plist", {text}, dst)},
         1,
         "no frame",
         "the images count is 0!",
         dst,
         "no file"},
        {"destination is a folder in a request",
         {photoRequest("tofolder.plist", {testImage(96, 64, "png")}, out)},
         2,
         "unusable",
         "the url create failed.",
         dst,
         "no file"},
        {"destination folder missing",
         {video, home + "/nowhere/x.gif"},
         3,
         "cannot be created",
         "the destination create failed.",
         home + "/nowhere/x.gif",
         "no file"},
        {"destination under a file",
         {video, fileAsFolder + "/x.gif"},
         3,
         "cannot be created",
         "the destination create failed.",
         dst,
         "no file"},
        {"full disk", {video, dst}, 4, "full disk", "Failed to finalize GIF destination: ", dst, "no file", true},
        {"missing request",
         {home + "/missing.plist"},
         253,
         "request or video does not exist",
         "the srcPath:" + home + "/missing.plist file not exsit.",
         dst,
         "no file"},
        {"missing video",
         {home + "/missing.mp4", dst},
         253,
         "does not exist",
         "the srcPath:" + home + "/missing.mp4 file not exsit.",
         dst,
         "no file"},
        {"empty source", {"", dst}, 254, "empty path", "the srcPath or desPath is empty.", dst, "no file"},
        {"empty destination", {video, ""}, 254, "empty path", "the srcPath or desPath is empty.", dst, "no file"},
        {"no argument", {}, 255, "too few arguments", "the param is less.", dst, "no file"},
        {"a video without destination", {video}, 255, "too few arguments", "Has no the desPath param.", dst, "no file"},
    };

    const std::map<int, std::string> documented = documentedStatuses();
    std::set<int> covered;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        covered.insert(c.status);
        // A lookup with find adds no row to the table, so the comparison after the loop sees just
        // what the README holds.
        const auto row = documented.find(c.status);
        ASSERT_NE(row, documented.end()) << "the README documents no status " << c.status;
        EXPECT_NE(row->second.find(c.readmeWords), std::string::npos) << row->second;

        std::vector<std::string> argv {GIFMILL_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProcessResult run;
        // The limit object lives only inside these braces, so the program has to be started and
        // finished there, while the checks and later cases run after it is gone.
        if (c.fullDisk) {
            FileSizeLimit limit(2048);
            run = runProcess(argv);
        } else {
            run = runProcess(argv);
        }
        EXPECT_EQ(run.status, c.status);
        const std::vector<std::string> lines = run.errLines();
        // front() and back() on an empty vector are undefined, so a silent program has to end the
        // test here.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "enter main......");
        // rfind with position 0 tests for a prefix, because some messages go on with details that
        // the table leaves out.
        EXPECT_EQ(lines.back().rfind(c.lastMessage, 0), 0u) << lines.back();
        // The GIF must be examined before the next line removes it. Failing cases also look at a
        // path, to prove that nothing was written there.
        EXPECT_EQ(gifAt(c.written), c.gif);
        // Many cases share one destination, so a leftover GIF would make a later "no file" case
        // fail. Removing a file that does not exist is no error.
        std::filesystem::remove(c.written);
        // Only the GIF of a success is left, never a temporary.
        EXPECT_EQ(filesIn(out), std::vector<std::string> {});
    }
    std::set<int> all;
    for (const auto &[status, when] : documented)
        all.insert(status);
    // The lookup in the loop proves that the cases use documented statuses; this proves the
    // reverse, that no documented status lacks a case.
    EXPECT_EQ(covered, all) << "a documented status has no case";
}
