// The results server over HTTP: every address, the bad inputs, the rate limit, escaping and a
// database that goes away. Runs against the same back-end as the store tests.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/cp1257.h"
#include "core/token.h"
#include "server_fixture.h"

using namespace server;
using servertest::Encoded;
using servertest::TokenFor;

namespace {

using HttpTest = servertest::ServerTest;
using servertest::Has;
using servertest::Answer;
using servertest::RawConnection;
using servertest::StoreTarget;

bool has(const std::string& body, const std::string& part) { return Has(body, part); }

TEST_F(HttpTest, EmptyTableAndHealth) {
  start();
  auto r = get("/top.php");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_TRUE(has(r.body, "<html lang=\"lt\">"));
  EXPECT_TRUE(has(r.body, "Lentelėje dar nėra rezultatų."));
  EXPECT_FALSE(has(r.body, "<script"));
  EXPECT_TRUE(has(r.header("Content-Security-Policy"), "default-src 'none'"));
  auto h = get("/health");
  EXPECT_EQ(h.status, 200);
  EXPECT_EQ(h.body, "ok\n");
}

TEST_F(HttpTest, AResultIsStoredOnceInEitherFormAndHighlighted) {
  start();
  get("/top.php?pl=" + Encoded("0144Petras") + "&n=3");
  auto r = get("/top.php?pl=" + Encoded("0177Ona Vart") + "&n=3");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(has(r.body, "Jūsų rezultatas įrašytas. Jūsų vieta lentelėje: <strong>1</strong> iš 2."));
  EXPECT_TRUE(has(r.body, "<tr class=\"you\" id=\"jusu\" tabindex=\"-1\" autofocus><td class=\"n\">1.</td><td>Ona Vart</td><td class=\"n\">7\u00a0654\u00a0321</td>"));
  EXPECT_TRUE(has(r.body, "<td class=\"n\">2.</td><td>Petras</td>"));
  EXPECT_EQ(r.header("Cache-Control"), "no-store");
  // The raw token (as the address held it before the game percent-encoded it) is the same result.
  const std::string raw = TokenFor("0177Ona Vart");
  ASSERT_EQ(raw.find_first_of("&#%+"), std::string::npos);  // this one can travel raw
  auto again = get("/top.php?pl=" + raw + "&n=3");
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(has(again.body, "Šis rezultatas jau buvo įrašytas. Jo vieta lentelėje: <strong>1</strong> iš 2."));
  EXPECT_EQ(storedCount(), 2);
  // The table address shows the same order with place numbers and no highlight.
  auto table = get("/top.php");
  EXPECT_TRUE(has(table.body, "<td class=\"n\">1.</td><td>Ona Vart</td>"));
  EXPECT_FALSE(has(table.body, "class=\"you\""));
}

TEST_F(HttpTest, NamesAreEscapedAndLithuanianLettersShown) {
  start();
  const std::string name = "<script>\"'%&ąčęėįšųūž";  // 25 characters of code page 1257
  auto r = get("/top.php?pl=" + Encoded("0155" + name) + "&n=3");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(has(r.body, "&lt;script&gt;&quot;&#39;%&amp;ąčęėįšųūž"));
  EXPECT_FALSE(has(r.body, "<script>"));
  EXPECT_TRUE(has(get("/top.php").body, "&lt;script&gt;&quot;&#39;%&amp;ąčęėįšųūž"));
  // The name came in code page 1257; the stored text is UTF-8.
  EXPECT_EQ(store->inner->page(0, 1).rows.at(0).nameUtf8, name);
}

// The search form writes a space as '+' and a plus as "%2B": a stored name holding either is found.
TEST_F(HttpTest, TheSearchFindsNamesWithSpacesAndPluses) {
  start();
  ASSERT_EQ(get("/top.php?pl=" + Encoded("0155A+B C") + "&n=3").status, 200);
  for (const char* field : {"A%2BB+C", "A%2BB%20C"}) {
    const auto r = get(std::string("/top.php?vardas=") + field);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(has(r.body, "<td>A+B C</td>")) << field;
  }
  EXPECT_FALSE(has(get("/top.php?vardas=A+B+C").body, "<td>A+B C</td>"));
}

TEST_F(HttpTest, BadQueriesAndTokensAre400AndStoreNothing) {
  start();
  const std::string longName(26, 'a');
  const std::string good = Encoded("0144Ona");
  struct Case {
    std::string target;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/top.php?n=3", "nėra rezultato kodo"},
      {"/top.php?pl=&n=3", "Tuščias rezultato kodas"},
      {"/top.php?pl=" + good + "&pl=" + good + "&n=3", "kartojasi"},
      {"/top.php?pl=" + good + "&n=4", "„n“"},
      {"/top.php?pl=" + good + "&n=3&p=2", "kartu"},
      {"/top.php?pl=" + std::string(65, 'Q') + "&n=3", "Per ilgas rezultato kodas"},
      {"/top.php?pl=" + std::string(600, 'Q'), "Per ilga užklausa"},
      {"/top.php?pl=Q%00Q&n=3", "kontrolinė suma"},
      {"/top.php?pl=" + good.substr(0, good.size() - 1) + "9&n=3", "kontrolinė suma"},
      {"/top.php?pl=" + Encoded("0185Ona") + "&n=3", "būti negali"},  // eight digits
      {"/top.php?pl=" + Encoded("0193Ona") + "&n=3", "būti negali"},  // 900 is not on the ladder
      {"/top.php?pl=" + Encoded("9977Ona") + "&n=3", "būti negali"},  // cycle 99
      {"/top.php?pl=" + Encoded("0001Ona") + "&n=3", "būti negali"},  // cycle 0
      {"/top.php?pl=" + Encoded("0101Ona") + "&n=3", "būti negali"},  // no points at all
      {"/top.php?pl=" + Encoded("01") + "&n=3", "būti negali"},
      // 654321 has one form, "0166": a leading zero would store it a second time.
      {"/top.php?pl=" + Encoded("0107Ona") + "&n=3", "ne tokio pavidalo"},
      {"/top.php?pl=" + Encoded("0207Ona") + "&n=3", "ne tokio pavidalo"},
      {"/top.php?pl=" + Encoded("0102Ona") + "&n=3", "ne tokio pavidalo"},
      // The game never offers 321 points or less for comparison.
      {"/top.php?pl=" + Encoded("0133Ona") + "&n=3", "321 ar mažiau"},
      {"/top.php?pl=" + Encoded("0122Ona") + "&n=3", "321 ar mažiau"},
      {"/top.php?pl=" + Encoded("0111Ona") + "&n=3", "321 ar mažiau"},
      {"/top.php?pl=" + Encoded("0144" + longName) + "&n=3", "Per ilgas žaidėjo vardas"},
      {"/top.php?pl=" + core::PercentEncode(core::InternetToken("0144A\x01")) + "&n=3", "koduotėje"},
      {"/top.php?pl=" + core::PercentEncode(core::InternetToken("0144A\x98")) + "&n=3", "koduotėje"},
      {"/top.php?p=0", "puslapio numeris"},
      {"/top.php?p=abc", "puslapio numeris"},
      {"/top.php?p=2", "Tokio puslapio nėra"},
  };
  for (const auto& c : cases) {
    auto r = get(c.target);
    EXPECT_EQ(r.status, 400) << c.target;
    EXPECT_TRUE(has(r.body, c.message)) << c.target << "\n" << r.body;
    EXPECT_TRUE(has(r.body, "<html lang=\"lt\">")) << c.target;
  }
  EXPECT_EQ(storedCount(), 0);
  // Still serving.
  EXPECT_EQ(get("/top.php?pl=" + good + "&n=3").status, 200);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(HttpTest, OtherAddressesMethodsAndOversizedRequests) {
  start();
  auto missing = get("/index.php");
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(has(missing.body, "Puslapis nerastas"));
  auto post = request("POST", "/top.php?pl=" + Encoded("0144Ona") + "&n=3", "Content-Length: 1\r\n");
  EXPECT_EQ(post.status, 405);
  auto huge = get("/top.php?x=" + std::string(2000, 'a'));
  EXPECT_EQ(huge.status, 414);
  EXPECT_TRUE(has(huge.body, "Per ilgas adresas"));
  // A body is refused before it is read.
  RawConnection withBody(port);
  withBody.send("POST /top.php HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x'));
  auto body = servertest::ParseAnswer(withBody.readUntilClosed(std::chrono::seconds(10)));
  EXPECT_EQ(body.status, 405);
  EXPECT_TRUE(has(body.body, "Neleistinas veiksmas"));
  EXPECT_EQ(storedCount(), 0);
  EXPECT_EQ(get("/health").status, 200);
}

TEST_F(HttpTest, StoringIsRateLimitedPerAddress) {
  start([](ServerOptions& o) { o.storesPerMinute = 3; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(get("/top.php?pl=" + Encoded("0144Ona" + std::to_string(i)) + "&n=3").status, 200);
  auto limited = get("/top.php?pl=" + Encoded("0144Jonas") + "&n=3");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.header("Retry-After"), "60");
  EXPECT_TRUE(has(limited.body, "Rezultatas neįrašytas."));
  EXPECT_EQ(storedCount(), 3);
  EXPECT_EQ(get("/top.php").status, 200);  // reading the table is not limited
  clockMs += 20'000;  // a minute's share of three is one every 20 s
  EXPECT_EQ(get("/top.php?pl=" + Encoded("0144Jonas") + "&n=3").status, 200);
  EXPECT_EQ(get("/top.php?pl=" + Encoded("0144Rita") + "&n=3").status, 429);
  EXPECT_EQ(storedCount(), 4);
}

TEST_F(HttpTest, PagesAndTheResultPageLandOnTheEntrysPage) {
  start();
  for (int i = 0; i < 120; ++i) store->add(NewResult{"0144n" + std::to_string(i), 4321, "n" + std::to_string(i), i});
  auto p1 = get("/top.php");
  EXPECT_TRUE(has(p1.body, "<td class=\"n\">50.</td><td>n49</td>"));
  EXPECT_FALSE(has(p1.body, "<td class=\"n\">51.</td>"));
  EXPECT_TRUE(has(p1.body, "<span>1 / 3</span><a href=\"/top.php?p=2\">Kitas »</a>"));
  auto p3 = get("/top.php?p=3");
  EXPECT_TRUE(has(p3.body, "<td class=\"n\">101.</td><td>n100</td>"));
  EXPECT_TRUE(has(p3.body, "<td class=\"n\">120.</td><td>n119</td>"));
  EXPECT_TRUE(has(p3.body, "« Ankstesnis"));
  // A lower score arriving now is 121st: it is shown on page 3, highlighted.
  auto r = get("/top.php?pl=" + Encoded("0134Ona") + "&n=3");
  EXPECT_TRUE(has(r.body, "<strong>121</strong> iš 121."));
  EXPECT_TRUE(has(r.body, "<tr class=\"you\" id=\"jusu\" tabindex=\"-1\" autofocus><td class=\"n\">121.</td><td>Ona</td>"));
  EXPECT_TRUE(has(r.body, "<span>3 / 3</span>"));
}

TEST_F(HttpTest, ADatabaseThatIsGoneGives503AndTheServerRecovers) {
  start();
  store->down = true;
   for (const std::string& target : std::vector<std::string>{"/top.php", "/top.php?pl=" + Encoded("0144Ona") + "&n=3"}) {
    auto r = get(target);
    EXPECT_EQ(r.status, 503);
    EXPECT_TRUE(has(r.body, "laikinai nepasiekiama"));
    EXPECT_EQ(r.header("Retry-After"), "30");
  }
  EXPECT_EQ(get("/health").status, 503);
  store->down = false;
  EXPECT_EQ(get("/health").status, 200);
  EXPECT_EQ(get("/top.php?pl=" + Encoded("0144Ona") + "&n=3").status, 200);
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(HttpTest, ATablePageIsShownAgainOnlyWhileTheTableIsUnchanged) {
  start();
  store->forwardVersion = true;
  get(StoreTarget("0144Ona"));
  EXPECT_TRUE(has(get("/top.php").body, ">Ona<"));
  store->down = true;  // the page read just now is shown without asking the database...
  EXPECT_EQ(get("/top.php").status, 200);
  EXPECT_EQ(get("/top.php?vardas=Ona").status, 503);  // ...a search is not kept
  store->down = false;
  store->inner->add(NewResult{"0155Jonas", 54321, "Jonas", 5});  // ...until the table changes
  store->down = true;
  EXPECT_EQ(get("/top.php").status, 503);
  store->down = false;
  const Answer after = get("/top.php");
  EXPECT_TRUE(has(after.body, "<td class=\"n\">1.</td><td>Jonas</td>"));
  EXPECT_TRUE(has(after.body, "<td class=\"n\">2.</td><td>Ona</td>"));
  // Removing a result is a change too.
  store->inner->removeAt(1);
  EXPECT_FALSE(has(get("/top.php").body, ">Jonas<"));
}

// Another server on the same PostgreSQL: its stores and removals reach this server's reused
// pages within the short time the table's state is trusted (a quarter of a second).
TEST_F(HttpTest, PagesShownAgainFollowAnotherServersChanges) {
  if (!servertest::UsingPostgres()) GTEST_SKIP() << "one SQLite file has one server";
  start();
  store->forwardVersion = true;
  auto other = open();
  const auto pageShows = [&](const std::string& name, bool shown) {
    for (int i = 0; i < 200; ++i) {
      const Answer a = get("/top.php");
      if (a.status == 200 && has(a.body, ">" + name + "<") == shown) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  };
  get(StoreTarget("0144Ona"));
  EXPECT_TRUE(pageShows("Ona", true));  // now a page this server reuses
  other->add(NewResult{"0155Jonas", 54321, "Jonas", 5});
  EXPECT_TRUE(pageShows("Jonas", true));
  // A removal and a store together leave the total as it was: still a change.
  other->removeEntry("0155Jonas");
  other->add(NewResult{"0166Rasa", 65432, "Rasa", 6});
  EXPECT_TRUE(pageShows("Rasa", true));
  EXPECT_TRUE(pageShows("Jonas", false));
  // Once the other server's change is seen, it stays seen.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(has(get("/top.php").body, ">Rasa<"));
}

TEST_F(HttpTest, TheAccessLogHasOneJsonLinePerRequestAndNoToken) {
  start();
  const std::string token = Encoded("0177Ona Vart");
  get("/top.php?pl=" + token + "&n=3");
  get("/top.php?pl=" + token + "&n=3");
  get("/top.php?pl=zz&n=3");
  get("/nowhere%01" + token);
  const std::string text = accessLog(4);
  EXPECT_FALSE(has(text, token));
  EXPECT_FALSE(has(text, TokenFor("0177Ona Vart")));
  EXPECT_FALSE(has(text, "Ona"));
  EXPECT_FALSE(has(text, "pl="));
  EXPECT_TRUE(has(text, "\"path\":\"/top.php\",\"status\":200"));
  EXPECT_TRUE(has(text, "\"event\":\"stored\",\"id\":1,\"place\":1}"));
  EXPECT_TRUE(has(text, "\"event\":\"duplicate\",\"id\":1,\"place\":1}"));
  EXPECT_TRUE(has(text, "\"status\":400"));
  EXPECT_TRUE(has(text, "\"path\":\"(other)\",\"status\":404"));
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    EXPECT_EQ(line.front(), '{') << line;
    EXPECT_EQ(line.back(), '}') << line;
  }
  EXPECT_EQ(n, 4);
}

}  // namespace
