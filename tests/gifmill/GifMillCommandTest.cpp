// Runs the gifmill program as the application does and reads back what it wrote.
#include "FileSizeLimit.h"
#include "GifMill.h"
#include "GifMillTestMedia.h"
#include "GifRequest.h"
#include "NoFollow.h"
#include "TempHome.h"
#include "TestMedia.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace GifMillTestMedia;

namespace {

// What one run of the program left behind: its exit status and the lines errLines() gives. The
// tests compare both, so the wording and order of the messages count as part of the program's
// behaviour.
struct Outcome
{
    int status;
    std::vector<std::string> messages;
};

// Puts the program's path in front of the arguments and waits for the result. It checks nothing
// itself, so a failing run comes back as an ordinary Outcome for the caller to judge.
Outcome gifmill(const std::vector<std::string> &args)
{
    std::vector<std::string> argv {GIFMILL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult r = runProcess(argv);
    return {r.status, r.errLines()};
}

// Runs the program (args: the program, then its arguments) and gives its last message.
const Unprivileged::Body kRunProgram("GifMillCommand.run",
                                     [](const Unprivileged::Arguments &args, std::string &lastMessage) {
                                         // Here args already starts with the program, so unlike
                                         // gifmill() nothing is put in front. That lets a test
                                         // name a copy of the program in another place.
                                         const ProcessResult r = runProcess(args);
                                         const std::vector<std::string> messages = r.errLines();
                                         // The body can hand back one string besides its status,
                                         // so only the last line is kept. The empty case is
                                         // handled apart because back() on an empty vector is
                                         // undefined.
                                         lastMessage = messages.empty() ? std::string() : messages.back();
                                         return r.status;
                                     });

class GifMillCommand : public ::testing::Test
{
protected:
    // GoogleTest calls this before each test of the fixture, so the output folder exists before a
    // run is pointed at it. create_directories accepts a folder that is already there.
    void SetUp() override
    {
        out = TempHome::path() + "/out";
        std::filesystem::create_directories(out);
    }

    // Nothing but the expected files in the output folder: no temporary left behind.
    void expectOutputFolderHolds(const std::vector<std::string> &names) { EXPECT_EQ(filesIn(out), names); }

    // Destination folder of the runs. expectOutputFolderHolds compares its whole listing, so
    // sources and request files belong beside it in TempHome::path(); one written in here before
    // the check would make it fail.
    std::string out;
};

} // namespace

// Each row becomes a request file, one run and one GIF. The GIF is then checked for frame count,
// size, loop and delays.
TEST_F(GifMillCommand, VideoRequestsFollowTheSpanRules)
{
    struct Case
    {
        const char *what;
        // start, duration and delay are property list values already written as XML, either
        // literally or through real(), so a row can choose between an integer and a real.
        std::string video, start, duration, delay;
        int frames, delayCs;
        const char *size;
    };
    // The frame count follows the span at four a second, not the delay: a span cut to 10 s gives
    // 40 frames even when each is shown for 0.30 s. Starting at 3 s in the 4 s counter video
    // leaves 1 s, so 4 frames. Sizes round down: 1280 / 3 is 426.67 and becomes 426, while 72 / 3
    // is 24. The rotated video is stored 600 wide but shown 120 wide, and so keeps its full size.
    const Case cases[] = {
        {"whole 2 s video", counterVideo(), "", real(0), "", 16, 30, "64x48"},
        {"duration 0 on 16 s: cut to 10 s", longVideo(), "", real(0), real(0.25), 40, 25, "64x48"},
        {"duration over 15 s", longVideo(), "<integer>0</integer>", real(20), real(0), 40, 30, "64x48"},
        {"span past the end is clamped", counterVideo(), "<integer>3</integer>", real(5), "", 4, 30, "64x48"},
        {"1280 wide: a third", testVideo(1280, 72), "", "", "", 4, 30, "426x24"},
        {"1000 wide: halved", testVideo(1000, 100), "", "", "", 4, 30, "500x50"},
        {"500 wide: as is", testVideo(500, 100), "", "", "", 4, 30, "500x100"},
        {"rotated: cap from the displayed width", rotatedVideo(), "", "", "", 4, 30, "120x600"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dst = out + "/v.gif";
        // All rows write the same file. Without this, a run that wrote nothing could pass on the
        // GIF of the row before.
        std::filesystem::remove(dst);
        const std::string request
            = videoRequest(TempHome::path() + "/makegif.plist", c.video, c.start, c.duration, c.delay, dst);
        const Outcome run = gifmill({request});
        EXPECT_EQ(run.status, 0);
        // The whole list is compared, so one additional line, such as a warning from a decoder,
        // fails the row too.
        EXPECT_EQ(run.messages,
                  (std::vector<std::string> {"enter main......", "Running in generateGIFWithProtocol:" + request,
                                             "Running in generateGifFromVideo", "succ"}));
        const GifInfo gif = readGif(dst);
        ASSERT_TRUE(gif.ok);
        EXPECT_EQ(gif.frames.size(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(std::to_string(gif.width) + "x" + std::to_string(gif.height), c.size);
        // In a GIF a loop count of 0 means repeat without end.
        EXPECT_EQ(gif.loopCount, 0);
        // Delays are in hundredths of a second, and the last frame must have the same delay as the
        // others.
        EXPECT_EQ(gif.delays, std::vector<int>(c.frames, c.delayCs));
        // A second reader, independent of readGif, has to agree on the size and the number of
        // frames.
        EXPECT_EQ(ffprobeSummary(dst), std::string(c.size) + " " + std::to_string(c.frames));
        expectOutputFolderHolds({"v.gif"});
    }
}

TEST_F(GifMillCommand, StartTimeIsWholeSecondsAndFramesAreExact)
{
    // From 2.7 s read as 2 s, one second: frames at 2.0, 2.25, 2.5 and 2.75 s of a 10 fps counter.
    const std::string dst = out + "/count.gif";
    // The upper-case extension is deliberate: the file must still be taken as a request and not as
    // a video without a destination.
    const std::string request
        = videoRequest(TempHome::path() + "/req.PLIST", counterVideo(), real(2.7), real(1), real(0.25), dst);
    const Outcome run = gifmill({request});
    EXPECT_EQ(run.status, 0);
    const GifInfo gif = readGif(dst);
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 4u);
    // The picture shown at time t is number floor(t * 10), so 2.25 s gives 22 and 2.75 s gives 27.
    // Had the start stayed at 2.7 s, the first number would be 27 instead of 20.
    const int expected[] = {20, 22, 25, 27};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frameIndexOf(gif.frames[i]), expected[i]) << "frame " << i;
}

// Five paths go in and two of them are no pictures, so three frames come out. The first picture
// sets the 96x64 canvas, and the 48x48 one does not change it.
TEST_F(GifMillCommand, PhotoRequestKeepsOrderSkipsWhatIsNotAPicture)
{
    const std::string notPicture = writeFile(TempHome::path() + "/notes.png", "not a picture\n");
    const std::string dst = out + "/photos.GIF";
    const GifRequest request
        = GifRequest::photo({testImage(96, 64, "png"), notPicture, TempHome::path() + "/missing.jpg",
                             testImage(96, 64, "jpg"), testImage(48, 48, "bmp")},
                            0, dst);
    const std::string requestPath = TempHome::path() + "/" + GifRequest::kFileName;
    // The request is written by GifRequest itself and not as hand-made XML, so this also checks
    // that the program can read what that class writes.
    ASSERT_TRUE(request.writeToFile(requestPath));

    const Outcome run = gifmill({requestPath});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages.back(), "succ");
    const GifInfo gif = readGif(dst);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 96);
    EXPECT_EQ(gif.height, 64);
    // The request gives a delay of 0, which must turn into the default of 0.30 s for each frame.
    EXPECT_EQ(gif.delays, (std::vector<int> {30, 30, 30}));
    EXPECT_EQ(ffprobeSummary(dst), "96x64 3");
    expectOutputFolderHolds({"photos.GIF"});
}

TEST_F(GifMillCommand, DirectModeIntoAFolderNamesTheGifAfterTheVideo)
{
    // The space and the additional dot test the naming: only the last extension is replaced, so
    // "my clip.v1.mp4" becomes "my clip.v1.GIF".
    const std::string video = TempHome::path() + "/my clip.v1.mp4";
    std::filesystem::copy_file(testVideo(500, 100), video);
    const Outcome run = gifmill({video, out + "/"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages,
              (std::vector<std::string> {"enter main......",
                                         "Running in generateGIFFromPath from srcPath:" + video + " destPath:" + out
                                             + "/my clip.v1.GIF",
                                         "Running in generateGifFromVideo", "succ"}));
    // This check has to come before named.gif is written into the same folder below.
    expectOutputFolderHolds({"my clip.v1.GIF"});
    EXPECT_EQ(ffprobeSummary(out + "/my clip.v1.GIF"), "500x100 4");

    // A file destination is written as named, replacing what was there.
    const std::string named = writeFile(out + "/named.gif", "old");
    EXPECT_EQ(gifmill({video, named}).status, 0);
    // The old content was three bytes of text, so reading four frames back shows that it was
    // replaced.
    EXPECT_EQ(readGif(named).frames.size(), 4u);
}

// Covers the checks made before any work starts. A parent sees only the low eight bits of an exit
// code, so a -1 would arrive as 255, -2 as 254 and -3 as 253.
TEST_F(GifMillCommand, ArgumentErrors)
{
    const std::string video = testVideo(500, 100);
    const std::string missing = TempHome::path() + "/missing.mp4";
    const std::string missingRequest = TempHome::path() + "/missing.plist";
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // A lone video lacks a destination, but a lone .plist is a complete command, so the missing
    // one gets as far as the test for existence.
    const Case cases[] = {
        {{}, 255, "the param is less."},
        {{video}, 255, "Has no the desPath param."},
        {{"", out + "/x.gif"}, 254, "the srcPath or desPath is empty."},
        {{video, ""}, 254, "the srcPath or desPath is empty."},
        {{missing, out + "/x.gif"}, 253, "the srcPath:" + missing + " file not exsit."},
        {{missingRequest}, 253, "the srcPath:" + missingRequest + " file not exsit."},
    };
    for (const Case &c : cases) {
        const Outcome run = gifmill(c.args);
        EXPECT_EQ(run.status, c.status) << c.message;
        // Exactly two lines: no "Running in" message may appear, since the run must end before
        // generation begins.
        EXPECT_EQ(run.messages, (std::vector<std::string> {"enter main......", c.message}));
    }
    expectOutputFolderHolds({});
}

TEST_F(GifMillCommand, FailuresGiveTheirMessageAStatusAndNoFile)
{
    const std::string home = TempHome::path();
    const std::string dst = out + "/x.gif";

    // Broken and foreign inputs.
    const std::string sample = TestMedia::path(TestMedia::Kind::Mp4H264Aac);
    std::ifstream in(sample, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string truncated = writeFile(home + "/truncated.mp4", bytes.substr(0, bytes.size() / 3));
    std::string noise(64 * 1024, '\0');
    unsigned state = 12345;
    for (char &c : noise) {
        // A generator with a fixed seed makes the same 64 KiB on every run, so a failure can be
        // repeated. Unsigned overflow wraps by definition, and the higher bits are used because
        // the low ones repeat after short cycles.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    const std::string random = writeFile(home + "/random.mp4", noise);
    const std::string text = writeFile(home + "/text.png", "hello\n");
    const std::string folder = home + "/a folder";
    std::filesystem::create_directories(folder);
    const std::string fileAsFolder = writeFile(home + "/plain", "x");

    // xmlBody goes in as it stands, so the caller must pass well-formed property list XML.
    auto request = [&](const std::string &name, const std::string &xmlBody) {
        return writeFile(home + "/" + name,
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + xmlBody + "</dict></plist>");
    };
    auto photo = [&](const std::string &name, const std::string &image, const std::string &to) {
        return request(name,
                       "<key>type</key><string>photo</string><key>content</key><array><string>" + image
                           + "</string></array><key>dstPath</key><string>" + to + "</string>");
    };
    auto video = [&](const std::string &name, const std::string &src, double duration, const std::string &to) {
        return videoRequest(home + "/" + name, src, "", real(duration), "", to);
    };

    struct Case
    {
        const char *what;
        std::vector<std::string> args;
        // 1 stands for an input or request that gives no GIF, 2 for a destination that cannot be
        // used as a file, and 3 for one that cannot be created.
        int status;
        std::string lastMessage; // a prefix for "error:"
    };
    // Building the table already writes the request files, as the helpers run inside the
    // initialisers. The 0.2 s span gives no frame because it is shorter than the 0.25 s step.
    const Case cases[] = {
        {"truncated video", {truncated, dst}, 1, "error:"},
        {"random bytes", {random, dst}, 1, "error:"},
        {"a folder as source", {folder, dst}, 1, "error:"},
        {"span shorter than a frame", {video("short.plist", sample, 0.2, dst)}, 1, "the images count is 0!"},
        {"text named .png", {photo("text.plist", text, dst)}, 1, "the images count is 0!"},
        {"missing video in a request", {video("gone.plist", home + "/gone.mp4", 0, dst)}, 1, "error:"},
        {"unknown type",
         {request("audio.plist", "<key>type</key><string>audio</string>")},
         1,
         "Can't process the plist."},
        {"wrongly typed value",
         {request("typed.plist",
                  "<key>type</key><string>video</string>"
                  "<key>duration</key><string>3</string>")},
         1,
         "Can't process the plist."},
        {"not a property list", {writeFile(home + "/junk.plist", noise)}, 1, "Can't process the plist."},
        {"a folder as request", {home + "/dir.plist"}, 1, "Can't process the plist."},
        {"destination is a folder",
         {photo("tofolder.plist", testImage(96, 64, "png"), out)},
         2,
         "the url create failed."},
        {"no destination", {photo("nodst.plist", testImage(96, 64, "png"), "")}, 2, "the url create failed."},
        {"destination folder missing", {sample, home + "/nowhere/x.gif"}, 3, "the destination create failed."},
        {"destination under a file", {sample, fileAsFolder + "/x.gif"}, 3, "the destination create failed."},
    };
    // The row for this folder holds only its path, so creating it after the table is early enough,
    // as long as it comes before the loop.
    std::filesystem::create_directories(home + "/dir.plist");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = gifmill(c.args);
        EXPECT_EQ(run.status, c.status);
        ASSERT_FALSE(run.messages.empty());
        EXPECT_EQ(run.messages.front(), "enter main......");
        // rfind with position 0 can match only at the start, so this is a prefix test: 0 on a
        // match, npos otherwise.
        EXPECT_EQ(run.messages.back().rfind(c.lastMessage, 0), 0u) << run.messages.back();
        EXPECT_FALSE(std::filesystem::exists(dst));
        expectOutputFolderHolds({});
    }
    // The program must not create missing parent folders for a destination.
    EXPECT_FALSE(std::filesystem::exists(home + "/nowhere"));
    EXPECT_EQ(filesIn(folder), std::vector<std::string> {});
}

TEST_F(GifMillCommand, UnwritableFolderFailsCleanly)
{
    // The user the program runs as may read the video but not write the folder. It runs a copy of the
    // program, handed over with the video: the build tree may lie in a folder that only its owner can
    // enter (a root's home folder is 0700).
    const std::string video = TempHome::path() + "/in.mp4";
    std::filesystem::copy_file(testVideo(500, 100), video);
    const std::string program = TempHome::path() + "/bin/gifmill";
    std::filesystem::create_directories(TempHome::path() + "/bin");
    std::filesystem::copy_file(GIFMILL_PROGRAM, program);
    // Comes after the copies, so that the program, the video and the output folder are all handed
    // over. The output folder loses its write permission only afterwards.
    Unprivileged::handOver(TempHome::path());
    ::chmod(out.c_str(), 0500);
    const Unprivileged::Result run = Unprivileged::run(kRunProgram, {program, video, out + "/x.gif"});
    // Write permission returns whatever the run did, so that the folder can be emptied again
    // later.
    NoFollow::setMode(out, 0700);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, "the destination create failed.");
    expectOutputFolderHolds({});
}

TEST_F(GifMillCommand, AWriteCutShortFailsCleanly)
{
    // The disk takes the first bytes only: the program says so, exits 4 and leaves no partial GIF.
    const std::string video = testVideo(500, 100);
    const std::string dst = out + "/full.gif";
    Outcome run;
    {
        // The inner block confines the limit to this one run. The outcome is declared outside it
        // so that the checks can follow once fullDisk is gone.
        FileSizeLimit fullDisk(2048);
        run = gifmill({video, dst});
    }
    EXPECT_EQ(run.status, 4);
    ASSERT_FALSE(run.messages.empty());
    // Only the fixed beginning is compared, as the text after the colon gives the particular
    // reason.
    EXPECT_EQ(run.messages.back().rfind("Failed to finalize GIF destination: ", 0), 0u) << run.messages.back();
    EXPECT_FALSE(std::filesystem::exists(dst));
    expectOutputFolderHolds({});
}

TEST_F(GifMillCommand, TruncatedButOpenableVideoNeverCrashes)
{
    // Index at the front, data cut short: whatever frames decode make the GIF, or it fails cleanly.
    const std::string faststart = TestMedia::cached("gifmill_faststart.mp4", [](const std::string &tmp) {
        // "-c copy" moves the streams over without encoding them again, and "+faststart" puts the
        // index before the data. Half of such a file therefore still opens, but refers to data
        // that is gone.
        return TestMedia::run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i",
                               TestMedia::path(TestMedia::Kind::Mp4H264Aac), "-c", "copy", "-movflags", "+faststart",
                               "-f", "mp4", tmp})
            == 0;
    });
    std::ifstream in(faststart, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = writeFile(TempHome::path() + "/cut.mp4", bytes.substr(0, bytes.size() / 2));
    const std::string dst = out + "/cut.gif";
    const Outcome run = gifmill({cut, dst});
    if (run.status == 0) {
        const GifInfo gif = readGif(dst);
        ASSERT_TRUE(gif.ok);
        EXPECT_GE(gif.frames.size(), 1u);
        // At four frames a second, 8 frames would stand for two seconds of video; the cut has to
        // show as fewer. Success with no frame at all is ruled out by the line above.
        EXPECT_LT(gif.frames.size(), 8u);
        expectOutputFolderHolds({"cut.gif"});
    } else {
        EXPECT_EQ(run.status, 1);
        expectOutputFolderHolds({});
    }
}

// A crafted request ends the program with status 1, as any request it cannot read.
TEST_F(GifMillCommand, CraftedRequestsExitWithStatusOne)
{
    int n = 0;
    for (const auto &[what, data] : craftedRequests()) {
        // The counter gives each request its own file, crafted0.plist, crafted1.plist and so on,
        // so a failing one is not overwritten by the next.
        const std::string request = writeFile(TempHome::path() + "/crafted" + std::to_string(n++) + ".plist", data);
        const Outcome run = gifmill({request});
        EXPECT_EQ(run.status, 1) << what;
    }
    expectOutputFolderHolds({});
}

// A pipe named as the video is refused at once: opening it for reading would wait for a writer.
TEST_F(GifMillCommand, APipeAsTheVideoIsRefusedWithoutWaiting)
{
    const std::string fifo = TempHome::path() + "/video.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Called directly on a second thread, not through gifmill(), so that the test can stop waiting
    // after a set time. The lambda refers to local variables, which is fine because get() below
    // waits for it to end.
    auto done = std::async(std::launch::async,
                           [&] { return GifMill::generateGifFromVideo(fifo, 0, 1, 0.1, out + "/pipe.gif"); });
    const bool finished = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A blocked reader has to be released, or get() and the future's destructor would wait for it
    // without end.
    if (!finished) {
        // Let the blocked reader go before failing: a writer that closes at once gives it the end.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_TRUE(finished) << "gifmill waited on the pipe";
    // -1 is what the function itself returns on refusal; no process is involved here, so it is not
    // cut to 255.
    EXPECT_EQ(done.get(), -1);
    expectOutputFolderHolds({});
}
