/*
 * Exercises the talvio file functions against names that are already occupied by a link, a folder,
 * a FIFO or another file, on a real temporary folder. A typical test builds that folder, puts the
 * obstacle in place, makes the call, then checks both the answer and what is left on disk. The
 * planted-link tests share a fixture whose "target" file shows whether a write went through the
 * link. The folder and read tests are tables, where a function pointer in the row creates the
 * starting state. Two tests change process-wide state, the umask and the file-size limit, and
 * restore it before they check results.
 */
#include "base/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include "case_names.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

// A folder with a file "target" that a planted link points at; its bytes must never change.
class PlantedLink : public ::testing::Test {
protected:
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // bytes are on disk before the test body runs.
    void SetUp() override {
        dir = test::make_temp_dir("safe-file");
        std::ofstream(dir / "target", std::ios::binary) << "precious";
    }
    // remove_all deletes a symlink itself and does not descend through it, so links left by a test
    // need no separate cleanup.
    void TearDown() override { fs::remove_all(dir); }
    void plant(const fs::path& name) { fs::create_symlink(dir / "target", dir / name); }
    // Reads the file anew on each call, so a check after the operation sees the bytes as they are
    // then.
    std::string target() const { return test::read_file(dir / "target"); }

    fs::path dir;
};

TEST_F(PlantedLink, AppendDoesNotFollowIt) {
    plant("talvio.log");
    EXPECT_FALSE(talvio::append_to_file(dir / "talvio.log", "line\n"));
    EXPECT_EQ(target(), "precious");
}

TEST_F(PlantedLink, NewFileTakesTheNextName) {
    plant("crash-1.log");
    // The returned path is the name really used, which may differ from the one asked for. The
    // number goes before the extension: "crash-1.log" is taken, so the report lands in
    // "crash-1-2.log".
    auto written = talvio::create_new_file(dir / "crash-1.log", "report");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir / "crash-1-2.log");
    EXPECT_EQ(test::read_file(*written), "report");
    EXPECT_EQ(target(), "precious");
}

TEST_F(PlantedLink, DanglingLinkIsATakenName) {
    // fs::exists follows links and would call this name free, and a plain creating open would then
    // make "nowhere" through the link. The name must count as taken although nothing stands behind
    // it.
    fs::create_symlink(dir / "nowhere", dir / "crash-1.log");
    auto written = talvio::create_new_file(dir / "crash-1.log", "report");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir / "crash-1-2.log");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(PlantedLink, ReplaceSwapsTheLinkForAFile) {
    plant("renderer.txt");
    EXPECT_TRUE(talvio::replace_file(dir / "renderer.txt", "avoid=\n", talvio::FileAccess::Private));
    EXPECT_FALSE(fs::is_symlink(dir / "renderer.txt"));
    EXPECT_EQ(test::read_file(dir / "renderer.txt"), "avoid=\n");
    EXPECT_EQ(target(), "precious");
}

TEST_F(PlantedLink, NewFileInPlaceRemovesTheLinkOnly) {
    plant("f000001.png");
    // The result is a raw descriptor that the caller has to close. The file must already stand
    // under its final name, because no placing step follows.
    const int fd = talvio::open_new_in_place(dir / "f000001.png", talvio::FileAccess::Shared);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "png", 3), 3);
    ::close(fd);
    EXPECT_FALSE(fs::is_symlink(dir / "f000001.png"));
    EXPECT_EQ(test::read_file(dir / "f000001.png"), "png");
    EXPECT_EQ(target(), "precious");
}

TEST_F(PlantedLink, PendingFileIsPlacedOverIt) {
    plant("tour.mp4");
    // The constructor already creates a file under a temporary name, path() tells that name, and
    // place() moves it to the final one. Until then the link at "tour.mp4" is untouched.
    talvio::PendingFile video(dir / "tour.mp4", talvio::FileAccess::Shared);
    ASSERT_EQ(video.error(), "");
    EXPECT_EQ(video.path().parent_path(), dir);
    EXPECT_TRUE(video.path().filename().string().starts_with(".tour.")) << video.path();
    // The temporary name keeps the extension because a tool such as ffmpeg picks the output format
    // from it.
    EXPECT_EQ(video.path().extension(), ".mp4");
    // Filled by name, as ffmpeg does.
    std::ofstream(video.path(), std::ios::binary) << "video";
    // Writing by name truncates and refills the file that already exists, so place() still finds
    // the one it made. Deleting and recreating it would be refused, as the swap test below shows.
    EXPECT_EQ(video.place(), "");
    EXPECT_FALSE(fs::is_symlink(dir / "tour.mp4"));
    EXPECT_EQ(test::read_file(dir / "tour.mp4"), "video");
    EXPECT_EQ(target(), "precious");
    // The two entries are "target" and "tour.mp4", so the temporary name is gone after placing.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(PlantedLink, PendingFileSwappedForOneIsNotPlaced) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so whatever a case
        // needs must come in through the two paths.
        void (*swap)(const fs::path& fresh, const fs::path& target);
        const char* error;
    };
    for (const Case& c :
         {Case{"link", [](const fs::path&f, const fs::path&t) { fs::create_symlink(t, f); }, "it is a link"},
          Case{"other_file", [](const fs::path&f, const fs::path&) { std::ofstream(f, std::ios::binary) << "other"; },
               "something else was put in its place"},
          Case{"folder", [](const fs::path&f, const fs::path&) { fs::create_directory(f); }, "not a regular file"}}) {
        talvio::PendingFile video(dir / "tour.mp4", talvio::FileAccess::Shared);
        ASSERT_EQ(video.error(), "") << c.name;
        const fs::path fresh = video.path();
        // The name has to be free first: creating a link or folder there would fail, and the
        // "other_file" case would merely write into the original file.
        fs::remove(fresh);
        c.swap(fresh, dir / "target");
        EXPECT_EQ(video.place(), c.error) << c.name;
        EXPECT_FALSE(fs::exists(dir / "tour.mp4")) << c.name;
        // What was put there is not the program's to remove.
        EXPECT_TRUE(fs::exists(fs::symlink_status(fresh))) << c.name;
        // Clears the substitute before the next case. For the link case this removes the link
        // alone, which the last check on the target confirms.
        fs::remove_all(fresh);
    }
    EXPECT_EQ(target(), "precious");
}

TEST(PendingFile, DroppedUnplacedLeavesNothing) {
    auto dir = test::make_temp_dir("safe-file");
    // Declared outside the block so that the name can still be looked up after the PendingFile is
    // destroyed.
    fs::path fresh;
    {
        talvio::PendingFile grab(dir / "thumb-frame.png", talvio::FileAccess::Private);
        ASSERT_EQ(grab.error(), "");
        fresh = grab.path();
        EXPECT_TRUE(fs::exists(fresh));
        // check() gives its verdict without placing: an empty string means the file is still
        // acceptable, and the file keeps its temporary name.
        EXPECT_EQ(grab.check(), "");
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(fs::is_empty(dir));
    // With no parent folder the constructor cannot make its file. It keeps the reason in error(),
    // and a later place() returns that same reason.
    talvio::PendingFile nowhere(dir / "missing" / "v.mp4", talvio::FileAccess::Shared);
    EXPECT_EQ(nowhere.error(), "No such file or directory");
    EXPECT_EQ(nowhere.place(), "No such file or directory");
    fs::remove_all(dir);
}

struct FolderCase {
    const char* name;
    void (*make)(const fs::path& folder, const fs::path& elsewhere);
    talvio::FileAccess access;
    // Empty when the folder must be accepted, otherwise the exact text of the refusal.
    std::optional<std::string> problem;
};

void no_folder(const fs::path&, const fs::path&) {}
void own_folder(const fs::path& f, const fs::path&) { fs::create_directories(f); }
void open_folder(const fs::path& f, const fs::path&) {
    fs::create_directories(f);
    // The mode given at creation is narrowed by the umask, so the open permissions are set in a
    // second step that the umask does not affect.
    fs::permissions(f, fs::perms::all);
}
void folder_link(const fs::path& f, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, f); }
void file_in_place(const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; }
void others_folder(const fs::path& f, const fs::path&) {
    fs::create_directories(f);
    // Giving a folder away needs root, hence the skip in the test. A failed ASSERT here only
    // leaves this helper, not the test that called it.
    ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
}

class OwnFolder : public ::testing::TestWithParam<FolderCase> {};

// A folder the program writes in is made, or taken only when it is a real folder of this user's.
TEST_P(OwnFolder, IsMadeOrTakenOnlyWhenItIsThisUsers) {
    const auto& c = GetParam();
    // Skips before the temporary folder is made, so nothing is left to clean up.
    if (c.make == others_folder && ::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user's";
    auto dir = test::make_temp_dir("own-folder");
    fs::create_directories(dir / "elsewhere");
    const fs::path folder = dir / "out" / "tour_frames";
    fs::create_directories(folder.parent_path());
    c.make(folder, dir / "elsewhere");
    EXPECT_EQ(talvio::make_own_folder(folder, c.access), c.problem);
    // A final slash makes the system resolve a link to the folder behind it, which could hide the
    // link from a check. The verdict must be the same. In the "made" cases this second call also
    // takes the folder that the first one created.
    EXPECT_EQ(talvio::make_own_folder(fs::path(folder.string() + "/"), c.access), c.problem) << "with a final slash";
    if (!c.problem) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    }
    // Catches a folder or file created through the link in the "link" case.
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    fs::remove_all(dir);
}

// The two "open_to_all" rows start from the same folder and differ only in access: Shared accepts
// it, Private refuses it because others may enter.
INSTANTIATE_TEST_SUITE_P(
    Folders, OwnFolder,
    ::testing::Values(
        FolderCase{"made", no_folder, talvio::FileAccess::Shared, std::nullopt},
        FolderCase{"made_private", no_folder, talvio::FileAccess::Private, std::nullopt},
        FolderCase{"taken", own_folder, talvio::FileAccess::Shared, std::nullopt},
        FolderCase{"open_to_all", open_folder, talvio::FileAccess::Shared, std::nullopt},
        FolderCase{"open_to_all_private", open_folder, talvio::FileAccess::Private, "others may enter it"},
        FolderCase{"link", folder_link, talvio::FileAccess::Shared, "it is a link"},
        FolderCase{"file", file_in_place, talvio::FileAccess::Shared, "it is not a folder"},
        FolderCase{"another_users", others_folder, talvio::FileAccess::Shared, "it belongs to another user"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnFolder, PrivateOneIsForThisUserAlone) {
    auto dir = test::make_temp_dir("own-folder");
    // With the umask cleared, the modes seen below are exactly those the function asked for. The
    // two calls use EXPECT, not ASSERT, so a failure cannot return early and leave the process
    // with an empty mask.
    const mode_t mask = ::umask(0);
    EXPECT_EQ(talvio::make_own_folder(dir / "cache", talvio::FileAccess::Private), std::nullopt);
    EXPECT_EQ(talvio::make_own_folder(dir / "frames", talvio::FileAccess::Shared), std::nullopt);
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "cache").permissions(), fs::perms::owner_all);
    // Shared asks for full permissions and leaves the narrowing to the umask: under a mask of 022
    // the folder would get 755.
    EXPECT_EQ(fs::status(dir / "frames").permissions(), fs::perms::all);
    fs::remove_all(dir);
}

TEST(NewFile, SecondReportOfTheSameSecondIsKept) {
    auto dir = test::make_temp_dir("safe-file");
    auto first = talvio::create_new_file(dir / "crash-1.log", "one");
    auto second = talvio::create_new_file(dir / "crash-1.log", "two");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(test::read_file(*first), "one");
    EXPECT_EQ(test::read_file(*second), "two");
    fs::remove_all(dir);
}

// A report the disk cannot take whole is no report: nothing of it stays. A file-size limit stands in
// for the full disk here (its signal ignored, as the program's first stage does), and the folder's
// refusal of more bytes is what names the cause of a file cut short.
TEST(NewFile, OneThatCannotBeWrittenWholeLeavesNothing) {
    auto dir = test::make_temp_dir("safe-file");
    struct sigaction ignore {}, saved {};
    // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails with
    // EFBIG instead, which the code under test can handle.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved);
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit limit = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges. Of the 4096 bytes at most 1024 fit, so the write starts well and is then
    // cut short.
    limit.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Both results are kept and checked after the limit is lifted, because the limit holds for the
    // whole process, including test output sent to a file.
    auto written = talvio::create_new_file(dir / "crash-1.log", std::string(4096, 'x'));
    auto refusal = talvio::write_refusal(dir);
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_FALSE(written.has_value());
    EXPECT_FALSE(fs::exists(dir / "crash-1.log"));
    EXPECT_EQ(refusal, std::optional<std::string>(std::strerror(EFBIG)));
    // The same question with the limit lifted finds no refusal, and the empty folder below shows
    // that asking leaves no file behind.
    EXPECT_EQ(talvio::write_refusal(dir), std::nullopt);
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

TEST(ReplaceFile, AFolderInTheWayIsLeftAlone) {
    auto dir = test::make_temp_dir("safe-file");
    fs::create_directory(dir / "renderer.txt");
    // A file cannot be renamed over a folder, so the replacement fails at its last step, when the
    // new text may already be in a temporary file.
    EXPECT_FALSE(talvio::replace_file(dir / "renderer.txt", "avoid=\n", talvio::FileAccess::Private));
    EXPECT_TRUE(fs::is_directory(dir / "renderer.txt"));
    // The temporary file does not stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

struct ReadCase {
    const char* name;
    void (*make)(const fs::path& file);
    // The largest accepted size in bytes, inclusive.
    size_t limit;
    std::optional<std::string> text;
    const char* error;
    // Tells an absent file from one that is there but cannot be used; both come with an error
    // text.
    bool missing;
};

// These are 9 bytes with the newline, which is why the table accepts a limit of 9 and refuses 8.
void regular(const fs::path& f) { std::ofstream(f, std::ios::binary) << "avoid=gl\n"; }
void folder(const fs::path& f) { fs::create_directory(f); }
// Nobody opens the writing end, so a plain blocking open for reading would hang here.
void fifo(const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }
// /dev/zero never reports an end of file, so a loop that reads until the end would not finish.
void endless(const fs::path& f) { fs::create_symlink("/dev/zero", f); }
void nothing(const fs::path&) {}

class ReadRegularFile : public ::testing::TestWithParam<ReadCase> {};

// Each of these answers at once: nothing waits on a FIFO or reads a device without end.
TEST_P(ReadRegularFile, ReadsOnlyRegularFilesWithinTheLimit) {
    const auto& c = GetParam();
    auto dir = test::make_temp_dir("safe-read");
    fs::path file = dir / "renderer.txt";
    c.make(file);
    talvio::FileRead read = talvio::read_regular_file(file, c.limit);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.missing, c.missing);
    fs::remove_all(dir);
}

// A refused file gives no partial text: one byte over the limit yields nullopt, not the first 8
// bytes. "missing" is the one row that sets the missing flag.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadRegularFile,
    ::testing::Values(ReadCase{"regular", regular, 64, "avoid=gl\n", "", false},
                      ReadCase{"at_the_limit", regular, 9, "avoid=gl\n", "", false},
                      ReadCase{"over_the_limit", regular, 8, std::nullopt, "larger than 8 bytes", false},
                      ReadCase{"folder", folder, 64, std::nullopt, "Is a directory", false},
                      ReadCase{"fifo", fifo, 64, std::nullopt, "not a regular file", false},
                      ReadCase{"link_to_dev_zero", endless, 64, std::nullopt, "not a regular file", false},
                      ReadCase{"missing", nothing, 64, std::nullopt, "No such file or directory", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
