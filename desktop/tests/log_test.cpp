/*
 * Exercises the log line writer, the UTC time text, and the choice and preparation of the data
 * folder against the real file system. Tables of cases feed one parameterised body each, and
 * situations that need their own set-up are plain tests. The file tests build their state in a new
 * temporary folder, call the code, read the result back from disk and remove the folder at the
 * end. A failed ASSERT returns before that removal, so the folder then stays behind. Two tests
 * need root to make folders of a different owner and skip themselves without it.
 */
#include "base/log.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

struct TimeCase {
    // The generator at the instantiation makes this the end of the test's name, so it must be
    // unique in its table and hold only letters, digits and underscores.
    const char* name;
    int64_t seconds;
    const char* text;
};

class UtcTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(UtcTimeText, Formats) { EXPECT_EQ(talvio::utc_time_text_at(GetParam().seconds), GetParam().text); }

// 951868799 is one second before 1 March 2000, so a leap rule that denies that year its 29
// February fails here. Times before the epoch are held at it: -5 gives the same text as 0. The
// last row is the final second whose year has four digits.
INSTANTIATE_TEST_SUITE_P(Clock, UtcTimeText,
                         ::testing::Values(TimeCase{"epoch", 0, "1970-01-01 00:00:00 UTC"},
                                           TimeCase{"leap_day_2000", 951868799, "2000-02-29 23:59:59 UTC"},
                                           TimeCase{"noon_2024_12_31", 1735646400, "2024-12-31 12:00:00 UTC"},
                                           TimeCase{"before_1970", -5, "1970-01-01 00:00:00 UTC"},
                                           TimeCase{"end_of_9999", 253402300799, "9999-12-31 23:59:59 UTC"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clock is the real one, so only the shape can be checked: 19 characters of date and time,
// then 4 for the zone. The length is asserted first because substr throws for a start past the
// end.
TEST(UtcTimeText, NowHasTheFixedShape) {
    std::string t = talvio::utc_time_text();
    ASSERT_EQ(t.size(), 23u);
    EXPECT_EQ(t.substr(19), " UTC");
}

struct SizeCase {
    const char* name;
    size_t size;
    // True when the old content must stay in front of the new line, false when the file must hold
    // the new line alone.
    bool kept;
};

class LogSizeLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LogSizeLimit, AppendsOrStartsAgain) {
    auto dir = test::make_temp_dir("log");
    auto file = dir / "talvio.log";
    {
        // The stream lives in its own block so that it is flushed and closed before the log call
        // meets the file.
        std::ofstream out(file, std::ios::binary);
        out << std::string(GetParam().size, 'x');
    }
    talvio::append_log_line(file, "next line");
    std::string text = test::read_file(file);
    // Where the old content stays, the new line starts right behind it. If the file had been
    // started again by mistake, this start would lie past the end, and the test would fail by the
    // exception from substr.
    std::string tail = text.substr(GetParam().kept ? GetParam().size : 0);
    // 24 is the time text of 23 characters and a space, 9 is "next line" and 1 the line end. The
    // size before the write decides: 262144 bytes grow to 262178, while 262145 bytes give way to a
    // file of 34.
    EXPECT_EQ(text.size(), (GetParam().kept ? GetParam().size : 0) + 24 + 9 + 1);
    EXPECT_EQ(tail.substr(23), " next line\n");
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Log, LogSizeLimit,
                         ::testing::Values(SizeCase{"exactly_256_kib_appended", 262144, true},
                                           SizeCase{"one_byte_more_replaced", 262145, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Passes by returning at all: a log that cannot be written must neither throw nor end the program.
TEST(LogLine, UnwritableFolderIsIgnored) {
    talvio::append_log_line("/nonexistent-folder/talvio.log", "lost");
    SUCCEED();
}

struct FolderCase {
    const char* name;
    // A null pointer stands for a value that is not set, which is a different input from an empty
    // text although both lead on to the next choice.
    const char* xdg;
    const char* home;
    const char* folder;
};

class DataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolder, Chooses) {
    const auto& c = GetParam();
    EXPECT_EQ(talvio::data_folder_for(c.xdg, c.home, "/tmp").string(), c.folder);
}

// An absolute first value wins, then an absolute home with .local/share below it, then the
// temporary folder. A relative path would depend on the working directory, so it is passed over as
// an empty one is: "data" with "/h" gives /h/.local/share/talvio.
INSTANTIATE_TEST_SUITE_P(Folder, DataFolder,
                         ::testing::Values(FolderCase{"xdg", "/x", "/h", "/x/talvio"},
                                           FolderCase{"empty_xdg_is_unset", "", "/h", "/h/.local/share/talvio"},
                                           FolderCase{"home", nullptr, "/h", "/h/.local/share/talvio"},
                                           FolderCase{"temporary", nullptr, nullptr, "/tmp/talvio"},
                                           FolderCase{"relative_xdg_is_ignored", "data", "/h",
                                                      "/h/.local/share/talvio"},
                                           FolderCase{"empty_home_is_ignored", nullptr, "", "/tmp/talvio"},
                                           FolderCase{"relative_home_is_ignored", "", "h", "/tmp/talvio"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogLine, PlantedLinkIsNotFollowed) {
    auto dir = test::make_temp_dir("log");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(dir / "target", std::ios::binary) << "precious";
    std::filesystem::create_symlink(dir / "target", dir / "talvio.log");
    talvio::append_log_line(dir / "talvio.log", "line");
    EXPECT_EQ(test::read_file(dir / "target"), "precious");
    std::filesystem::remove_all(dir);
}

// A hard link is another name of the same file: the log starts a file of its own instead.
TEST(LogLine, HardLinkedLogIsNotAppendedTo) {
    auto dir = test::make_temp_dir("log");
    std::ofstream(dir / "target", std::ios::binary) << "precious";
    std::filesystem::create_hard_link(dir / "target", dir / "talvio.log");
    talvio::append_log_line(dir / "talvio.log", "line");
    EXPECT_EQ(test::read_file(dir / "target"), "precious");
    // The count was 2 after the link was made. Back at 1, it shows that the log's name was taken
    // off the old file and not merely left unwritten.
    EXPECT_EQ(std::filesystem::hard_link_count(dir / "target"), 1u);
    std::string log = test::read_file(dir / "talvio.log");
    EXPECT_TRUE(log.ends_with(" line\n")) << log;
    EXPECT_EQ(std::filesystem::hard_link_count(dir / "talvio.log"), 1u);
    std::filesystem::remove_all(dir);
}

struct PrepareCase {
    const char* name;
    // Builds what stands at the folder's path before the call. The parent exists by then, the path
    // itself does not.
    void (*make)(const std::filesystem::path& folder);
    // Empty when the folder must be accepted, otherwise the exact reason that must be returned.
    std::optional<std::string> problem;
};

void absent(const std::filesystem::path&) {}
void regular_file(const std::filesystem::path& folder) { std::ofstream(folder) << "x"; }
// The mode is set in a second step because creation is subject to the umask: under 022 a new
// folder gets 0755, and the cases that need 0770 or 0777 would not be what they claim.
void own_folder_with_mode(const std::filesystem::path& folder, std::filesystem::perms mode) {
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, mode);
}
void private_folder(const std::filesystem::path& folder) { own_folder_with_mode(folder, std::filesystem::perms(0700)); }
void group_writable(const std::filesystem::path& folder) { own_folder_with_mode(folder, std::filesystem::perms(0770)); }
void others_writable(const std::filesystem::path& folder) {
    own_folder_with_mode(folder, std::filesystem::perms(0757));
}
void everyone_writable(const std::filesystem::path& folder) {
    own_folder_with_mode(folder, std::filesystem::perms(0777));
}
void readable_by_all(const std::filesystem::path& folder) {
    own_folder_with_mode(folder, std::filesystem::perms(0755));
}
// The link and its target stand side by side in the test's own folder. The verdict must follow the
// target's mode, so this case expects the same reason as a plain folder with mode 0777.
void link_to_writable_folder(const std::filesystem::path& folder) {
    own_folder_with_mode(folder.parent_path() / "elsewhere", std::filesystem::perms(0777));
    std::filesystem::create_directory_symlink(folder.parent_path() / "elsewhere", folder);
}
void own_link(const std::filesystem::path& folder) {
    own_folder_with_mode(folder.parent_path() / "elsewhere", std::filesystem::perms(0700));
    std::filesystem::create_directory_symlink(folder.parent_path() / "elsewhere", folder);
}
void link_to_file(const std::filesystem::path& folder) {
    regular_file(folder.parent_path() / "elsewhere");
    std::filesystem::create_symlink(folder.parent_path() / "elsewhere", folder);
}

class PrepareDataFolder : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareDataFolder, UsesOnlyAFolderOfThisUsers) {
    auto dir = test::make_temp_dir("data-folder");
    auto folder = dir / "share" / "talvio";
    // Only the parent is made here, so the case alone decides what is at the path, and "absent"
    // leaves the creation to the code under test.
    std::filesystem::create_directories(folder.parent_path());
    GetParam().make(folder);
    EXPECT_EQ(talvio::prepare_data_folder(folder), GetParam().problem);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Folder, PrepareDataFolder,
                         ::testing::Values(PrepareCase{"created", absent, std::nullopt},
                                           PrepareCase{"regular_file", regular_file, "not a folder"},
                                           PrepareCase{"own_link_to_a_folder", own_link, std::nullopt},
                                           PrepareCase{"link_to_a_file", link_to_file, "not a folder"},
                                           PrepareCase{"private_folder", private_folder, std::nullopt},
                                           PrepareCase{"readable_by_all", readable_by_all, std::nullopt},
                                           PrepareCase{"group_writable", group_writable, "others may write it"},
                                           PrepareCase{"others_writable", others_writable, "others may write it"},
                                           PrepareCase{"mode_0777", everyone_writable, "others may write it"},
                                           PrepareCase{"own_link_to_a_writable_folder", link_to_writable_folder,
                                                       "others may write it"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareDataFolder, CreatedForThisUserOnlyWithItsParents) {
    auto dir = test::make_temp_dir("data-folder");
    // Neither a nor b exists yet, so the call has to create the whole chain and not just the last
    // folder.
    auto folder = dir / "a" / "b" / "talvio";
    ASSERT_EQ(talvio::prepare_data_folder(folder), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode also holds, and leaves the nine
    // permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::filesystem::remove_all(dir);
}

// Under a shared temporary folder another user may have made talvio/ first.
TEST(PrepareDataFolder, AnotherUsersFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user's";
    auto dir = test::make_temp_dir("data-folder");
    auto folder = dir / "talvio";
    std::filesystem::create_directory(folder);
    // Asserted because without the change of owner the folder would still be this user's, and the
    // next line would judge another case.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(talvio::prepare_data_folder(folder), std::optional<std::string>("owned by another user"));
    std::filesystem::remove_all(dir);
}

// Root's own folder (a file system it mounted) is refused for what is wrong with it for this user:
// it cannot be written. One that others may write stays as good as another user's.
TEST(PrepareDataFolder, RootsFolderIsNotWritableNotAnotherUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
    auto dir = test::make_temp_dir("data-folder");
    // The child gives up root's rights and must still be able to pass through this folder to reach
    // the two inside it.
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    std::filesystem::create_directory(dir / "talvio");
    std::filesystem::permissions(dir / "talvio", std::filesystem::perms(0755));
    std::filesystem::create_directory(dir / "shared");
    std::filesystem::permissions(dir / "shared", std::filesystem::perms(0777));
    for (const auto& [name, expected] : {std::pair<std::string, std::string>{"talvio", "not writable: it belongs to root"},
                                         {"shared", "owned by another user"}}) {
        // The change of user cannot be undone, so it happens in a child. The parent stays root for
        // the second round and for the removal at the end.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. Status 3 marks a failed change, apart from 1 for a wrong answer, and
            // _exit keeps the child from running the test program's own ending.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const auto said = talvio::prepare_data_folder(dir / name);
            ::_exit(said == std::optional<std::string>(expected) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read, so this must hold before the next
        // line.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
