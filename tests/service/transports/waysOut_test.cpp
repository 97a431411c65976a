#include "service/transports/waysOut.h"

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/machine/eventLog.h"
#include "platform/registry/registry.h"
#include "support/temporaryHost.h"

namespace {

using service::DeviceKind;
using service::Result;

class WaysOutTest : public testing::Test {
  protected:
    void set(const std::string& key, const char* name, const std::string& value) {
        host.setRegistry("SOFTWARE\\Tessaly\\ToolRack\\Diagnostic Tools\\Quillon Service\\" + key, name,
                         value);
    }
    std::string problem(DeviceKind kind = DeviceKind::smtpAddress) {
        ways.refresh();
        return service::problemOf(ways.settings(), kind);
    }

    support::TemporaryHost host;
    service::WaysOut ways;
};

TEST_F(WaysOutTest, WithNothingSetUpMailGoesIntoTheHostsMailboxes) {
    EXPECT_NE(service::problemOf(ways.settings(), DeviceKind::email), "")
        << "what was not read yet is no way out";
    EXPECT_EQ(problem(), "");
    EXPECT_FALSE(ways.refresh()) << "nothing has changed";
    EXPECT_NE(service::describe(ways.settings(), DeviceKind::email).find("mailboxes"), std::string::npos);
    EXPECT_NE(problem(DeviceKind::pager).find("Pager\\Gateway"), std::string::npos);
    EXPECT_EQ(ways.make(DeviceKind::pager), nullptr);
    set("Pager", "Gateway", "nobody@pager.example");
    EXPECT_NE(problem(DeviceKind::pager), "") << "a gateway without a place for the number";
    set("Pager", "Gateway", "<Number>@pager.example");
    EXPECT_EQ(problem(DeviceKind::pager), "");
    EXPECT_NE(ways.make(DeviceKind::pager), nullptr);
    EXPECT_NE(problem(static_cast<DeviceKind>(8)), "");
}

TEST_F(WaysOutTest, TheRelaysValuesAreHeldToWhatTheyMayBe) {
    set("Mail", "Relay", "smtp://relay.example:25");
    set("Mail", "Domain", "corvane.example");
    EXPECT_EQ(problem(), "");
    EXPECT_TRUE(ways.settings().mail.requiresTls);
    EXPECT_EQ(ways.settings().mail.from, "quillon@corvane.example");
    for (const char* elsewhere : {"smtp://localhost.example.net", "smtp://127.mail.example.net:25"}) {
        set("Mail", "Relay", elsewhere);
        EXPECT_TRUE(ways.refresh() && ways.settings().mail.requiresTls) << elsewhere;
    }
    set("Mail", "Relay", "smtp://user:secret@relay.example");
    EXPECT_EQ(problem().find("secret"), std::string::npos);
    set("Mail", "Relay", "smtp://127.0.0.1:25");
    EXPECT_EQ(problem(), "");
    EXPECT_FALSE(ways.settings().mail.requiresTls) << "what does not leave the machine needs no TLS";
    set("Mail", "Tls", "required");
    EXPECT_TRUE(ways.refresh() && ways.settings().mail.requiresTls);
    const auto expectProblem = [&](const char* name, const std::string& value, const std::string& usual) {
        set("Mail", name, value);
        EXPECT_NE(problem(), "") << name << " " << value;
        EXPECT_EQ(ways.make(DeviceKind::smtpAddress), nullptr);
        set("Mail", name, usual);
        EXPECT_EQ(problem(), "");
    };
    expectProblem("Tls", "sometimes", "none");
    expectProblem("Relay", "relay", "smtps://relay.example");
    expectProblem("From", "me\r\nBcc: all@example.com", "me@example.com");
    const auto file = host.root() / "password";
    expectProblem("PasswordFile", file.string(), "");
    platform::files::writeFile(file, "secret\nmore", 0640);
    expectProblem("PasswordFile", file.string(), "");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    std::filesystem::create_symlink(file, host.root() / "link");
    expectProblem("PasswordFile", (host.root() / "link").string(), "");
    set("Mail", "PasswordFile", file.string());
    EXPECT_EQ(problem(), "");
    EXPECT_EQ(ways.settings().mail.password, "secret");
}

TEST_F(WaysOutTest, AFailoverIsAskedOfTheNodeManagerAndTold) {
    const auto failover = [&] {
        ways.refresh();
        service::Message message;
        message.subject = "Error Disk[51]";
        return ways.make(DeviceKind::failover)->send(message, {}).result;
    };
    EXPECT_EQ(failover(), Result::refused) << "no node manager";
    EXPECT_EQ(platform::readEvents("System").size(), 0u);
    host.createRegistryKey("SOFTWARE\\Tessaly\\TsHubNodeMgr\\1.0");
    EXPECT_EQ(failover(), Result::handedOver);
    EXPECT_EQ(platform::registry().value("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessaly\\TsHubNodeMgr\\1.0",
                                         "ForcedFailover"),
              platform::RegistryValue(std::uint32_t{1}));
    ASSERT_EQ(platform::readEvents("System").size(), 1u);
    EXPECT_EQ(platform::readEvents("System")[0].description, "A failover was forced: Error Disk[51]");
}

}  // namespace
