#include "app/log.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

#include <fstream>

#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

struct TimeCase {
    const char* name;
    int64_t seconds;
    const char* text;
};

class UtcTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(UtcTimeText, Formats) { EXPECT_EQ(talvio::utc_time_text_at(GetParam().seconds), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Clock, UtcTimeText,
                         ::testing::Values(TimeCase{"epoch", 0, "1970-01-01 00:00:00 UTC"},
                                           TimeCase{"leap_day_2000", 951868799, "2000-02-29 23:59:59 UTC"},
                                           TimeCase{"noon_2024_12_31", 1735646400, "2024-12-31 12:00:00 UTC"},
                                           TimeCase{"before_1970", -5, "1970-01-01 00:00:00 UTC"},
                                           TimeCase{"end_of_9999", 253402300799, "9999-12-31 23:59:59 UTC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtcTimeText, NowHasTheFixedShape) {
    std::string t = talvio::utc_time_text();
    ASSERT_EQ(t.size(), 23u);
    EXPECT_EQ(t.substr(19), " UTC");
}

struct SizeCase {
    const char* name;
    size_t size;
    bool kept;
};

class LogSizeLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LogSizeLimit, AppendsOrStartsAgain) {
    auto dir = test::make_temp_dir("log");
    auto file = dir / "talvio.log";
    {
        std::ofstream out(file, std::ios::binary);
        out << std::string(GetParam().size, 'x');
    }
    talvio::append_log_line(file, "next line");
    std::string text = test::read_file(file);
    std::string tail = text.substr(GetParam().kept ? GetParam().size : 0);
    EXPECT_EQ(text.size(), (GetParam().kept ? GetParam().size : 0) + 24 + 9 + 1);
    EXPECT_EQ(tail.substr(23), " next line\n");
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Log, LogSizeLimit,
                         ::testing::Values(SizeCase{"exactly_256_kib_appended", 262144, true},
                                           SizeCase{"one_byte_more_replaced", 262145, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogLine, UnwritableFolderIsIgnored) {
    talvio::append_log_line("/nonexistent-folder/talvio.log", "lost");
    SUCCEED();
}

struct FolderCase {
    const char* name;
    const char* xdg;
    const char* home;
    const char* folder;
};

class DataFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolder, Chooses) {
    const auto& c = GetParam();
    EXPECT_EQ(talvio::data_folder_for(c.xdg, c.home, "/tmp").string(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Folder, DataFolder,
                         ::testing::Values(FolderCase{"xdg", "/x", "/h", "/x/talvio"},
                                           FolderCase{"empty_xdg_is_unset", "", "/h", "/h/.local/share/talvio"},
                                           FolderCase{"home", nullptr, "/h", "/h/.local/share/talvio"},
                                           FolderCase{"temporary", nullptr, nullptr, "/tmp/talvio"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
