/*
 * Checks the two buttons that hand a link to the platform: one builds a mail link from localized
 * texts and the player id, the other opens its own URL. Each refuses a malformed target, and
 * without a connection shows a pop-up instead. What was opened is read from the platform's list,
 * with the run events and the SDK's pop-ups as further evidence. The mail texts have to be loaded
 * before OpenEmail is called.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/Localization.h"
#include "engine/services/Platform.h"
#include "engine/services/Sdk.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/OpenEmailButton.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class FeedbackTest : public testing::FoundationFixture {
 protected:
  // Loads the four texts as English. A fatal assertion in here only leaves this helper, so callers
  // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void Texts(const std::string& recipient, const std::string& subject, const std::string& name,
             const std::string& body) {
    const nlohmann::json texts = {{"Feedback.EmailRecipient", recipient},
                                  {"Feedback.EmailSubject", subject},
                                  {"Generic.GameName", name},
                                  {"SettingsScreen.EmailBody", body}};
    std::string error;
    ASSERT_TRUE(ctx.Get<engine::Localization>().LoadLanguage("en", texts.dump(), error)) << error;
  }
  // The list keeps growing through a test, so the loops compare its size before and after each
  // press.
  const std::vector<std::string>& Opened() { return ctx.Get<engine::Platform>().OpenedUrls(); }

  RunEventLog events{ctx};
};

TEST_F(FeedbackTest, TheMailLinkEscapesSubjectAndBodyWithBlanksAsPercent20AndKeepsTheRecipient) {
  // The placeholder {0} stands for the game name in the subject but for the player id in the body.
  struct Row {
    const char* name;
    const char* subject;
    const char* gameName;
    const char* body;  // "{0}" becomes the player id
    const char* subjectOut;
    const char* bodyOut;  // "ID" stands for the player id
  };
  // Escaping comes after the placeholders are filled: "{0}+" with the name "A+B" becomes "A+B+"
  // and then "A%2BB%2B". Braces that are not {0} stay as text, so {1} ends up as %7B1%7D.
  const Row rows[] = {
      {"blanks", "Feedback on {0}", "Tow Line", "Hi from {0}", "Feedback%20on%20Tow%20Line",
       "Hi%20from%20ID"},
      {"a literal plus", "{0}+", "A+B", "1+1", "A%2BB%2B", "1%2B1"},
      {"link characters", "a&b?c=d", "x", "{0}&cc=e@f", "a%26b%3Fc%3Dd", "ID%26cc%3De%40f"},
      {"non-ASCII", "Caf\xc3\xa9 {0}", "\xe2\x82\xac", "\xc3\xbc", "Caf%C3%A9%20%E2%82%AC",
       "%C3%BC"},
      {"stray braces", "{ {1} {0}}", "g", "{0} {", "%7B%20%7B1%7D%20g%7D", "ID%20%7B"},
      {"safe marks kept", "-_.*", "", "{0}{0}", "-_.*", "IDID"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The plus in the recipient has to reach the link unchanged, unlike a plus in the subject or
    // body.
    ASSERT_NO_FATAL_FAILURE(Texts("help+tow@example.com", row.subject, row.gameName, row.body));
    const std::size_t before = Opened().size();
    auto& button = Make("feedback").AddComponent<OpenEmailButton>();
    button.OpenEmail();

    ASSERT_EQ(Opened().size(), before + 1);
    std::string body = row.bodyOut;
    const std::string id = ctx.Get<engine::Sdk>().PlayerId();
    // The search goes on behind the inserted id, so an id that itself contains "ID" is not
    // replaced again. The id goes in unescaped, which fits only an id made of characters the link
    // leaves as they are.
    for (std::size_t at = body.find("ID"); at != std::string::npos; at = body.find("ID", at)) {
      body.replace(at, 2, id);
      at += id.size();
    }
    EXPECT_EQ(Opened().back(), std::string("mailto:help+tow@example.com?subject=") +
                                   row.subjectOut + "&body=" + body);
    // The run event must carry the very link that was opened.
    EXPECT_EQ(events.Named("open_url").back().Text("url"), Opened().back());
  }
}

TEST_F(FeedbackTest, ARecipientThatIsNotAPlainAddressOpensNothing) {
  const struct {
    const char* recipient;
    // The accepted rows show dots, dashes, underscores and a plus before the at sign. The refused
    // ones include a second at sign, an empty or single-part domain, a trailing line break and
    // anything that would add fields to the link.
    bool plain;
  } rows[] = {{"a@b.co", true},
              {"first.last-1_x+y@mail.example.org", true},
              {"", false},
              {"Feedback.EmailRecipient", false},
              {"a@b", false},
              {"@b.co", false},
              {"a@b.co?cc=c@d.co", false},
              {"a@b.co&body=x", false},
              {"a b@c.co", false},
              {"a@b@c.co", false},
              {"a@.co", false},
              {"a@b.co.", false},
              {"a@b.co\n", false},
              {"mailto:a@b.co", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.recipient);
    EXPECT_EQ(OpenEmailButton::IsPlainAddress(row.recipient), row.plain);
  }
  // The same rule applied through the button: a recipient that brings its own bcc field opens
  // nothing and leaves one log line.
  ASSERT_NO_FATAL_FAILURE(Texts("a@b.co?bcc=all@x.co", "s", "g", "b"));
  Make("feedback").AddComponent<OpenEmailButton>().OpenEmail();
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(ctx.log().Count("not a plain address"), 1);
}

TEST_F(FeedbackTest, ThePrivacyButtonOpensOnlyWebAddresses) {
  const struct {
    const char* url;
    bool opened;
  } rows[] = {{"https://example.com/privacy", true},
              {"http://example.com", true},
              {"https://", false},
              {"https:///etc/passwd", false},
              {"file:///etc/passwd", false},
              {"javascript:alert(1)", false},
              {"example.com/privacy", false},
              {"https://example.com/a b", false},
              {"https://example.com/\t--x", false},
              {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const std::size_t before = Opened().size();
    auto& button = Make("privacy").AddComponent<PrivacyPolicyButton>();
    button.URL = row.url;
    button.ButtonClick();
    EXPECT_EQ(Opened().size(), before + (row.opened ? 1 : 0));
    if (row.opened) {
      EXPECT_EQ(Opened().back(), row.url);
    }
  }
}

TEST_F(FeedbackTest, WithoutInternetBothButtonsShowThePopUpAndOpenNothing) {
  // Both targets are well formed here, so the missing connection is the only reason for nothing to
  // open.
  ASSERT_NO_FATAL_FAILURE(Texts("a@b.co", "s", "g", "b"));
  ctx.Get<engine::Platform>().SetOffline(true);
  Make("feedback").AddComponent<OpenEmailButton>().OpenEmail();
  auto& privacy = Make("privacy").AddComponent<PrivacyPolicyButton>();
  privacy.URL = "https://example.com/privacy";
  privacy.ButtonClick();

  EXPECT_TRUE(Opened().empty());
  // One pop-up for each button, and each is reported as a run event too.
  EXPECT_EQ(ctx.Get<engine::Sdk>().Popups().size(), 2u);
  EXPECT_EQ(events.Count("popup"), 2u);
  EXPECT_EQ(events.Count("open_url"), 0u);
}

}  // namespace
}  // namespace towline
