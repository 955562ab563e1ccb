// Control input: lines read from a descriptor and handed over the channel, their endings, the end
// of the input, lines with bytes that are not UTF-8 (refused by their number), blank lines (no
// steps), a channel that is full (the reader waits for room), and a receiver that has gone.
#include "automation/control.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "case_names.hpp"
#include "process_helpers.hpp"

namespace {

using namespace talvio;

TALVIO_PRINT_CASES_BY_NAME

// Everything the channel carried, lines as texts and the end as "<end>", and the repaints asked for.
struct Heard {
    std::vector<std::string> messages;
    int repaints = 0;
};

Heard read_all(const std::string& input) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], input.data(), input.size()), ssize_t(input.size()));
    ::close(fds[1]);
    ControlChannel channel = make_control_channel();
    Heard heard;
    read_control_input(std::move(channel.sender), fds[0], [&] { ++heard.repaints; });
    ::close(fds[0]);
    while (auto message = channel.receiver.try_receive()) {
        if (auto* line = std::get_if<ControlLine>(&*message)) {
            heard.messages.push_back(line->text);
        } else if (auto* refused = std::get_if<ControlTooLong>(&*message)) {
            heard.messages.push_back("<too long: " + refused->start + ">");
        } else if (auto* not_utf8 = std::get_if<ControlNotUtf8>(&*message)) {
            heard.messages.push_back("<line " + std::to_string(not_utf8->number) + " not UTF-8: " + not_utf8->text +
                                     ">");
        } else {
            heard.messages.push_back("<end>");
            break;
        }
    }
    return heard;
}

struct InputCase {
    const char* name;
    std::string input;
    std::vector<std::string> messages;
};

class ControlInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(ControlInput, LinesThenTheEnd) {
    Heard heard = read_all(GetParam().input);
    EXPECT_EQ(heard.messages, GetParam().messages);
    // One repaint a line, and one after the end.
    EXPECT_EQ(heard.repaints, int(GetParam().messages.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Control, ControlInput,
    ::testing::Values(InputCase{"crlf", "home\r\n", {"home", "<end>"}},
                      // A blank line is no step: it is counted, and neither sent nor woken for.
                      InputCase{"blank_lines_are_no_steps", "\n  \t\r\n\u00a0\n\r\n", {"<end>"}},
                      InputCase{"blank_lines_between_steps", "home\n\n\n quit \n", {"home", " quit ", "<end>"}},
                      InputCase{"last_line_without_newline", "home\nquit", {"home", "quit", "<end>"}},
                      InputCase{"carriage_return_kept_without_newline", "quit\r", {"quit\r", "<end>"}},
                      InputCase{"nothing", "", {"<end>"}},
                      InputCase{"not_utf8_is_that_lines_refusal",
                                "home\nbad \xff line\nquit\n",
                                {"home", "<line 2 not UTF-8: bad \ufffd line>", "quit", "<end>"}},
                      // Empty lines count; a lone continuation byte, a truncated character and an
                      // overlong form are all refused; the last line without a break too.
                      InputCase{"not_utf8_numbered_among_empty_lines",
                                "\n\n\x80\nhome\n",
                                {"<line 3 not UTF-8: \ufffd>", "home", "<end>"}},
                      InputCase{"truncated_character_with_crlf",
                                "set x \xc3\r\nquit\n",
                                {"<line 1 not UTF-8: set x \ufffd>", "quit", "<end>"}},
                      InputCase{"overlong_form_on_the_last_line",
                                "home\n\xc0\xaf",
                                {"home", "<line 2 not UTF-8: \ufffd\ufffd>", "<end>"}},
                      InputCase{"lone_carriage_return_inside", "a\rb\n", {"a\rb", "<end>"}},
                      InputCase{"spaces_kept", "  home  \n", {"  home  ", "<end>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Control, LongLineIsSentWhole) {
    std::string line(60000, 'a');  // several reads, and still within the pipe's buffer
    Heard heard = read_all(line + "\n");
    ASSERT_EQ(heard.messages.size(), 2u);
    EXPECT_EQ(heard.messages[0], line);
}

// Lines around the longest one taken: a line one byte longer is refused once, by its start, and
// skipped to its break; what follows still comes.
TEST(Control, LineBeyondTheLongestIsRefusedAndSkipped) {
    const std::string longest(largest_control_line, 'a');
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> messages;
    };
    const std::string start = "<too long: " + std::string(40, 'a') + ">";
    const Case cases[] = {
        {"longest_is_taken", longest + "\nhome\n", {longest, "home", "<end>"}},
        {"longest_with_crlf_is_taken", longest + "\r\nhome\n", {longest, "home", "<end>"}},
        {"one_byte_more", longest + "a\nhome\n", {start, "home", "<end>"}},
        {"until_the_end", "home\n" + longest + "aaaa", {"home", start, "<end>"}},
        {"whole_characters_named",
         "\u00e9" + longest + "\nquit",
         {"<too long: " + std::string("\u00e9") + std::string(38, 'a') + ">", "quit", "<end>"}},
    };
    for (const Case& c : cases) {
        // Written by a thread of its own: the input is more than a pipe holds.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer([&] {
            for (size_t at = 0; at < c.input.size();) {
                ssize_t n = ::write(fds[1], c.input.data() + at, c.input.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            ::close(fds[1]);
        });
        ControlChannel channel = make_control_channel();
        int repaints = 0;
        read_control_input(std::move(channel.sender), fds[0], [&] { ++repaints; });
        writer.join();
        ::close(fds[0]);
        std::vector<std::string> heard;
        while (auto message = channel.receiver.try_receive()) {
            if (auto* line = std::get_if<ControlLine>(&*message)) heard.push_back(line->text);
            else if (auto* refused = std::get_if<ControlTooLong>(&*message))
                heard.push_back("<too long: " + refused->start + ">");
            else {
                heard.push_back("<end>");
                break;
            }
        }
        EXPECT_EQ(heard, c.messages) << c.name;
        EXPECT_EQ(repaints, int(c.messages.size())) << c.name;
    }
}

// 64 MB without a line break: refused once, held in no more than twice the longest line, and the
// next line still comes.
TEST(Control, SixtyFourMegabytesWithoutABreakStayWithinTwiceTheLongestLine) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    const long before = test::memory_kib("VmRSS");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        const std::string block(size_t{64} << 10, 'x');
        for (int i = 0; i < 1024; ++i)
            if (::write(fds[1], block.data(), block.size()) != ssize_t(block.size())) break;
        (void)!::write(fds[1], "\nhome\n", 6);
        ::close(fds[1]);
    });
    ControlChannel channel = make_control_channel();
    read_control_input(std::move(channel.sender), fds[0], nullptr);
    writer.join();
    ::close(fds[0]);
    const long peak = test::memory_kib("VmHWM");
    std::vector<std::string> heard;
    while (auto message = channel.receiver.try_receive()) {
        if (auto* line = std::get_if<ControlLine>(&*message)) heard.push_back(line->text);
        else if (std::holds_alternative<ControlTooLong>(*message)) heard.push_back("<too long>");
        else {
            heard.push_back("<end>");
            break;
        }
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"<too long>", "home", "<end>"}));
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, long(2 * largest_control_line / 1024)) << "peak " << peak << " KiB, before " << before;
}

// Writes `input` into a pipe from a thread of its own, for inputs larger than a pipe holds.
struct PipeWriter {
    int fds[2] = {-1, -1};
    std::thread writer;
    explicit PipeWriter(std::string input) {
        EXPECT_EQ(::pipe(fds), 0);
        writer = std::thread([this, input = std::move(input)] {
            for (size_t at = 0; at < input.size();) {
                ssize_t n = ::write(fds[1], input.data() + at, input.size() - at);
                if (n <= 0) break;
                at += size_t(n);
            }
            ::close(fds[1]);
        });
    }
    ~PipeWriter() {
        writer.join();
        ::close(fds[0]);
    }
};

// A full channel holds the reader: it sends no more than may wait until the run takes a line, and
// then goes on; every line still comes, in order.
TEST(Control, ReaderWaitsForRoomAndGoesOn) {
    const int count = 1000;
    std::string input;
    for (int i = 0; i < count; ++i) input += "wait " + std::to_string(i) + "\n";
    PipeWriter pipe(input);
    ControlChannel channel = make_control_channel();
    std::atomic<int> sent{0};
    std::thread reader(
        [&, sender = std::move(channel.sender)] { read_control_input(sender, pipe.fds[0], [&] { ++sent; }); });
    // The reader runs ahead until the channel is full, and no further.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sent.load() < int(waiting_control_lines) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sent.load(), int(waiting_control_lines));
    std::vector<std::string> heard;
    while (heard.size() < size_t(count) + 1) {
        auto message = channel.receiver.try_receive();
        if (!message) {
            std::this_thread::yield();
            continue;
        }
        if (auto* line = std::get_if<ControlLine>(&*message)) heard.push_back(line->text);
        else heard.push_back("<end>");
        if (heard.back() == "<end>") break;
    }
    reader.join();
    ASSERT_EQ(heard.size(), size_t(count) + 1);
    for (int i = 0; i < count; ++i) EXPECT_EQ(heard[size_t(i)], "wait " + std::to_string(i)) << i;
    EXPECT_EQ(heard.back(), "<end>");
}

// Long lines fill the channel by their bytes before their number: what waits stays within the
// bound, and a line as long as the longest taken still passes alone.
TEST(Control, WaitingBytesStayWithinTheBound) {
    const std::string longest(largest_control_line, 'a');
    std::string input;
    for (int i = 0; i < 12; ++i) input += longest + "\n";
    PipeWriter pipe(input);
    ControlChannel channel = make_control_channel();
    std::atomic<int> sent{0};
    std::thread reader(
        [&, sender = std::move(channel.sender)] { read_control_input(sender, pipe.fds[0], [&] { ++sent; }); });
    const size_t fit = waiting_control_bytes / largest_control_line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sent.load() < int(fit) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sent.load(), int(fit));
    int lines = 0;
    for (;;) {
        auto message = channel.receiver.try_receive();
        if (!message) {
            std::this_thread::yield();
            continue;
        }
        auto* line = std::get_if<ControlLine>(&*message);
        if (!line) break;
        EXPECT_EQ(line->text.size(), largest_control_line);
        lines += 1;
    }
    reader.join();
    EXPECT_EQ(lines, 12);
}

// 50 MB of blank lines of every kind, then a step: only the step comes, so none of them ever waited
// in the channel (its memory is measured in bench/control_input_bench). The run takes what comes and
// goes at the first message that is not the step or the end: a blank line that were sent would
// otherwise hold the reader at a full channel.
TEST(Control, FiftyMegabytesOfBlankLinesCostNothing) {
    const std::string blanks = " \n\n\t\r\n\r\n \t \n";
    std::string input;
    input.reserve((size_t{50} << 20) + blanks.size() + 5);
    while (input.size() < size_t{50} << 20) input += blanks;
    input += "quit\n";
    ControlChannel channel = make_control_channel();
    std::atomic<int> repaints{0};
    PipeWriter pipe(std::move(input));
    std::thread reader(
        [&, sender = std::move(channel.sender)] { read_control_input(sender, pipe.fds[0], [&] { ++repaints; }); });
    std::vector<std::string> heard;
    for (;;) {
        auto message = channel.receiver.try_receive();
        if (!message) {
            std::this_thread::yield();
            continue;
        }
        auto* line = std::get_if<ControlLine>(&*message);
        heard.push_back(line ? line->text : std::holds_alternative<ControlEnd>(*message) ? "<end>" : "<refused>");
        if (heard.back() != "quit") break;
    }
    { ControlReceiver gone = std::move(channel.receiver); }
    reader.join();
    // A reader let go early leaves input unread; it is taken here so the writer can finish.
    char rest[4096];
    while (::read(pipe.fds[0], rest, sizeof rest) > 0) {
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"quit", "<end>"}));
    EXPECT_EQ(repaints.load(), 2);
}

// A reader held by a full channel ends when the run goes, instead of waiting for ever.
TEST(Control, GoneReceiverReleasesAWaitingReader) {
    std::string input;
    for (size_t i = 0; i < 4 * waiting_control_lines; ++i) input += "home\n";
    PipeWriter pipe(input);
    ControlChannel channel = make_control_channel();
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread reader([&, sender = std::move(channel.sender)] {
        read_control_input(sender, pipe.fds[0], [&] { ++sent; });
        done = true;
    });
    while (sent.load() < int(waiting_control_lines)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(done.load());
    { ControlReceiver gone = std::move(channel.receiver); }
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(sent.load(), int(waiting_control_lines));
}

TEST(Control, GoneReceiverEndsTheReaderSilently) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "home\nquit\n", 10), 10);
    ::close(fds[1]);
    ControlChannel channel = make_control_channel();
    { ControlReceiver gone = std::move(channel.receiver); }
    int repaints = 0;
    read_control_input(std::move(channel.sender), fds[0], [&] { ++repaints; });
    ::close(fds[0]);
    EXPECT_EQ(repaints, 0);
}

TEST(Control, ReceiverSeesTheEndWhenTheSenderIsGone) {
    ControlChannel channel = make_control_channel();
    EXPECT_FALSE(channel.receiver.try_receive().has_value());
    ASSERT_TRUE(channel.sender.send(ControlLine{"home"}));
    { ControlSender gone = std::move(channel.sender); }
    auto first = channel.receiver.try_receive();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::get<ControlLine>(*first).text, "home");
    auto second = channel.receiver.try_receive();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(std::holds_alternative<ControlEnd>(*second));
}

}  // namespace
