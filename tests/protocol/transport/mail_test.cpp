#include <gmock/gmock.h>

#include "protocol/transport/host/zarn_lib_host.h"
#include "protocol/transport/mail/mail_text.h"
#include "protocol/transport/mail/vek_smtp.h"
#include "tests/support/scripted_server.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

using namespace testing;

// A mail server that writes down all it hears, and refuses whatever begins with `refused`.
ScriptedServer::Conversation MailServer(std::string& heard, std::string refused = "nothing") {
  return [&heard, refused](Caller& caller) {
    caller.Trickle(refused == "greeting" ? "554 Go away\r\n" : "220-Hello\r\n220 there\r\n");
    bool in_body = false;
    for (std::string said; !(said = caller.ReadThrough(in_body ? "\r\n.\r\n" : "\r\n")).empty();) {
      heard += said;
      in_body = said == "DATA\r\n" && refused != "DATA";
      if (said.starts_with(refused)) {
        caller.Send("550-No.\r\n550 No!\r\n");
      } else {
        caller.Send(in_body ? "354 Go on\r\n" : "250-Fine\r\n250\r\n");
      }
    }
  };
}

TEST(Mail, IsHandedOverWithItsHeaderAndEveryRecipient) {
  std::string heard;
  {
    const ScriptedServer server({MailServer(heard)});
    CVekSmtp smtp;
    smtp.SetSenderAddress("till@shop");
    smtp.AddRecipient("audit@shop", "", RecipientKind::Blind);
    smtp.AddRecipient("ann@shop", "Ann <boss>");
    smtp.AddRecipient("cy@shop", "Cy", RecipientKind::Cc);
    smtp.AddRecipient("bob@shop", "");
    smtp.Texts() = {"Till", "Takings", "Mailer", "desk@shop", "<p>\r\n.\r\nQUIT"};
    ASSERT_TRUE(smtp.Connect("localhost", server.Port()));
    EXPECT_TRUE(smtp.SendMessage());
    EXPECT_TRUE(smtp.Disconnect());
    EXPECT_FALSE(smtp.Disconnect() || smtp.SendMessage());
  }
  EXPECT_THAT(heard,
              MatchesRegex("HELO localhost\r\nMAIL FROM: <till@shop>\r\nRCPT TO: <ann@shop>\r\n"
                           "RCPT TO: <bob@shop>\r\nRCPT TO: <cy@shop>\r\nRCPT TO: <audit@shop>\r\n"
                           "DATA\r\nDATE: .*, \\d\\d .* \\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d.*\r\n"
                           "FROM: Till\r\nTo: Ann <boss><ann@shop>,<bob@shop>\r\n"
                           "Cc: Cy<cy@shop>\r\nSubject: Takings\r\nX-Mailer: Mailer\r\n"
                           "Reply-To: desk@shop\r\nMIME-Version: 1.0\r\n"
                           "Content-type: text/html; charset=iso-8859-1\r\n\r\n"
                           "<p>\r\n\\.\\.\r\nQUIT\r\n\\.\r\nQUIT\r\n"));
}

TEST(Mail, AHostReportsARefusalAtAnyStep) {
  const std::pair<const char*, const char*> cases[] = {
      {"nothing", "charset=iso-8859-1\r\n\r\n\r\n.\r\nQUIT\r\n"},
      {"greeting", "QUIT\r\n"},
      {"HELO", "HELO 127.0.0.1\r\nQUIT\r\n"},
      {"MAIL", "MAIL FROM: <till@shop>\r\nRSET\r\nQUIT\r\n"},
      {"RCPT", "RCPT TO: <ann@shop>\r\nRSET\r\nQUIT\r\n"},
      {"DATA", "DATA\r\nRSET\r\nQUIT\r\n"},
      {"DATE", "\r\n.\r\nRSET\r\nQUIT\r\n"},
  };
  for (const auto& [refused, last_words] : cases) {
    SCOPED_TRACE(refused);
    const bool accepted = refused == std::string_view("nothing");
    std::string heard;
    {
      const ScriptedServer server({MailServer(heard, refused)});
      ZarnLibHost host(
          {.entries = {{.mail = MailRecord{"127.0.0.1", server.Port(), "till@shop", "ann@shop"}}}});
      ZarnLibRequestResult result;
      EXPECT_EQ(ZarnLibClient(&host).Transact(&result), accepted ? 1 : 0);
      EXPECT_EQ(result.IsError(), !accepted);
    }
    EXPECT_THAT(heard, EndsWith(last_words));
  }
}

TEST(Mail, HangsUpOnAServerThatMakesNoSense) {
  for (const std::string& greeting :
       {std::string(), std::string("220-and\r\n"), std::string("2\r\n"), std::string(9000, '2')}) {
    const ScriptedServer server({[&](Caller& caller) {
      caller.Send(greeting);
      EXPECT_EQ(caller.ReadUntilClosed(), "");
    }});
    CVekSmtp smtp(Milliseconds(500));
    EXPECT_FALSE(smtp.Connect("127.0.0.1", server.Port()) || smtp.IsConnected());
  }
  EXPECT_FALSE(CVekSmtp().Connect("127.0.0.1", BoundSocket(SOCK_STREAM).port));
}

TEST(Mail, RefusesTextsThatWouldBreakOutOfTheirLine) {
  CVekSmtp smtp;
  for (const char* address : {"", "a@b\r\nDATA", "a@b\nDATA", "a@b> SIZE=1"}) {
    EXPECT_FALSE(smtp.SetSenderAddress(address) || smtp.AddRecipient(address, "")) << address;
  }
  EXPECT_FALSE(smtp.AddRecipient("a@b", "Ann\rBcc: c@d"));
  EXPECT_FALSE(smtp.FormatHeader()) << "no recipient";

  smtp.AddRecipient("a@b", "");
  EXPECT_THAT(smtp.FormatHeader(), Optional(HasSubstr("\r\nTo: <a@b>\r\nCc: \r\nMIME")));
  for (const MailTexts& texts :
       {MailTexts{.from = "a\nb"}, MailTexts{.subject = "a\r\nb"}, MailTexts{.mailer = "a\r"},
        MailTexts{.reply_to = "\n"}, MailTexts{.subject = std::string(16384, 'x')}}) {
    smtp.Texts() = texts;
    EXPECT_FALSE(smtp.FormatHeader());
  }
}

TEST(Mail, NoLineOfTheBodyCanEndIt) {
  EXPECT_EQ(DotStuffed(".a.\n.\r.\r\n\r\n..b\n"), "..a.\r\n..\r\n..\r\n\r\n...b\r\n");
}

}  // namespace
}  // namespace quorvanta::test
