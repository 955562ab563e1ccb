// What a fault removes on its way out: the unplaced files of the run, and the frames of a frame list
// with its folder when the run made it; never a file it did not begin, nor a folder of the user's.
#include "base/end_at_once.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "base/safe_file.hpp"
#include "case_names.hpp"
#include "process_helpers.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

namespace fs = std::filesystem;
using namespace talvio;

struct NumberedCase {
    const char* name;
    bool folder_made;
    bool others_file;  // a file that is no frame lies in the folder
    bool folder_left;
};

class NumberedFilesAtOnce : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(NumberedFilesAtOnce, RemovesTheFilesBegunAndTheRunsOwnEmptyFolder) {
    const NumberedCase& c = GetParam();
    const fs::path work = test::make_temp_dir("end-at-once");
    const fs::path folder = work / "v_frames";
    fs::create_directories(folder);
    for (const char* name : {"f000001.png", "f000002.png", "f000003.png"}) std::ofstream(folder / name) << "frame";
    if (c.others_file) {
        std::ofstream(folder / "mine.txt") << "mine";
        // A frame of an earlier list beyond the ones begun now.
        std::ofstream(folder / "f000009.png") << "old";
    }
    {
        NumberedFilesKept kept(folder.c_str(), "f", 6, ".png", c.folder_made);
        kept.count(3);
        remove_kept_files_at_once();
    }
    EXPECT_EQ(fs::exists(folder), c.folder_left);
    for (const char* name : {"f000001.png", "f000002.png", "f000003.png"}) EXPECT_FALSE(fs::exists(folder / name));
    if (c.others_file) {
        EXPECT_EQ(test::read_file(folder / "mine.txt"), "mine");
        EXPECT_EQ(test::read_file(folder / "f000009.png"), "old");
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberedFilesAtOnce,
                         ::testing::Values(NumberedCase{"folder_of_the_run", true, false, false},
                                           NumberedCase{"folder_of_the_run_holding_more", true, true, true},
                                           NumberedCase{"folder_of_the_user", false, false, true},
                                           NumberedCase{"folder_of_the_user_holding_more", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberedFilesAtOnce, ForgottenOrFinishedFilesStay) {
    const fs::path work = test::make_temp_dir("end-at-once");
    std::ofstream(work / "f1.png") << "frame";
    {
        NumberedFilesKept kept(work.c_str(), "f", 1, ".png", true);
        kept.count(1);
        NumberedFilesKept moved = std::move(kept);
        moved.forget();
        remove_kept_files_at_once();
    }
    EXPECT_TRUE(fs::exists(work / "f1.png"));
    fs::remove_all(work);
}

// A pending file is unfinished until it is placed: a fault removes it then, and never the file it
// was placed as.
TEST(PendingFileAtOnce, UnplacedGoesPlacedStays) {
    const fs::path work = test::make_temp_dir("end-at-once");
    PendingFile placed(work / "placed.txt", FileAccess::Private);
    PendingFile unplaced(work / "unplaced.txt", FileAccess::Private);
    ASSERT_TRUE(placed.error().empty());
    ASSERT_TRUE(unplaced.error().empty());
    const fs::path unplaced_path = unplaced.path();
    PendingFile moved = std::move(unplaced);
    ASSERT_EQ(placed.place(), "");
    remove_kept_files_at_once();
    EXPECT_TRUE(fs::exists(work / "placed.txt"));
    EXPECT_FALSE(fs::exists(unplaced_path));
    std::vector<fs::path> entries(fs::directory_iterator(work), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{work / "placed.txt"});
    fs::remove_all(work);
}

}  // namespace
