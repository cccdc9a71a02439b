// The log: time stamps at line starts, the message budget, held-back messages, file and memory copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Engine/Log.h"

namespace {

// Checks what the log keeps in memory and on disk under a clock fixed at one moment, so that whole
// texts can be compared, stamps included. The fixture installs that clock before each test and
// takes it out afterwards; it is set on the class, so it covers the local logs and the program's
// log alike. Print puts the stamp T where a line begins, while Write passes its text on unstamped,
// which is why the budget test expects bare messages. Tests on the shared program log remember its
// length first and compare what was added since.
const std::string T = "01:02:03:0045 - ";

// Gives the moment that T spells out; the 45 milliseconds appear there as four digits.
void FixedTime(SYSTEMTIME* t) {
  *t = SYSTEMTIME{};
  t->wHour = 1;
  t->wMinute = 2;
  t->wSecond = 3;
  t->wMilliseconds = 45;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { CLog::SetTimeSource(FixedTime); }
  void TearDown() override { CLog::SetTimeSource(nullptr); }
};

// The log file is opened in text mode ("w+"), so on disk every newline is CRLF; read it back the same way.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// `atStart` is the line-start flag handed in and `endsAtStart` the value the call must leave in it
// for the next message.
struct StampCase {
  const char* text;
  bool atStart;
  std::string expected;
  bool endsAtStart;
};

TEST_F(LogTest, StampsEveryLineWhereItBegins) {
  // A stamp is due when text arrives at a line start, even for a line holding just a newline:
  // "\n\n" gets two. An empty text at a line start also gets its stamp and clears the flag, so
  // what follows continues that line.
  const StampCase cases[] = {
      {"x", true, T + "x", false},
      {"y\n", false, "y\n", true},
      {"\n\n", true, T + "\n" + T + "\n", true},
      {"", true, T, false},
      {"a\nb", true, T + "a\n" + T + "b", false},
      {"a\n\nb\n", false, "a\n" + T + "\n" + T + "b\n", true},
  };
  for (const StampCase& c : cases) {
    bool flag = c.atStart;
    EXPECT_EQ(CLog::AddTimeStamps(c.text, flag), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(flag, c.endsAtStart) << '"' << c.text << '"';
  }
}

TEST_F(LogTest, PrintContinuesAnOpenLine) {
  CLogFile log;
  log.Print("x");
  log.Print("%s\n", "y");
  log.Print("%d", 7);
  const char* empty = "";
  log.Print(empty, 0);
  log.Print("\n");
  // "x" opens a line and "y" continues it without a second stamp; the empty message and the lone
  // newline after "7" likewise add none.
  EXPECT_EQ(log.GetText(), T + "xy\n" + T + "7\n");
}

TEST_F(LogTest, LongMessagesAreCut) {
  CLogFile log;
  std::string huge(20000, 'z');
  log.Print("%s", huge.c_str());
  // The limit counts the message alone, as the stamp comes on top of it.
  EXPECT_EQ(log.GetText(), T + std::string(kLogMaxMessage, 'z'));
}

TEST_F(LogTest, BudgetSuspendsAfterAWarningAndHoldsBackTheNewest) {
  CLogFile log;
  const std::string path = "budget.log";
  ASSERT_TRUE(log.Open(path));
  log.SetMaxLines(2);
  log.Write("one\n");
  log.Write("two\n");
  // The queue holds ten messages, so the eleventh pushes out the oldest, "held 0", and "held 1"
  // becomes the front.
  for (int i = 0; i < 11; ++i) log.Write("held " + std::to_string(i) + "\n");
  const std::string warning = "WARNING! Maximum lines count was reached. Logging was suspended.\n";
  EXPECT_EQ(log.GetText(), "one\ntwo\n" + warning);
  // The log still has the file open here, so its messages must have reached the disk by now
  // without a Close.
  EXPECT_EQ(ReadFile(path), "one\ntwo\n" + warning);
  ASSERT_EQ(log.GetHeldBack().size(), 10u);
  EXPECT_EQ(log.GetHeldBack().front(), "held 1\n");

  log.SetMaxLines(-1);  // releases the held-back messages in order
  EXPECT_TRUE(log.GetHeldBack().empty());
  std::string expected = "one\ntwo\n" + warning;
  for (int i = 1; i < 11; ++i) expected += "held " + std::to_string(i) + "\n";
  EXPECT_EQ(ReadFile(path), expected);
  log.Write("after\n");
  EXPECT_EQ(log.GetText(), expected + "after\n");
  log.Close();
}

TEST_F(LogTest, SuspendingWithZeroGivesNoWarning) {
  CLogFile log;
  log.SetMaxLines(0);
  log.Write("kept aside\n");
  EXPECT_EQ(log.GetText(), "");
  // A new budget of one lets the next message through but does not release the one held back
  // earlier; in the test above, -1 does.
  log.SetMaxLines(1);  // one more message; the queue stays
  log.Write("written\n");
  EXPECT_EQ(log.GetHeldBack().size(), 1u);
  EXPECT_NE(log.GetText().find("written\n"), std::string::npos);
}

TEST_F(LogTest, OnlyMessagesAfterOpenReachTheFile) {
  CLogFile log;
  EXPECT_TRUE(log.Close());  // never opened: nothing to do
  EXPECT_EQ(log.GetFileName(), "");
  log.Print("before\n");
  ASSERT_TRUE(log.Open("open.log"));
  log.Print("after\n");
  EXPECT_EQ(ReadFile("open.log"), T + "after\n");
  // Reading in binary shows the CR LF that ReadFile, reading in text mode, turns back into a
  // single newline.
  std::ifstream raw("open.log", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, T + "after\r\n");
  EXPECT_EQ(log.GetText(), T + "before\n" + T + "after\n");
  // The full path is kept.
  EXPECT_GT(log.GetFileName().size(), std::string("open.log").size());
  // Nine characters are the backslash and the eight of "open.log".
  EXPECT_EQ(log.GetFileName().substr(log.GetFileName().size() - 9), "\\open.log");
  log.Close();
  log.Print("closed\n");
  EXPECT_EQ(ReadFile("open.log"), T + "after\n");
}

TEST_F(LogTest, AFailedOpenKeepsLoggingInMemory) {
  CLogFile log;
  // The folder does not exist, so the open fails, and the file name stays empty as if it had never
  // been tried.
  EXPECT_FALSE(log.Open("no such folder\\x.log"));
  log.Print("still here\n");
  EXPECT_EQ(log.GetText(), T + "still here\n");
  EXPECT_EQ(log.GetFileName(), "");
}

TEST_F(LogTest, TheProgramLogCollectsInMemory) {
  size_t before = g_Log.GetText().size();
  g_Log.Print("hello %s\n", "world");
  EXPECT_EQ(g_Log.GetText().substr(before), T + "hello world\n");
}

// A worker that asked for quiet writes nothing; the other threads, and the worker once it speaks again, do.
TEST_F(LogTest, AQuietThreadWritesNothingWhileTheOthersGoOn) {
  size_t before = g_Log.GetText().size();
  std::thread worker([] {
    // Quiet belongs to the calling thread and is not inherited: the thread started below by the
    // quiet worker still writes.
    CLog::SetQuietOnThisThread(true);
    g_Log.Print("dropped\n");
    std::thread([] { g_Log.Print("another thread\n"); }).join();
    CLog::SetQuietOnThisThread(false);
    g_Log.Print("worker again\n");
  });
  // Joining here, like the join inside the worker, fixes the order of the three expected lines.
  worker.join();
  g_Log.Print("main\n");
  EXPECT_EQ(g_Log.GetText().substr(before), T + "another thread\n" + T + "worker again\n" + T + "main\n");
}

}  // namespace
