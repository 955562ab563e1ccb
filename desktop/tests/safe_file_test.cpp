#include "base/safe_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "case_names.hpp"

#include <fstream>

#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;

// A folder with a file "target" that a planted link points at; its bytes must never change.
class PlantedLink : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::make_temp_dir("safe-file");
        std::ofstream(dir / "target", std::ios::binary) << "precious";
    }
    void TearDown() override { fs::remove_all(dir); }
    void plant(const fs::path& name) { fs::create_symlink(dir / "target", dir / name); }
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
    auto written = talvio::create_new_file(dir / "crash-1.log", "report");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir / "crash-1-2.log");
    EXPECT_EQ(test::read_file(*written), "report");
    EXPECT_EQ(target(), "precious");
}

TEST_F(PlantedLink, DanglingLinkIsATakenName) {
    fs::create_symlink(dir / "nowhere", dir / "crash-1.log");
    auto written = talvio::create_new_file(dir / "crash-1.log", "report");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, dir / "crash-1-2.log");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST_F(PlantedLink, ReplaceSwapsTheLinkForAFile) {
    plant("renderer.txt");
    EXPECT_TRUE(talvio::replace_file(dir / "renderer.txt", "avoid=\n"));
    EXPECT_FALSE(fs::is_symlink(dir / "renderer.txt"));
    EXPECT_EQ(test::read_file(dir / "renderer.txt"), "avoid=\n");
    EXPECT_EQ(target(), "precious");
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

TEST(ReplaceFile, AFolderInTheWayIsLeftAlone) {
    auto dir = test::make_temp_dir("safe-file");
    fs::create_directory(dir / "renderer.txt");
    EXPECT_FALSE(talvio::replace_file(dir / "renderer.txt", "avoid=\n"));
    EXPECT_TRUE(fs::is_directory(dir / "renderer.txt"));
    // The temporary file does not stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

struct ReadCase {
    const char* name;
    void (*make)(const fs::path& file);
    size_t limit;
    std::optional<std::string> text;
    const char* error;
    bool missing;
};

void regular(const fs::path& f) { std::ofstream(f, std::ios::binary) << "avoid=gl\n"; }
void folder(const fs::path& f) { fs::create_directory(f); }
void fifo(const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }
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
