// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over channel's one request and the launcher's startup id it carries.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include "ui/desktop/SingleInstance.h"

namespace zumbrelo {
namespace {

using Received = SingleInstance::Received;

const QByteArray kLongest(SingleInstance::kMaxStartupId, 'a');

TEST(StartupId, OnlyTheLaunchersCharactersWithinTheLengthPass) {
  struct Case {
    QByteArray id;
    bool accepted;
  };
  const Case cases[] = {
      {"openbox/Zumbrelo/1234-0-host.example.org_TIME81517", true},  // libstartup-notification
      {"zumbrelo-8123-host-Zumbrelo-3_TIME4294967295", true},        // GLib
      {"host;1700000000;123456;8123_TIME99", true},                  // KDE
      {"a", true},
      {"-_.:/;@+=,~", true},
      {kLongest, true},
      {kLongest + 'a', false},
      {"", false},
      {"id with space_TIME1", false},
      {"id\"quote", false},
      {"id\\backslash", false},
      {"id\nline", false},
      {QByteArray("id\0nul", 6), false},
      {"id\x01", false},
      {"id\x7f", false},
      {"\xe7\xa6\x81\xe7\x85\x99", false},  // UTF-8 letters
      {"id'quote", false},
      {"id$x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStartupId(c.id), c.accepted) << c.id.toStdString();
}

TEST(HandOverRequest, EncodesTheIdAndReadsItBack) {
  for (const QByteArray& id :
       {QByteArray(), QByteArray("openbox/Zumbrelo/1-0-h_TIME5"), kLongest}) {
    const QByteArray request = SingleInstance::Request(id);
    EXPECT_LE(request.size(), SingleInstance::kMaxRequest);
    QByteArray read = "unchanged";
    ASSERT_EQ(SingleInstance::ReadRequest(request, &read), Received::Complete) << request.data();
    EXPECT_EQ(read, id);
    // Copies from before the startup id read only the first line: they still come forward.
    EXPECT_TRUE(request.startsWith("zumbrelo forward 1\n"));
    // However it arrives in pieces, it is never taken before its end.
    for (qsizetype n = 0; n < request.size(); ++n)
      EXPECT_EQ(SingleInstance::ReadRequest(request.first(n), nullptr), Received::Partial) << n;
  }
  EXPECT_EQ(SingleInstance::Request({}), QByteArray("zumbrelo forward 1\nstartup-id=\n"));
  // An id the channel would refuse is left out rather than sent.
  EXPECT_EQ(SingleInstance::Request("bad id"), SingleInstance::Request({}));
  EXPECT_EQ(SingleInstance::Request(kLongest + 'a'), SingleInstance::Request({}));
}

TEST(HandOverRequest, AnythingElseIsDroppedOrNeverCompletes) {
  const QByteArray good = SingleInstance::Request("launch_TIME5");
  struct Case {
    const char* what;
    QByteArray bytes;
    Received expected;
  };
  const Case cases[] = {
      {"garbage", "GET / HTTP/1.0\r\n\r\n", Received::Dropped},
      {"a stray first byte", "x", Received::Dropped},
      {"NUL bytes", QByteArray(64, '\0'), Received::Dropped},
      {"another version", "zumbrelo forward 2\nstartup-id=\n", Received::Dropped},
      {"upper case key", "zumbrelo forward 1\nSTARTUP-ID=\n", Received::Dropped},
      {"space in the id", "zumbrelo forward 1\nstartup-id=a b\n", Received::Dropped},
      {"bad byte in the id", "zumbrelo forward 1\nstartup-id=a\x01", Received::Dropped},
      {"carriage return", "zumbrelo forward 1\nstartup-id=a\r\n", Received::Dropped},
      {"id too long", "zumbrelo forward 1\nstartup-id=" + kLongest + "a", Received::Dropped},
      {"id too long, ended", "zumbrelo forward 1\nstartup-id=" + kLongest + "a\n",
       Received::Dropped},
      {"bytes after the end", good + "x", Received::Dropped},
      {"two requests", good + good, Received::Dropped},
      // The request of copies from before the startup id: a beginning that never ends.
      {"the old form", "zumbrelo forward 1\n", Received::Partial},
      {"truncated in the id", good.chopped(3), Received::Partial},
      {"longest id without its end", "zumbrelo forward 1\nstartup-id=" + kLongest,
       Received::Partial},
  };
  for (const Case& c : cases) {
    QByteArray id = "unchanged";
    EXPECT_EQ(SingleInstance::ReadRequest(c.bytes, &id), c.expected) << c.what;
    EXPECT_EQ(id, QByteArray("unchanged")) << c.what;
  }
}

// A claim made here, and a later start's claim on another thread while this one's event loop
// answers: every name of the file hands over, another file is a claim of its own.
class Claims : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zumbrelo-claim-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::ofstream(dir_ / "a.ini") << "[Prof]\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The later start's outcome, with the running copy's event loop turning meanwhile.
  SingleInstance::Claim Later(const std::string& path, QByteArray* forwarded = nullptr) {
    SingleInstance::Claim claim = SingleInstance::Claim::Unclaimed;
    // A thread of Qt's, since a claim made there listens with a socket notifier.
    std::unique_ptr<QThread> later(QThread::create([path, &claim] {
      SingleInstance other;
      claim = other.ClaimFile(path, "launch_TIME7");
    }));
    later->start();
    while (!later->wait(QDeadlineTimer(10))) QCoreApplication::processEvents();
    if (forwarded != nullptr) QCoreApplication::processEvents();
    return claim;
  }

  std::filesystem::path dir_;
};

TEST_F(Claims, EveryNameOfTheFileHandsOverAndAnotherFileClaims) {
  SingleInstance first;
  QByteArray forwarded;
  QObject::connect(&first, &SingleInstance::BringForwardRequested,
                   [&forwarded](const QByteArray& id) { forwarded = id; });
  const std::string file = (dir_ / "a.ini").string();
  ASSERT_EQ(first.ClaimFile(file), SingleInstance::Claim::Claimed) << first.Problem().toStdString();
  std::filesystem::create_hard_link(file, dir_ / "hard.ini");
  std::filesystem::create_symlink(file, dir_ / "link.ini");
  std::filesystem::create_directory(dir_ / "sub");
  for (const std::filesystem::path& name :
       {dir_ / "a.ini", dir_ / "hard.ini", dir_ / "link.ini", dir_ / "sub" / ".." / "a.ini"}) {
    SCOPED_TRACE(name.string());
    forwarded.clear();
    EXPECT_EQ(Later(name.string(), &forwarded), SingleInstance::Claim::HandedOver);
    EXPECT_EQ(forwarded, QByteArray("launch_TIME7"));
  }
  // A save that replaces the file (a new inode under the same name) keeps the claim.
  std::ofstream(dir_ / "new.ini") << "[Prof]\r\n";
  std::filesystem::rename(dir_ / "new.ini", file);
  EXPECT_EQ(Later(file), SingleInstance::Claim::HandedOver);
  std::ofstream(dir_ / "b.ini") << "[Prof]\r\n";
  EXPECT_EQ(Later((dir_ / "b.ini").string()), SingleInstance::Claim::Claimed);
  // Released, the file is free for the next start.
  first.Release();
  EXPECT_EQ(Later(file), SingleInstance::Claim::Claimed);
}

TEST_F(Claims, AFileNotMadeYetIsClaimedByItsPlace) {
  SingleInstance first;
  const std::string file = (dir_ / "new.ini").string();
  ASSERT_EQ(first.ClaimFile(file), SingleInstance::Claim::Claimed);
  // The load makes the file; a later start finds it by its place.
  std::ofstream(file) << "[Prof]\r\n";
  EXPECT_EQ(Later(file), SingleInstance::Claim::HandedOver);
}

TEST_F(Claims, ACopyThatDoesNotAnswerIsNotHeardWithinTheWait) {
  SingleInstance first;
  const std::string file = (dir_ / "a.ini").string();
  ASSERT_EQ(first.ClaimFile(file), SingleInstance::Claim::Claimed);
  // This thread's event loop does not turn: nobody answers.
  SingleInstance later;
  EXPECT_EQ(later.ClaimFile(file), SingleInstance::Claim::NotHeard);
  EXPECT_TRUE(later.Problem().startsWith(QStringLiteral("the running copy did not answer")))
      << later.Problem().toStdString();
}

}  // namespace
}  // namespace zumbrelo
