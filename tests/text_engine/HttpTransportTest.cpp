#include "support/BlockingVariable.h"
#include "support/ScriptalizerSim.h"

#include "text_engine/CurlTransport.h"
#include "text_engine/HttpTransport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace text_engine;
using text_engine::sim::BlockingVariable;
using text_engine::sim::ScriptalizerSim;

TEST(HttpTransport, LoopbackIsJudgedOnTheHostLibcurlConnectsTo)
{
    const struct Case
    {
        const char *url;
        bool loopback;
    } cases[] = {
        {"", false},
        {"http://127.0.0.1:8080/scriptalizer.asmx/ScriptalizeByFont", true},
        {"http://[::1]:8080/x", true},
        {"http://LOCALHOST/x", true},
        {"https://localhost", true},
        {"localhost:99/x", true},
        {"http://user:secret@localhost/x", true},
        // User information in front of a remote host.
        {"http://127.0.0.1:1@remote.example/", false},
        {"http://localhost@remote.example/x", false},
        {"http://remote.example/127.0.0.1", false},
        {"http://127.0.0.1.remote.example/", false},
        {"http://localhost.remote.example/", false},
        {"http://[::2]/x", false},
        {"http://[::1/x", false},
        {"https://", false},
        {"https://handwriting.invalid/scriptalizer.asmx/ScriptalizeByFont", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isLoopbackUrl(c.url), c.loopback);
    }
}

TEST(HttpTransport, BlockingVariableIsReadOnEveryCall)
{
    const struct Case
    {
        const char *value;
        bool blocked;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const BlockingVariable variable(c.value);
        EXPECT_EQ(liveServiceBlocked(), c.blocked);
    }
}

TEST(HttpTransport, TimeOutBecomesClampedMilliseconds)
{
    EXPECT_EQ(timeoutMilliseconds(7200.0), 3'600'000);
    EXPECT_EQ(timeoutMilliseconds(3600.0), 3'600'000);
    EXPECT_EQ(timeoutMilliseconds(5.0), 5000);
    EXPECT_EQ(timeoutMilliseconds(0.25), 250);
    EXPECT_EQ(timeoutMilliseconds(0.0), 0);
    EXPECT_EQ(timeoutMilliseconds(-1.0), 0);
    EXPECT_EQ(timeoutMilliseconds(std::nan("")), 0);
}

TEST(HttpTransport, PostSendsAnEscapedFormInKeyOrder)
{
    ScriptalizerSim sim;
    const std::map<std::string, std::string> form {
        {"InputText", "a b&c=d \xC3\xA9~-._"},
        {"FontName", "Hand Fixture"},
        {"ErrFrequency", "0"},
    };
    const HttpResponse response = curlPost(sim.url(), form, 5.0);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_NE(response.body.find("<Status>OK</Status>"), std::string::npos);

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, text_engine::sim::kServicePath);
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(
        requests[0].body, "ErrFrequency=0&FontName=Hand%20Fixture&InputText=a%20b%26c%3Dd%20%C3%A9~-._");
    EXPECT_EQ(requests[0].form, form);
}

TEST(HttpTransport, GetReturnsTheStatusOfAnyAnswer)
{
    ScriptalizerSim sim;
    const HttpResponse response = curlGet(sim.url(), 5.0);
    ASSERT_TRUE(response.ok) << response.error;
    EXPECT_EQ(response.status, 404);
    ASSERT_EQ(sim.requests().size(), 1u);
    EXPECT_EQ(sim.requests()[0].method, "GET");
}

TEST(HttpTransport, AnAnswerPastTheTimeOutFails)
{
    ScriptalizerSim sim;
    sim.setMode(ScriptalizerSim::Mode::Delay);
    sim.setDelayMs(3000);
    const HttpResponse response = curlPost(sim.url(), {{"InputText", "x"}}, 1.0);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

TEST(HttpTransport, AnswersPastSixteenMebibytesFail)
{
    ScriptalizerSim sim;
    sim.setMode(ScriptalizerSim::Mode::Oversized);
    // A long time-out: 17 MiB over loopback can take seconds on a busy machine,
    // and only the size cap is under test.
    const HttpResponse response = curlPost(sim.url(), {{"InputText", "x"}}, 120.0);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "Response larger than 16 MiB");
    EXPECT_TRUE(response.body.empty());
}

TEST(HttpTransport, OnlyHttpsOrLoopbackHttpIsContacted)
{
    ScriptalizerSim sim;
    const std::string refused = curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL);
    const std::string port = std::to_string(sim.port());
    for (const std::string &url : std::vector<std::string> {std::string("file:///etc/passwd"),
             "telnet://127.0.0.1:" + port, "smtp://127.0.0.1:" + port, "http://remote.invalid/x",
             // Loopback-looking user information does not make the host loopback.
             "http://127.0.0.1:1@remote.invalid/x"}) {
        SCOPED_TRACE(url);
        const HttpResponse response = curlPost(url, {{"InputText", "x"}}, 2.0);
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.error, refused);
    }
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(curlPost("http://LOCALHOST:" + port + text_engine::sim::kServicePath, {}, 2.0).ok);
}

// A program that installs no network sends nothing: posts fail with an error
// and no host counts as this machine.
TEST(HttpTransport, WithoutANetworkPostsFailAndNoHostIsLoopback)
{
    setHttpNetwork({});
    const HttpResponse response = networkPost("http://127.0.0.1:1/", {{"InputText", "x"}}, 1.0);
    const bool loopback = networkIsLoopback("http://127.0.0.1/");
    installCurlNetwork();
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.error, "No HTTP transport installed");
    EXPECT_FALSE(loopback);
    EXPECT_TRUE(networkIsLoopback("http://127.0.0.1/"));
}
