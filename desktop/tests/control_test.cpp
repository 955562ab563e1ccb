// Control input: lines read from a descriptor and handed over the channel, their endings, the end
// of the input, bytes that are not UTF-8, and a receiver that has gone.
#include "automation/control.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "case_names.hpp"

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
                      InputCase{"empty_line_arrives_empty", "\n", {"", "<end>"}},
                      InputCase{"last_line_without_newline", "home\nquit", {"home", "quit", "<end>"}},
                      InputCase{"carriage_return_kept_without_newline", "quit\r", {"quit\r", "<end>"}},
                      InputCase{"nothing", "", {"<end>"}},
                      InputCase{"not_utf8_ends_the_input", "home\nbad \xff line\nquit\n", {"home", "<end>"}},
                      InputCase{"lone_carriage_return_inside", "a\rb\n", {"a\rb", "<end>"}},
                      InputCase{"spaces_kept", "  home  \n", {"  home  ", "<end>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Control, LongLineIsSentWhole) {
    std::string line(60000, 'a');  // several reads, and still within the pipe's buffer
    Heard heard = read_all(line + "\n");
    ASSERT_EQ(heard.messages.size(), 2u);
    EXPECT_EQ(heard.messages[0], line);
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
